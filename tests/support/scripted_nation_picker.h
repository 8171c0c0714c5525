#pragma once
// The Nation Selection dialog for tests: answers from a queue of codes, an
// empty code cancels; records the continent each call was opened with.
#include <deque>
#include <string>
#include <vector>

#include "core/ui/nation_selection.h"

namespace quillo::test {

class ScriptedNationPicker : public NationPicker {
 public:
  std::deque<std::string> answers;
  std::vector<std::string> asked_continents;
  std::vector<std::string> notices;
  bool notice_opens = true;

  bool SelectNation(std::string& continent, std::string& code, std::string& name) override {
    asked_continents.push_back(continent);
    std::string answer = answers.empty() ? std::string() : answers.front();
    if (!answers.empty()) answers.pop_front();
    if (answer.empty()) {
      code = "..";
      continent.clear();
      name.clear();
      return false;
    }
    code = answer;
    name = "Nation " + answer;
    return true;
  }
  bool OpenNotice(const std::string& path) override {
    notices.push_back(path);
    return notice_opens;
  }
};

}  // namespace quillo::test
