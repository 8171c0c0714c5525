/*
 * Reads a dialog script from a text file and answers dialogs from it without asking anyone.
 * ReadDialogScript collects plain answers, answers keyed by a question's opening words, and a log
 * path, and passes any other word to the caller's `own`. ScriptedDialogs answers confirmations
 * from these and logs each dialog on one line.
 */
#include "core/ui/scripted_dialogs.h"

#include <fstream>

#include "core/text/path_text.h"

namespace quillo {

namespace fs = std::filesystem;

bool ReadDialogScript(const fs::path& file, const std::string& program, DialogScript& dialogs,
                      const std::function<bool(const std::string&, const std::string&)>& own,
                      std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "The " + program + "'s script " + PathText(file) + " cannot be read.";
    return false;
  }
  // The script is emptied only once the file has opened, so an unreadable file leaves `dialogs`
  // untouched. A bad line leaves only the lines before it.
  dialogs = {};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    bool known = true;
    // "answer yes" queues a plain yes, and "answer no Delete all" pairs "Delete all" with no.
    // "answer yes " and "answer yesman" are rejected.
    if (word == "answer" && (rest.rfind("yes", 0) == 0 || rest.rfind("no", 0) == 0)) {
      const bool yes = rest.rfind("yes", 0) == 0;
      const std::string text = rest.substr(yes ? 3 : 2);
      if (text.empty())
        dialogs.answers.push_back(yes);
      else if (text[0] == ' ' && text.size() > 1)
        dialogs.answers_by_text.emplace_back(text.substr(1), yes);
      else
        known = false;
    } else if (word == "log" && !rest.empty()) {
      dialogs.log = fs::path(rest);
    } else {
      // With no `own` given, any other word is rejected.
      known = own && own(word, rest);
    }
    if (!known) {
      error = PathText(file) + ", line " + std::to_string(number) + ": \"" + line +
              "\" is not an instruction of the " + program + "'s script.";
      return false;
    }
  }
  return true;
}

void ScriptedDialogs::Log(const std::string& kind, const std::string& text) {
  if (script_.log.empty()) return;
  std::string line = MessageUtf8(text);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::ofstream out(script_.log, std::ios::app);
  out << kind << " " << line << "\n";
}

bool ScriptedDialogs::PresentConfirm(const std::string& text, bool) {
  bool answer = false;
  bool by_text = false;
  // The first keyed entry that the question starts with decides, and it stays for later questions.
  // Otherwise the next queued answer is used up, and an empty queue answers no.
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

int ScriptedDialogs::PresentChoice(ChoiceSetup& setup) {
  Log("choice", setup.caption);
  return -1;
}

bool ScriptedDialogs::PresentRetry(const std::string& text) {
  Log("retry", text);
  return false;
}

}  // namespace quillo
