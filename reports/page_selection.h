#pragma once
// Which pages of a run are put out: all, odd ("o"), even ("e") or a list
// such as "1,2,5-6"; "a" is all pages.
#include <string>
#include <utility>
#include <vector>

namespace quillo {

// True for an empty text; otherwise only digits, ",", "-", "a", "e", "o".
bool ValidPageList(const std::string& text);

class PageSelection {
 public:
  PageSelection() = default;  // every page
  explicit PageSelection(const std::string& text);
  const std::string& Text() const { return text_; }
  bool Selected(int page) const;

 private:
  std::string text_;
  bool all_ = true, odd_ = false, even_ = false;
  std::vector<std::pair<int, int>> ranges_;
};

}  // namespace quillo
