/*
 * Keeps a data set's attribute table in step with its file, and gathers the codes a user picks
 * from it. LoadAttributes turns each file line into the held form with AttributeLineToEntry, and
 * SaveAttributes turns each entry back with AttributeEntryToLine; the two undo each other for
 * entries that pass NewAttributeRefusal. AttributeTableEditor changes the table it references,
 * checks typed text through Refusal first, and rewrites the whole file after each add, edit or
 * delete. AttributePicks and PickListAttribute build a '/'-joined code string with a separate
 * count capped at six.
 */
#include "entry/attribute_table.h"

#include <algorithm>

#include "core/io/file_names.h"
#include "core/io/text_lines.h"
#include "core/rules/attributes.h"
#include "core/text/text_helpers.h"
#include "core/text/typed_text.h"
#include "core/ui/ui_services.h"
#include "entry/long_list.h"

namespace quillo {

namespace {
// Picks from the table dialog are cut to this length; picks from the long list are cut to
// kMaxListCodesLength.
constexpr size_t kMaxCodesLength = 19;
constexpr size_t kMaxListCodesLength = 20;

// An index past the end reads as a blank, so a text of one or two characters takes the one-letter
// branches below without going out of range.
char CharAt(const std::string& text, size_t index) {
  return index < text.size() ? text[index] : ' ';
}
}  // namespace

std::string AttributeLineToEntry(const std::string& line) {
  // The line is cut to 21 characters before trimming, as the file's lines are read.
  std::string text = TrimBlanks(line.substr(0, kAttributeEntryLength));
  if (text.empty()) return text;
  // 'W   woods' has a blank at index 2, while 'W C coniferous' has the code's second letter there.
  if (CharAt(text, 2) == ' ') {
    text.erase(1, 2);  // 'W   woods' -> 'W woods'
  } else {
    text = "  " + text.erase(1, 1);  // 'W C coniferous' -> '  WC coniferous'
  }
  return text.substr(0, kAttributeEntryLength);
}

// This undoes AttributeLineToEntry. 'W woods' gets two blanks after 'W ' and becomes 'W   woods'.
// '  WC coniferous' loses its leading blanks and gets one blank between the letters, giving 'W C
// coniferous'. The min calls keep each insert and substring inside short entries.
std::string AttributeEntryToLine(const std::string& entry) {
  if (entry.empty()) return entry;
  if (entry[0] != ' ') {
    std::string line = entry;
    line.insert(std::min<size_t>(2, line.size()), "  ");
    return line;
  }
  std::string line = entry.substr(std::min<size_t>(2, entry.size()));
  line.insert(std::min<size_t>(1, line.size()), " ");
  return line;
}

std::string AttributeEntryCode(const std::string& entry) {
  if (entry.empty()) return std::string();
  // A leading blank marks the two-letter form, whose code sits at indexes 2 and 3.
  if (entry[0] == ' ') return "/" + entry.substr(std::min<size_t>(2, entry.size()), 2);
  return "/" + entry.substr(0, 1);
}

std::string AttributeListCode(const std::string& line) {
  size_t slash = line.find('/');
  // The result is the slash plus up to two characters. It is empty when the line has no slash, and
  // shorter when the line ends sooner.
  return slash == std::string::npos ? std::string() : line.substr(slash, 3);
}

std::string NewAttributeEntry(const std::string& typed) {
  std::string text = TrimBlanks(typed).substr(0, 20);
  // A second character that is not a blank marks a two-letter code, which is held with two blanks
  // in front. 'W woods' stays as typed.
  if (CharAt(text, 1) != ' ') text = "  " + text;
  return text.substr(0, kAttributeEntryLength);
}

std::string NewAttributeRefusal(const std::string& typed) {
  const std::string text = TrimBlanks(typed);
  const bool one_letter = text.size() >= 3 && IsCodeCharacter(text[0]) && text[1] == ' ';
  const bool two_letter =
      text.size() >= 4 && IsCodeCharacter(text[0]) && IsCodeCharacter(text[1]) && text[2] == ' ';
  if (!one_letter && !two_letter) {
    return "Type the attribute as its code of one or two characters, a blank and the "
           "description,\n\rin the form   W WOODS   or   WC coniferous";
  }
  // The entry must come back whole from the file, whose lines are read as
  // 21 characters: 17 for the description after a one-letter code, 16 after
  // a two-letter one (which the table holds with two blanks in front).
  const std::string entry = one_letter ? text : "  " + text;
  // For a one-letter code the line is two characters longer than the entry. For a two-letter code
  // the entry is one longer than the line. Either way, 19 trimmed characters is the most that
  // fits.
  if (entry.size() <= kAttributeEntryLength &&
      AttributeEntryToLine(entry).size() <= kAttributeEntryLength)
    return {};
  const size_t code_length = one_letter ? 1 : 2;
  const size_t room = one_letter ? 17 : 16;
  // Example: 'W', a blank and an 18-character description make 20 characters. This is refused with
  // "at most 17 characters; this one has 18".
  return "The description after a " + std::string(one_letter ? "one" : "two") +
         "-character code may have at most " + std::to_string(room) + " characters; this one has " +
         std::to_string(text.size() - code_length - 1) + ".";
}

bool LoadAttributes(const std::filesystem::path& data_dir, AttributeTableType& table) {
  // The table is cleared and marked unloaded first, so a file that cannot be read leaves an empty
  // table with loaded false.
  table.entries.clear();
  table.loaded = false;
  std::vector<std::string> lines;
  if (!LoadTextFileLines(data_dir, file_names::kAttributes, lines)) return false;
  for (const std::string& line : lines) {
    // Lines past the hundredth are ignored.
    if (table.entries.size() == kAttributeTableSize) break;
    table.entries.push_back(AttributeLineToEntry(line));
  }
  table.loaded = true;
  return true;
}

bool SaveAttributes(UiServices& ui, const std::filesystem::path& data_dir,
                    const AttributeTableType& table) {
  std::vector<std::string> lines;
  // The whole file is rewritten from the table, and the outcome is shown to the user whether it
  // succeeds or fails.
  for (const std::string& entry : table.entries) lines.push_back(AttributeEntryToLine(entry));
  std::string error;
  if (!SaveEntryLines(data_dir, file_names::kAttributes, lines, &error)) {
    ui.ShowMess("Failed writing Attribute file\n\r" + error);
    return false;
  }
  ui.ShowMess("Attribute file updated");
  return true;
}

std::string AttributeTableEditor::Refusal(const std::string& typed, int editing) const {
  if (std::string refusal = NewAttributeRefusal(typed); !refusal.empty()) return refusal;
  // One code, one meaning: a second entry with the code would be picked and
  // matched as the first, and the file would hold the code twice.
  const std::string code = AttributeEntryCode(NewAttributeEntry(typed));
  for (size_t k = 0; k < table_.entries.size(); ++k) {
    // The entry being edited is skipped, so an edit may keep its own code. Codes are compared in
    // the '/W' or '/WC' form, so 'W' and 'WC' count as different codes.
    if (static_cast<int>(k) == editing) continue;
    if (AttributeEntryCode(table_.entries[k]) == code)
      return "The code " + code +
             " is already in the table: " + TrimLeadingBlanks(table_.entries[k]);
  }
  return {};
}

bool AttributeTableEditor::CanAdd() {
  // Adding stops once the table holds 99 entries, even though loading accepts 100.
  if (table_.entries.size() < kAttributeTableSize - 1) return true;
  ui_.ShowMess("Attribute array full at 99");
  return false;
}

int AttributeTableEditor::Add(int selected, bool accepted, const std::string& entered) {
  // One line of the file, whoever hands the text over.
  const std::string typed = OneLineCp1252(entered);
  if (!accepted || TrimBlanks(typed).empty()) {
    ui_.ShowMess("Attribute Add canceled");
    return -1;
  }
  if (!CanAdd()) return -1;
  if (std::string refusal = Refusal(typed, -1); !refusal.empty()) {
    ui_.ShowMess(refusal);
    return -1;
  }
  const size_t count = table_.entries.size();
  // Example: with 5 entries, selected 2 inserts at 3, just after it. Selected -1, or 5 and above,
  // appends at 5.
  const size_t at = selected < 0 || static_cast<size_t>(selected) >= count
                        ? count
                        : static_cast<size_t>(selected) + 1;
  table_.entries.insert(table_.entries.begin() + static_cast<long>(at), NewAttributeEntry(typed));
  // An add makes the table count as loaded even after LoadAttributes failed.
  table_.loaded = true;
  SaveAttributes(ui_, data_dir_, table_);
  return static_cast<int>(at);
}

bool AttributeTableEditor::CanEdit(int n) {
  if (n >= 0 && n < static_cast<int>(table_.entries.size())) return true;
  ui_.ShowMess("Nothing here to edit");
  return false;
}

std::string AttributeTableEditor::EditText(int n) const {
  // Leading blanks are removed so a two-letter entry shows as it was typed, 'WC coniferous'.
  return TrimLeadingBlanks(table_.entries[static_cast<size_t>(n)]).substr(0, 20);
}

bool AttributeTableEditor::Edit(int n, bool accepted, const std::string& entered) {
  const std::string typed = OneLineCp1252(entered);
  if (!accepted || TrimBlanks(typed).empty()) {
    ui_.ShowMess("Edit canceled");
    return false;
  }
  if (!CanEdit(n)) return false;
  if (std::string refusal = Refusal(typed, n); !refusal.empty()) {
    ui_.ShowMess(refusal);
    return false;
  }
  // 'WC coniferous' edited to 'W woods' is a one-letter attribute now.
  table_.entries[static_cast<size_t>(n)] = NewAttributeEntry(typed);
  SaveAttributes(ui_, data_dir_, table_);
  return true;
}

bool AttributeTableEditor::Delete(int n) {
  if (table_.entries.empty()) {
    ui_.ShowMess("Attribute array empty");
    return false;
  }
  if (n < 0 || n >= static_cast<int>(table_.entries.size())) {
    ui_.ShowMess("Nothing here to delete");
    return false;
  }
  ui_.ConfirmNoDefault = true;
  if (!ui_.Confirm("OK to DELETE " + table_.entries[static_cast<size_t>(n)] + " ?")) return false;
  // The entry is erased by position only after the user confirms, and then the file is rewritten
  // without it.
  table_.entries.erase(table_.entries.begin() + n);
  SaveAttributes(ui_, data_dir_, table_);
  return true;
}

bool AttributePicks::Pick(UiServices& ui, const std::string& code) {
  if (count >= kMaxPickedAttributes) {
    ui.ShowMess("Attribute array full - max 6 Attributes");
    return false;
  }
  // The code is appended after the earlier ones, and the whole string is cut to 19 characters.
  codes = (codes + code).substr(0, kMaxCodesLength);
  ++count;
  return true;
}

bool AttributePicks::Manual(UiServices& ui, const std::string& typed) {
  // Example: with 4 codes picked, '/AB/CD/E' counts 3 and is refused, leaving codes and count
  // unchanged.
  int slashes = static_cast<int>(std::count(typed.begin(), typed.end(), '/'));
  if (count + slashes > kMaxPickedAttributes) {
    ui.ShowMess("Exceeded Attribute limit of 6");
    return false;
  }
  count += slashes;
  codes = (codes + typed).substr(0, kMaxCodesLength);
  return true;
}

bool AttributePicks::FromList(UiServices& ui, const std::string& list_codes, int list_count) {
  // An empty hand-back changes nothing and shows no message. Otherwise the list's codes and count
  // replace the picks rather than adding to them.
  if (list_codes.empty()) return false;
  if (list_count > kMaxPickedAttributes) {
    // Refused: the picks stay as they were, count included.
    ui.ShowMess("Attribute array full - max 6 Attributes");
    return false;
  }
  count = list_count;
  codes = list_codes.substr(0, kMaxCodesLength);
  return true;
}

bool PickListAttribute(UiServices& ui, std::string& codes, int& count, const std::string& line) {
  if (count >= kMaxPickedAttributes) {
    ui.ShowMess("6 Attributes (the maximum) already selected.");
    return false;
  }
  // The limit of six is the same as for table picks, but here the string may reach 20 characters.
  codes = (codes + AttributeListCode(line)).substr(0, kMaxListCodesLength);
  ++count;
  return true;
}

}  // namespace quillo
