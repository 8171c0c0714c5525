// lifton: lifts a version 4 or 5 data set into the current data set.
//
//   lifton PROGDIR DATASETDIR [--from-quillo]
//     the converter's window, as quillo's Import Version 4/5 Data starts it
//     (with --from-quillo: quillo is closing the data set, which is waited
//     for; started otherwise on a data set in use, it refuses at once);
//   lifton --headless PROGDIR DATASETDIR OLDDIR [--quantities] [--remove]
//          [--from-quillo]
//     the same conversion without windows: messages go to the standard error
//     stream, questions are answered No except the one before replacing the
//     data set's sightings.
//
// QUILLO_LIFTON_KILL_AFTER_STEP=n ends the process at once after its n-th
// staged file or move; the crash tests use it. QUILLO_LIFTON_SCRIPT=<file>
// has the window operated from that file (windows/scripted_run.h); the
// end-to-end tests that start lifton from quillo's menu use it.
#include <signal.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "core/files/data_set_lift.h"
#include "core/files/pending_operations.h"
#include "core/io/staged_writes.h"
#include "core/text/path_text.h"
#include "engine/isam.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/guide_help.h"
#include "mainwin/start_up.h"
#include "platform/text_gate.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"
#include "tools/lifton/lifton_session.h"
#include "tools/lifton/windows/convert6_form.h"
#include "tools/lifton/windows/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using namespace quillo;

class ConsoleUi : public UiServices {
 protected:
  void PresentMessage(const std::string& text) override { Print(text); }
  void PresentInfo(const std::string& text) override { Print(text); }
  bool PresentConfirm(const std::string& text, bool) override {
    Print(text);
    return text.rfind("Your selected Version 6 folder might have data.", 0) == 0;
  }
  void PresentAttention(const std::string& text) override { Print(text); }
  int PresentChoice(ChoiceSetup&) override { return -1; }
  bool PresentRetry(const std::string& text) override {
    Print(text);
    return false;
  }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}

 private:
  static void Print(const std::string& message) {
    std::string text = MessageUtf8(message);
    for (size_t at; (at = text.find("\n\r")) != std::string::npos;) text.replace(at, 2, "\n");
    std::cerr << text << "\n";
  }
};

constexpr char kFromQuillo[] = "--from-quillo";

std::function<void()> KillHook() {
  const char* value = std::getenv("QUILLO_LIFTON_KILL_AFTER_STEP");
  if (!value) return {};
  const int kill_at = std::atoi(value);
  return [kill_at, steps = 0]() mutable {
    if (++steps == kill_at) ::raise(SIGKILL);
  };
}

// The start shared by both ways of running: the lock, the engine and the
// work a program left unfinished on the data set (a conversion, a restore, a
// master-checklist maintenance) and the files a program killed while writing
// left behind. False after a message.
bool Prepare(UiServices& ui, const fs::path& prog_dir, const fs::path& data_dir, DataSetLock& lock,
             bool from_quillo) {
  // quillo, which has just started us, may still be closing the data set;
  // started otherwise, a data set in use is refused at once.
  constexpr int kWaitForQuilloMs = 30000;
  if (!(from_quillo ? lock.AcquireWaiting(data_dir, kWaitForQuilloMs) : lock.Acquire(data_dir))) {
    ui.ShowInfo(DataSetHeldText(data_dir, "Start the conversion again") + " Terminating . . . ");
    return false;
  }
  if (engine::IsamStart(0, 24) == 0) {
    ui.ShowInfo("The record-file engine did not start. Terminating . . . ");
    return false;
  }
  // Whatever quillo would finish or undo before it reads the data set is
  // put right the same way first, and said in one message.
  std::vector<std::string> notices;
  const bool resolved = ResolveInterruptedWork(data_dir, ui, notices, true);
  for (std::string& notice : ResolveCutWriteNotices(prog_dir)) notices.push_back(std::move(notice));
  std::string said;
  for (const std::string& notice : notices) said += (said.empty() ? "" : "\n\r") + notice;
  if (!said.empty()) ui.ShowInfo(said);
  return resolved;
}

int RunHeadless(int argc, char** argv) {
  ConsoleUi ui;
  ui.FormsReady = true;
  if (argc < 5 || !lifton::CheckArguments(ui, argv[2], argv[3])) return 2;
  const fs::path data_dir = argv[3];
  lifton::QuantityOptions options;
  bool from_quillo = false;
  for (int i = 5; i < argc; ++i) {
    if (std::string(argv[i]) == "--quantities") options.convert = true;
    if (std::string(argv[i]) == "--remove") options.remove = true;
    if (std::string(argv[i]) == kFromQuillo) from_quillo = true;
  }
  DataSetLock lock(DataSetProgram::kConverter);
  if (!Prepare(ui, argv[2], data_dir, lock, from_quillo)) return 1;
  lifton::SessionHooks hooks;
  bool chosen = false;
  hooks.choose_folder = [&]() -> std::optional<fs::path> {
    if (chosen) return std::nullopt;  // a refused folder is not asked again
    chosen = true;
    return fs::path(argv[4]);
  };
  hooks.ask_quantities = [&](const lifton::QuantityCounts&) {
    return lifton::QuantityChoice{options, false};
  };
  hooks.after_step = KillHook();
  const lifton::SessionResult result = lifton::RunConversion(ui, argv[2], data_dir, hooks);
  engine::IsamStop();
  return result == lifton::SessionResult::kDone ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--headless") return RunHeadless(argc, argv);
  QApplication app(argc, argv);
  app.setApplicationName("Quillo Version 6 Converter");
  InstallFontSubstitutes();
  KeepDialogsFixedSize();
  InstallTextGate();
  TraceWindowsWhenAsked();
  // Keys typed on as windows open and close reach the window meant, and a
  // question takes only keys typed once it is up, as in quillo.
  KeepKeysTypedAhead();
  lifton::LiftonScript script;
  const char* script_file = std::getenv(lifton::kScriptVariable);
  if (script_file && *script_file) {
    std::string error;
    if (!lifton::ReadLiftonScript(script_file, script, error)) {
      std::cerr << MessageUtf8(error) << "\n";
      return 2;
    }
  }
  QtUiServices window_ui;
  lifton::ScriptedLiftonUi script_ui(script);
  UiServices& ui = script_file && *script_file ? static_cast<UiServices&>(script_ui) : window_ui;
  ui.FormsReady = true;
  const std::string program_folder = argc > 1 ? argv[1] : "";
  const std::string data_set_folder = argc > 2 ? argv[2] : "";
  auto log_end = [&](const std::string& result) {
    if (&ui == &script_ui) script_ui.Log("result", result);
  };
  if (!lifton::CheckArguments(ui, program_folder, data_set_folder)) {
    log_end("refused");
    return 2;
  }
  // F1 from the first message on, which is about the conversion.
  InstallContextHelp(GuideOpenerFor(program_folder, ui));
  GuideWorkScope work(ui, "older");
  DataSetLock lock(DataSetProgram::kConverter);
  const bool from_quillo = argc > 3 && std::string(argv[3]) == kFromQuillo;
  if (!Prepare(ui, program_folder, data_set_folder, lock, from_quillo)) {
    log_end("refused");
    return 1;
  }
  lifton::TConvert6Form window(ui, program_folder, data_set_folder);
  window.AfterStep = KillHook();
  if (&ui == &script_ui) lifton::DriveConvertWindow(window, script, script_ui);
  HandKeysBackOnClose(&window);
  window.show();
  const int code = app.exec();
  engine::IsamStop();
  return code;
}
