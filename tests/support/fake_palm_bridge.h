#pragma once
// The outside programs of the handheld exchange for tests: the converter
// writes a database from a checklist and gives back, as the handheld's
// converted file, the text a test put in `handheld_csv`; the installer
// records what it was given. Each can be told to fail or to write nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/palm_bridge.h"

namespace quillo::test {

class FakePalmBridge : public PalmBridge {
 public:
  std::string handheld_csv;      // what DatabaseToCsv writes
  bool converter_fails = false;  // exit status other than 0
  bool converter_writes = true;  // false: succeeds but leaves the old file
  bool installer_fails = false;
  std::vector<std::string> calls;  // "to-pdb <csv>", "queue <pdb>", "to-csv <pdb>"
  std::vector<std::filesystem::path> queued;

  PalmBridgeResult CsvToDatabase(const std::filesystem::path& csv, const std::filesystem::path& pdb,
                                 const std::string& name,
                                 const std::filesystem::path& info) override {
    calls.push_back("to-pdb " + csv.filename().string() + " " + name + " " +
                    info.filename().string());
    if (converter_fails) return {false, "The database converter failed with exit status 3."};
    if (converter_writes) {
      std::ifstream in(csv, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      std::ofstream(pdb, std::ios::binary | std::ios::trunc) << "PDB " << name << "\n" << text;
    }
    return {true, ""};
  }
  PalmBridgeResult QueueDatabase(const std::filesystem::path& pdb) override {
    calls.push_back("queue " + pdb.filename().string());
    if (installer_fails) return {false, "The installer failed with exit status 1."};
    queued.push_back(pdb);
    return {true, ""};
  }
  PalmBridgeResult DatabaseToCsv(const std::filesystem::path& pdb,
                                 const std::filesystem::path& csv) override {
    calls.push_back("to-csv " + pdb.filename().string());
    if (converter_fails) return {false, "The database converter failed with exit status 3."};
    if (converter_writes) std::ofstream(csv, std::ios::binary | std::ios::trunc) << handheld_csv;
    return {true, ""};
  }
};

}  // namespace quillo::test
