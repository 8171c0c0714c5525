#pragma once
// The handheld is reached only through outside programs: the database
// converter (checklist CSV to handheld database and back) and the desktop
// installer that queues a database for the next sync. PalmBridge is what the
// exchange asks of them; ProcessPalmBridge runs the real programs, tests use
// a fake.
#include <chrono>
#include <filesystem>
#include <string>

#include "exchange/palm_settings.h"

namespace quillo {

struct PalmBridgeResult {
  bool ok = false;
  // Why not, naming the program (empty when ok).
  std::string message;
};

class PalmBridge {
 public:
  virtual ~PalmBridge() = default;
  // Converter mode 1: the checklist `csv` with its information file `info`
  // becomes the database `pdb` named `name`.
  virtual PalmBridgeResult CsvToDatabase(const std::filesystem::path& csv,
                                         const std::filesystem::path& pdb, const std::string& name,
                                         const std::filesystem::path& info) = 0;
  // The installer queues `pdb` for the next sync.
  virtual PalmBridgeResult QueueDatabase(const std::filesystem::path& pdb) = 0;
  // Converter mode 2: the database `pdb` back to the text file `csv`.
  virtual PalmBridgeResult DatabaseToCsv(const std::filesystem::path& pdb,
                                         const std::filesystem::path& csv) = 0;
};

// The converter and the installer: the program a key names ("JFileConverter",
// "PalmInstaller"), else a file "jconv5" or "instapp" (any case, with or
// without ".exe") in the JFile or Palm folder. Empty when there is none.
std::filesystem::path FindPalmConverter(const PalmSettings& settings);
std::filesystem::path FindPalmInstaller(const PalmSettings& settings);

// Starts each program with an argument list, waits for it up to a time limit
// (events keep being processed meanwhile) and checks its exit status.
class ProcessPalmBridge : public PalmBridge {
 public:
  explicit ProcessPalmBridge(const PalmSettings& settings) : settings_(settings) {}

  PalmBridgeResult CsvToDatabase(const std::filesystem::path& csv, const std::filesystem::path& pdb,
                                 const std::string& name,
                                 const std::filesystem::path& info) override;
  PalmBridgeResult QueueDatabase(const std::filesystem::path& pdb) override;
  PalmBridgeResult DatabaseToCsv(const std::filesystem::path& pdb,
                                 const std::filesystem::path& csv) override;

  // The time limits of a conversion and of the installer, which waits for
  // the user.
  std::chrono::milliseconds converter_limit{std::chrono::minutes(2)};
  std::chrono::milliseconds installer_limit{std::chrono::minutes(15)};

 private:
  const PalmSettings& settings_;
};

// Runs `program` with `arguments` and waits up to `limit`; ok only for a
// normal exit with status 0. `what` names the program in the message.
PalmBridgeResult RunPalmProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments,
                                std::chrono::milliseconds limit, const std::string& what);

}  // namespace quillo
