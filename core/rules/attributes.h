#pragma once
// Attribute codes in sighting comments: "/" and one or two code characters
// ("0" to "z"), at most six to a comment. Criteria such as "/AB/OR/CD" are
// compiled into the same six-code form, with "NO" and "OR" as operators.
#include <array>
#include <cstdint>
#include <string>

namespace quillo {

class UiServices;

// Six codes of two characters; a one-letter code has a blank second one.
// Held as the 12 characters of the stored form.
struct AttributeCodeList {
  std::array<char, 12> chars;
  AttributeCodeList() { chars.fill(' '); }
  std::string Code(int k) const { return std::string(&chars[2 * (k - 1)], 2); }  // k = 1..6
  void SetCode(int k, char first, char second) {
    chars[2 * (k - 1)] = first;
    chars[2 * (k - 1) + 1] = second;
  }
  bool operator==(const AttributeCodeList&) const = default;
};

bool IsCodeCharacter(char ch);

// The codes of a comment, in order; returns how many (0..6).
int ExtractAttributes(AttributeCodeList& codes, const std::string& comment);

// Compiles a criteria text typed by the user. False, with count 0 and a
// message saying what is wrong, when it is not valid.
bool ParseAttributeCriteria(UiServices& ui, AttributeCodeList& codes, const std::string& text,
                            int16_t& count);
bool CheckAttributeOperators(UiServices& ui, const AttributeCodeList& codes, int count);

// Whether a comment meets compiled criteria.
bool MatchAttributes(const AttributeCodeList& codes, int count, const std::string& comment);

}  // namespace quillo
