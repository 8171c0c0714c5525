#include "tools/backup/restorer_script.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "tools/backup/unzipper_window.h"

namespace quillo {

namespace fs = std::filesystem;

bool ReadRestorerScript(const fs::path& file, RestorerScript& script, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "The restorer's script " + file.string() + " cannot be read.";
    return false;
  }
  script = {};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "source" && !rest.empty()) {
      script.source = rest;
    } else if (word == "answer" && (rest == "yes" || rest == "no")) {
      script.answers.push_back(rest == "yes");
    } else if (word == "log" && !rest.empty()) {
      script.log = rest;
    } else {
      error = file.string() + ", line " + std::to_string(number) + ": \"" + line +
              "\" is not an instruction of the restorer's script.";
      return false;
    }
  }
  return true;
}

void ScriptedRestorerUi::Log(const std::string& kind, const std::string& text) {
  if (script_.log.empty()) return;
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::ofstream out(script_.log, std::ios::app);
  out << kind << " " << line << "\n";
}

bool ScriptedRestorerUi::PresentConfirm(const std::string& text, bool) {
  bool answer = false;
  if (!script_.answers.empty()) {
    answer = script_.answers.front();
    script_.answers.pop_front();
  }
  Log(answer ? "confirm-yes" : "confirm-no", text);
  return answer;
}

int ScriptedRestorerUi::PresentChoice(ChoiceSetup& setup) {
  Log("choice", setup.caption);
  return -1;
}

bool ScriptedRestorerUi::PresentRetry(const std::string& text) {
  Log("retry", text);
  return false;
}

void DriveRestorerWindow(TUnZipper& window, RestorerScript& script, ScriptedRestorerUi& ui) {
  QTimer::singleShot(0, &window, [&window, &script, &ui] {
    bool choose_again = false;
    if (!script.source.empty() && window.Logic().SourceChosen(script.source, choose_again))
      window.RestoreSourceLabel->setText(QString::fromStdString(script.source.string()));
    const bool restored = window.RestoreBtnClick();
    ui.Log("result", restored ? "restored" : "not restored");
    window.CloseBtn->click();
    QCoreApplication::exit(restored ? 0 : 1);
  });
}

}  // namespace quillo
