/*
 * Reads "/xy" attribute codes from a comment, checks the codes a user types as search criteria,
 * and matches a comment against those criteria. A code is one or two characters between '0' and
 * 'z' after a slash, with a blank standing for a missing second character. At most six codes are
 * kept, at positions 1 to 6 of an AttributeCodeList. In criteria, NO negates the next code and OR
 * joins codes. ParseAttributeCriteria uppercases these words and CheckAttributeOperators rejects
 * misplaced ones before MatchAttributes evaluates the criteria from left to right.
 */
#include "core/rules/attributes.h"

#include "core/ui/ui_services.h"

namespace quillo {

bool IsCodeCharacter(char ch) {
  // The ASCII range '0' to 'z' holds the digits and both letter cases, and also the marks between
  // them, such as ':', '@', '[' and '_'.
  return ch >= '0' && ch <= 'z';
}

int ExtractAttributes(AttributeCodeList& codes, const std::string& comment) {
  codes = AttributeCodeList();
  int count = 0;
  const size_t length = comment.size();
  auto at = [&](size_t i) { return i < length ? comment[i] : ' '; };
  for (size_t p = 0; length >= 2 && p + 1 < length && count < 6; ++p) {
    if (comment[p] != '/' || !IsCodeCharacter(at(p + 1))) continue;
    const char first = comment[p + 1];
    const char second = IsCodeCharacter(at(p + 2)) ? at(p + 2) : ' ';
    codes.SetCode(++count, first, second);
    // Steps past the code's characters. For example, "/abc/d" gives "ab" and "d ": the 'c' is
    // passed over, because only a slash starts a code.
    p += second == ' ' ? 1 : 2;
  }
  return count;
}

bool ParseAttributeCriteria(UiServices& ui, AttributeCodeList& codes, const std::string& text,
                            int16_t& count) {
  codes = AttributeCodeList();
  count = 0;
  // Criteria must start with a slash, so "ab/cd" is refused before any code is read.
  if (text.empty() || text[0] != '/') {
    ui.ShowMess("The first character must be '/'");
    return false;
  }
  int found = 0;
  bool too_many = false;
  for (size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '/') continue;
    if (p + 1 >= text.size()) {
      ui.ShowMess("'/' with no attribute");
      return false;
    }
    char first = text[p + 1];
    if (!IsCodeCharacter(first)) {
      ui.ShowMess("Invalid attribute follows '/'");
      return false;
    }
    char second = ' ';
    // A lone first character is allowed only before a slash, a blank or the end. "/a/b" gives "a "
    // and "b ", but "/a!" is refused.
    if (p + 2 < text.size()) {
      char next = text[p + 2];
      if (IsCodeCharacter(next)) {
        second = next;
      } else if (next != '/' && next != ' ') {
        ui.ShowMess("Invalid attribute - second character");
        return false;
      }
    }
    // Past six codes the message is shown once, yet the scan goes on, so a later malformed slash
    // still returns false with its own message.
    if (found == 6) {
      if (!too_many) ui.ShowMess("You entered more than six attributes.");
      too_many = true;
      continue;
    }
    codes.SetCode(++found, first, second);
  }
  if (too_many) {
    codes = AttributeCodeList();
    return false;
  }
  for (int k = 1; k <= found; ++k) {
    // Only the exact lowercase "no" and "or" become operators; "No" or "oR" stay ordinary codes.
    if (codes.Code(k) == "no") codes.SetCode(k, 'N', 'O');
    if (codes.Code(k) == "or") codes.SetCode(k, 'O', 'R');
  }
  if (found > 0 && !CheckAttributeOperators(ui, codes, found)) return false;
  count = static_cast<int16_t>(found);
  return true;
}

bool CheckAttributeOperators(UiServices& ui, const AttributeCodeList& codes, int count) {
  for (int i = 1; i <= count; ++i) {
    const std::string a = codes.Code(i);
    // Past `count`, the neighbours read as two blanks, so the last codes see no operator after
    // them.
    const std::string b = i < count && i + 1 <= 6 ? codes.Code(i + 1) : "  ";
    const std::string c = i < count - 1 && i + 2 <= 6 ? codes.Code(i + 2) : "  ";
    const char* message = nullptr;
    if (a == "OR" && (i == 1 || i == count)) {
      message = "/OR at beginning or end not allowed";
    } else if (a == "NO" && i == count) {
      message = "/NO at end not allowed";
    } else if (a == "NO" && c == "OR") {
      message = "/OR can't follow /NO/xx";
    } else if (a == "OR" && b == "NO") {
      message = "/OR/NO pair not allowed";
    } else if (a == "NO" && b == "OR") {
      message = "/NO/OR pair not allowed";
    } else if (a == "OR" && b == "OR") {
      message = "/OR/OR pair not allowed";
    } else if (a == "NO" && b == "NO") {
      message = "/NO/NO pair not allowed";
    }
    if (message) {
      ui.ShowMess(message);
      return false;
    }
  }
  return true;
}

namespace {

// A one-letter criteria code matches every comment code that starts with it.
bool CriteriaCodePresent(const std::string& wanted, const AttributeCodeList& comment_codes,
                         int comment_count) {
  for (int k = 1; k <= comment_count; ++k) {
    std::string have = comment_codes.Code(k);
    if (have[0] == wanted[0] && (wanted[1] == ' ' || wanted[1] == have[1])) return true;
  }
  return false;
}

}  // namespace

bool MatchAttributes(const AttributeCodeList& codes, int count, const std::string& comment) {
  AttributeCodeList found;
  int found_count = ExtractAttributes(found, comment);
  if (found_count == 0) found_count = 1;  // a comment without codes holds one blank code
  if (count > 6) count = 6;
  auto code = [&](int k) { return k >= 1 && k <= 6 ? codes.Code(k) : std::string("  "); };
  auto present = [&](int k) { return CriteriaCodePresent(code(k), found, found_count); };
  int i = 1;
  while (i <= count) {
    bool negated = code(i) == "NO";
    // Trace: "/ab/OR/cd" (count 3) passes if ab or cd is present, then i moves to 4 and the loop
    // ends. "/ab/OR/cd/OR/ef" (count 5) sets any_of_three, which needs one of positions 1, 3 and
    // 5.
    bool either = i < count - 1 && code(i + 1) == "OR";
    bool any_of_three = i < count - 3 && either && code(i + 3) == "OR";
    if (any_of_three) either = false;
    if (negated) ++i;
    bool settled = false;
    if (either) {
      if (!present(i) && !present(i + 2)) return false;
      i += 2;
      settled = true;
    }
    if (any_of_three) {
      if (!present(i) && !present(i + 2) && !present(i + 4)) return false;
      i += 4;
      settled = true;
    }
    if (!settled) {
      // A plain code must be present, or absent when it follows NO. So "/NO/ab" fails on the
      // comment "/ab".
      if (present(i) && negated) return false;
      if (!present(i) && !negated) return false;
    }
    ++i;
  }
  return true;
}

}  // namespace quillo
