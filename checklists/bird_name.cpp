/*
 * Turns the name window's mode into its caption, button texts and explanation, and checks the
 * three typed names on OK. Each box is checked for characters that Windows-1252 cannot hold and
 * the English box for emptiness. The first failing box and its message are reported. Confirmed
 * texts are handed back cut to the caller's field sizes. Texts are QString while editing and
 * Windows-1252 std::string once checked.
 */
#include "checklists/bird_name.h"

#include <algorithm>

#include "core/text/cp1252.h"

namespace quillo {
namespace {

// Unicode U+00F1, lowercase n with tilde; Windows-1252 stores it.
constexpr char16_t kLowerNTilde = 0x00F1;

const char kBreak[] = "\n\r";

// A negative room gives an empty string rather than a huge substr length.
std::string CutTo(const std::string& text, int room) {
  return text.substr(0, static_cast<size_t>(std::max(room, 0)));
}

}  // namespace

BirdNameSetup BirdNameSetupFor(int mode) {
  BirdNameSetup setup;
  const bool edit = IsEditNameMode(mode);
  setup.caption = edit ? "Edit Name" : "Enter New Name";
  setup.start_with_given_texts = edit;
  // "Edit " and "Enter" are both five characters, so the explanation prefix has the same length in
  // both modes.
  setup.explanation = std::string("  ") + (edit ? "Edit " : "Enter") + ":  ";
  if (IsFamilyNameMode(mode)) {
    setup.buttons = {"&English Name", "Latin O&rder", "Latin &Family"};
    setup.explanation += std::string("English descript. - 36 characters") + kBreak +
                         "               Latin Order name - 24 characters" + kBreak +
                         "               Latin Family name - 24 characters";
  } else {
    setup.buttons = {"&English Name", "Latin &Genus", "Latin &Species"};
    setup.explanation += std::string("English name - 36 characters") + kBreak +
                         "            Latin genus name - 24 characters" + kBreak +
                         "            Latin species name - 24 characters";
  }
  return setup;
}

// The index counts UTF-16 units, so it matches QString positions.
qsizetype FirstUnstorableCharacter(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is never in Windows-1252; ToCp1252 turns the rest into '?'.
    if (text[i].isSurrogate()) return i;
    const QString one(text[i]);
    // A literal '?' converts to "?" as well, so it is skipped rather than reported. Any other
    // character that comes out as "?" could not be stored.
    if (one != QStringLiteral("?") && ToCp1252(one) == "?") return i;
  }
  return -1;
}

BirdNameCheck CheckBirdNames(int mode, const QString& english, const QString& genus,
                             const QString& species) {
  static const char* const kSpeciesBoxes[] = {"English name", "Latin genus name",
                                              "Latin species name"};
  static const char* const kFamilyBoxes[] = {"English description", "Latin order name",
                                             "Latin family name"};
  const QString* boxes[] = {&english, &genus, &species};
  BirdNameCheck check;
  // Boxes are checked in order English, genus, species, and the first failure returns at once.
  // texts is filled only for the boxes before the failing one.
  for (int box = 0; box < 3; ++box) {
    const qsizetype at = FirstUnstorableCharacter(*boxes[box]);
    if (at >= 0) {
      const char* what = IsFamilyNameMode(mode) ? kFamilyBoxes[box] : kSpeciesBoxes[box];
      check.failed_box = box;
      check.message = std::string("The ") + what + " holds a character that the master " +
                      "checklist cannot store (character " + std::to_string(at + 1) + ").";
      return check;
    }
    check.texts[box] = ToCp1252(*boxes[box]);
  }
  // A row without an English name shows as a blank line in every list.
  if (english.trimmed().isEmpty()) {
    check.failed_box = 0;
    check.message = std::string("The ") +
                    (IsFamilyNameMode(mode) ? kFamilyBoxes[0] : kSpeciesBoxes[0]) +
                    " is empty: type it, or press Cancel.";
    return check;
  }
  check.passed = true;
  return check;
}

QString AppendNTilde(const QString& text, int limit) {
  // The limit is in UTF-16 units. A box at or over its limit comes back unchanged.
  if (text.size() >= limit) return text;
  return text + QChar(kLowerNTilde);
}

// The max values are byte counts of the Windows-1252 text.
void ReturnBirdNames(const BirdNameCheck& check, std::string& english, int english_max,
                     std::string& genus, int genus_max, std::string& epithet, int epithet_max) {
  english = CutTo(check.texts[0], english_max);
  genus = CutTo(check.texts[1], genus_max);
  epithet = CutTo(check.texts[2], epithet_max);
}

}  // namespace quillo
