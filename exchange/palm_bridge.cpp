/*
 * Finds and runs the handheld's outside converter and installer programs. FindProgram takes the
 * program named in the settings, else looks in the given folder for the stem with or without
 * ".exe". Missing builds the message for when neither gives a program. RunPalmProgram starts the
 * program with QProcess, waits up to a limit, and turns each way it can fail into a message. Each
 * ProcessPalmBridge method picks the program, its argument list and its time limit.
 */
#include "exchange/palm_bridge.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/text/path_text.h"

namespace quillo {
namespace fs = std::filesystem;

namespace {

// A name from the settings wins even if no file is there; RunPalmProgram then reports it missing.
// An empty folder means nothing to search.
fs::path FindProgram(const std::string& named, const fs::path& folder, const std::string& stem) {
  if (!named.empty()) return fs::path(named);
  if (folder.empty()) return {};
  // The bare stem is tried before the ".exe" name, each matched in any letter case.
  for (const std::string& name : {stem, stem + ".exe"})
    if (auto found = FindFileNoCase(folder, name)) return *found;
  return {};
}

PalmBridgeResult Missing(const std::string& what, const std::string& key, const std::string& stem,
                         const fs::path& folder) {
  PalmBridgeResult result;
  result.message = "The " + what + " was not found.\n\rName it with " + key +
                   "= in QLOPALM.INI, or put " + stem + " in the folder " +
                   (folder.empty() ? std::string("(not set)") : PathText(folder)) + ".";
  return result;
}

}  // namespace

fs::path FindPalmConverter(const PalmSettings& settings) {
  return FindProgram(settings.converter, settings.jfile_path, "jconv5");
}

fs::path FindPalmInstaller(const PalmSettings& settings) {
  return FindProgram(settings.installer, settings.palm_path, "instapp");
}

PalmBridgeResult RunPalmProgram(const fs::path& program, const std::vector<std::string>& arguments,
                                std::chrono::milliseconds limit, const std::string& what) {
  PalmBridgeResult result;
  std::error_code error;
  // The error_code form returns false instead of throwing when the path cannot be checked.
  if (!fs::is_regular_file(program, error)) {
    result.message = "The " + what + " " + PathText(program) + " is not there.";
    return result;
  }
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProgram(PathQString(program));
  process.setArguments(list);
  // The program's output and errors go to this process's own channels, so nothing needs reading
  // while waiting.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(10000)) {
    result.message = "The " + what + " " + PathText(program) +
                     " did not start: " + process.errorString().toStdString();
    return result;
  }
  bool finished = false;
  // With an application object, a local event loop keeps windows painted but excludes user input.
  // Without one, as in a bare test run, the wait blocks.
  if (QCoreApplication::instance()) {
    // The window stays painted while the program runs.
    QEventLoop loop;
    QTimer limit_timer;
    limit_timer.setSingleShot(true);
    QObject::connect(&limit_timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
      finished = true;
      loop.quit();
    });
    limit_timer.start(static_cast<int>(limit.count()));
    // A program that has already ended needs no loop. The check after the loop also counts a
    // finish whose signal came before the connection.
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    finished = finished || process.state() == QProcess::NotRunning;
  } else {
    finished = process.waitForFinished(static_cast<int>(limit.count()));
  }
  if (!finished) {
    // A program over its limit is killed, then given up to 5 seconds to end so it is not left
    // running.
    process.kill();
    process.waitForFinished(5000);
    // The limit is shown in whole seconds: 120000 ms gives "120 seconds".
    result.message = "The " + what + " " + PathText(program) + " did not finish within " +
                     std::to_string(limit.count() / 1000) + " seconds and was stopped.";
    return result;
  }
  if (process.exitStatus() != QProcess::NormalExit) {
    result.message = "The " + what + " " + PathText(program) + " crashed.";
    return result;
  }
  if (process.exitCode() != 0) {
    result.message = "The " + what + " " + PathText(program) + " failed with exit status " +
                     std::to_string(process.exitCode()) + ".";
    return result;
  }
  result.ok = true;
  return result;
}

PalmBridgeResult ProcessPalmBridge::CsvToDatabase(const fs::path& csv, const fs::path& pdb,
                                                  const std::string& name, const fs::path& info) {
  const fs::path program = FindPalmConverter(settings_);
  if (program.empty())
    return Missing("database converter", "JFileConverter", "jconv5", settings_.jfile_path);
  // Mode "1" takes the CSV, the database to write, the database name and the information file, in
  // that order.
  return RunPalmProgram(program, {"1", csv.string(), pdb.string(), name, info.string()},
                        converter_limit, "database converter");
}

PalmBridgeResult ProcessPalmBridge::QueueDatabase(const fs::path& pdb) {
  const fs::path program = FindPalmInstaller(settings_);
  if (program.empty()) return Missing("installer", "PalmInstaller", "instapp", settings_.palm_path);
  return RunPalmProgram(program, {pdb.string()}, installer_limit, "installer");
}

PalmBridgeResult ProcessPalmBridge::DatabaseToCsv(const fs::path& pdb, const fs::path& csv) {
  const fs::path program = FindPalmConverter(settings_);
  if (program.empty())
    return Missing("database converter", "JFileConverter", "jconv5", settings_.jfile_path);
  // Mode "2" takes the database, then the CSV to write.
  return RunPalmProgram(program, {"2", pdb.string(), csv.string()}, converter_limit,
                        "database converter");
}

}  // namespace quillo
