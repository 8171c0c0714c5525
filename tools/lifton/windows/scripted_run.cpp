/*
 * Reads the converter's script file and drives the conversion window from it inside the event
 * loop. ReadLiftonScript adds the folder, quantities and remove words to the shared dialog-script
 * reader. DriveConvertWindow replaces the window's folder and quantity hooks with scripted ones
 * and queues one task that clicks Start, logs the result, clicks Quit and exits.
 */
#include "tools/lifton/windows/scripted_run.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include "tools/lifton/windows/comment_check_form.h"
#include "tools/lifton/windows/convert6_form.h"

namespace quillo::lifton {
namespace fs = std::filesystem;

bool ReadLiftonScript(const fs::path& file, LiftonScript& script, std::string& error) {
  // The script is reset first so fields from an earlier read never carry over; the callback
  // returns false for an unknown word or a wrong argument, such as "quantities yes".
  script = {};
  return ReadDialogScript(
      file, "converter", script,
      [&script](const std::string& word, const std::string& rest) {
        if (word == "folder" && !rest.empty()) {
          script.folder = fs::path(rest);
        } else if (word == "quantities" && rest.empty()) {
          script.quantities = true;
        } else if (word == "remove" && rest.empty()) {
          script.remove = true;
        } else {
          return false;
        }
        return true;
      },
      error);
}

std::string ResultName(SessionResult result) {
  switch (result) {
    case SessionResult::kDone:
      return "done";
    case SessionResult::kCancelled:
      return "cancelled";
    case SessionResult::kFailed:
      return "failed";
    case SessionResult::kUnfinished:
      return "unfinished";
  }
  // Reached only for a value outside the four enumerators, which is then logged as failed.
  return "failed";
}

void DriveConvertWindow(TConvert6Form& window, LiftonScript& script, ScriptedLiftonUi& ui) {
  window.ChooseFolder = [&script]() -> std::optional<fs::path> {
    std::optional<fs::path> folder = script.folder;
    script.folder.reset();  // a refused folder is not offered again
    return folder;
  };
  window.AskQuantities = [&window, &script](const QuantityCounts& counts) {
    TCommentCheckForm* form = window.CommentCheckForm();
    form->ShowCounts(counts);
    // Queued with zero delay before exec, the clicks run inside the form's own modal loop once it
    // is showing.
    QTimer::singleShot(0, form, [form, &script] {
      if (script.quantities) form->QuantityBox->click();
      if (script.remove) form->RemoveBox->click();
      form->ContinueBtn->click();
    });
    form->exec();
    return form->Choice();
  };
  // Start runs the whole conversion before it returns, so Result() is final on the next line; the
  // exit code is 0 only for kDone.
  QTimer::singleShot(0, &window, [&window, &ui] {
    window.StartBtn->click();
    const SessionResult result = window.Result();
    ui.Log("result", ResultName(result));
    window.QuitBtn->click();
    QCoreApplication::exit(result == SessionResult::kDone ? 0 : 1);
  });
}

}  // namespace quillo::lifton
