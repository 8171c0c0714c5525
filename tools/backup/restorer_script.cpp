/*
 * Reads the restorer's test script and drives a TUnZipper window from it. ReadRestorerScript fills
 * a RestorerScript through ReadDialogScript and handles only the to, source and stop lines.
 * DriveRestorerWindow then hooks the restore's cut seam and queues one pass that picks the folder
 * and source, restores, logs the result and quits.
 */
#include "tools/backup/restorer_script.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <sstream>

#include "core/text/path_text.h"
#include "tools/backup/unzipper_window.h"

namespace quillo {

namespace fs = std::filesystem;

bool ReadRestorerScript(const fs::path& file, RestorerScript& script, std::string& error) {
  script = {};
  return ReadDialogScript(
      file, "restorer", script,
      [&script](const std::string& word, const std::string& rest) {
        // Each of the three words needs text after it; a bare or unknown word fails the line.
        if (rest.empty()) return false;
        if (word == "to") {
          script.to = rest;
        } else if (word == "source") {
          script.source = rest;
        } else if (word == "stop") {
          std::istringstream words(rest);
          // stop needs a step name and then a count, as in "moving 3"; a missing or non-numeric
          // count fails.
          if (!(words >> script.stop_step >> script.stop_count)) return false;
        } else {
          return false;
        }
        return true;
      },
      error);
}

void DriveRestorerWindow(TUnZipper& window, RestorerScript& script, ScriptedDialogs& ui) {
  if (!script.stop_step.empty()) {
    window.Logic().restore_seams.cut = [&script](const std::string& step, size_t count) {
      // Raising SIGKILL dies as a real kill would mid-restore; returning false lets every other
      // step go on.
      if (step == script.stop_step && count == script.stop_count) ::raise(SIGKILL);
      return false;
    };
  }
  // A zero delay runs this once app.exec() starts, after the window is shown.
  QTimer::singleShot(0, &window, [&window, &script, &ui] {
    if (!script.to.empty()) window.DataSetTreeFolderSelected(PathQString(script.to));
    bool choose_again = false;
    if (!script.source.empty() && window.Logic().SourceChosen(script.source, choose_again))
      window.RestoreSourceLabel->setText(PathQString(script.source));
    const bool restored = window.RestoreBtnClick();
    ui.Log("result", restored ? "restored" : "not restored");
    window.CloseBtn->click();
    QCoreApplication::quit();
  });
}

}  // namespace quillo
