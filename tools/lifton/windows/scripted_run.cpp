#include "tools/lifton/windows/scripted_run.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "tools/lifton/windows/comment_check_form.h"
#include "tools/lifton/windows/convert6_form.h"

namespace quillo::lifton {
namespace fs = std::filesystem;

bool ReadLiftonScript(const fs::path& file, LiftonScript& script, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "The converter's script " + file.string() + " cannot be read.";
    return false;
  }
  script = {};
  auto Refuse = [&](int number, const std::string& line) {
    error = file.string() + ", line " + std::to_string(number) + ": \"" + line +
            "\" is not an instruction of the converter's script.";
    return false;
  };
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "folder" && !rest.empty()) {
      script.folder = fs::path(rest);
    } else if (word == "quantities" && rest.empty()) {
      script.quantities = true;
    } else if (word == "remove" && rest.empty()) {
      script.remove = true;
    } else if (word == "answer" && (rest.rfind("yes", 0) == 0 || rest.rfind("no", 0) == 0)) {
      const bool yes = rest.rfind("yes", 0) == 0;
      const std::string text = rest.substr(yes ? 3 : 2);
      if (text.empty())
        script.answers.push_back(yes);
      else if (text[0] == ' ' && text.size() > 1)
        script.answers_by_text.emplace_back(text.substr(1), yes);
      else
        return Refuse(number, line);
    } else if (word == "log" && !rest.empty()) {
      script.log = fs::path(rest);
    } else {
      return Refuse(number, line);
    }
  }
  return true;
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
  return "failed";
}

void ScriptedLiftonUi::Log(const std::string& kind, const std::string& text) {
  if (script_.log.empty()) return;
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::ofstream out(script_.log, std::ios::app);
  out << kind << " " << line << "\n";
}

bool ScriptedLiftonUi::PresentConfirm(const std::string& text, bool) {
  bool answer = false;
  bool by_text = false;
  for (const auto& [start, yes] : script_.answers_by_text) {
    if (text.rfind(start, 0) != 0) continue;
    answer = yes;
    by_text = true;
    break;
  }
  if (!by_text && !script_.answers.empty()) {
    answer = script_.answers.front();
    script_.answers.pop_front();
  }
  Log(answer ? "confirm-yes" : "confirm-no", text);
  return answer;
}

int ScriptedLiftonUi::PresentChoice(ChoiceSetup& setup) {
  Log("choice", setup.caption);
  return -1;
}

bool ScriptedLiftonUi::PresentRetry(const std::string& text) {
  Log("retry", text);
  return false;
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
    QTimer::singleShot(0, form, [form, &script] {
      if (script.quantities) form->QuantityBox->click();
      if (script.remove) form->RemoveBox->click();
      form->ContinueBtn->click();
    });
    form->exec();
    return form->Choice();
  };
  QTimer::singleShot(0, &window, [&window, &ui] {
    window.StartBtn->click();
    const SessionResult result = window.Result();
    ui.Log("result", ResultName(result));
    window.QuitBtn->click();
    QCoreApplication::exit(result == SessionResult::kDone ? 0 : 1);
  });
}

}  // namespace quillo::lifton
