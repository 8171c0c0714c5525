/*
 * Loads, saves, sorts and edits the table of up to 100 key words kept one to a line in a text file
 * of the data folder. KeyWordTableEditor changes a table owned by its caller. Add and Edit screen
 * the typed text through Refusal (length first, then a duplicate test that ignores letter case),
 * change the table, and then call Store. Store sorts the table, rewrites the file and returns the
 * word's new position for the dialog to select. Delete asks first and rewrites the file without
 * sorting.
 */
#include "entry/key_words.h"

#include <algorithm>

#include "core/io/file_names.h"
#include "core/io/text_lines.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/text/typed_text.h"
#include "core/ui/ui_services.h"
#include "entry/long_list.h"

namespace quillo {

bool LoadKeyWords(const std::filesystem::path& data_dir, KeyWordTableType& table) {
  table.entries.clear();
  // The table is emptied and marked not loaded first, so a failed load leaves nothing from before.
  table.loaded = false;
  std::vector<std::string> lines;
  if (!LoadTextFileLines(data_dir, file_names::kKeyWords, lines)) return false;
  for (const std::string& line : lines) {
    // Lines past the 100th are ignored, and each line kept is cut to 21 characters.
    if (table.entries.size() == kKeyWordTableSize) break;
    table.entries.push_back(line.substr(0, kKeyWordEntryLength));
  }
  table.loaded = true;
  return true;
}

bool SaveKeyWords(UiServices& ui, const std::filesystem::path& data_dir,
                  const KeyWordTableType& table) {
  std::string error;
  // The reason SaveEntryLines gives is appended to the message.
  if (!SaveEntryLines(data_dir, file_names::kKeyWords, table.entries, &error)) {
    ui.ShowMess("Failed writing Keyword file\n\r" + error);
    return false;
  }
  ui.ShowMess("Keyword file updated");
  return true;
}

void SortKeyWords(KeyWordTableType& table) {
  // Whole words: two words that differ only after 18 characters keep their order right.
  std::stable_sort(table.entries.begin(), table.entries.end());
}

std::string KeyWordLengthRefusal(const std::string& typed, int limit) {
  // Length is counted after trimming: "  owl  " counts 3, and with the limit 18 a 19-character
  // word is refused.
  const size_t length = TrimBlanks(typed).size();
  if (length <= static_cast<size_t>(limit)) return {};
  return "A Key Word may have at most " + std::to_string(limit) + " characters; this one has " +
         std::to_string(length) + ".";
}

std::string KeyWordTableEditor::Refusal(const std::string& entered, int editing) const {
  if (std::string refusal = KeyWordLengthRefusal(entered, kKeyWordEditLimit); !refusal.empty())
    return refusal;
  // Both sides are upper-cased, so "owl" matches a stored "Owl". The entry being edited is
  // skipped, so it can be kept as it is or recased.
  const std::string word = UpperCp1252(TrimBlanks(entered));
  for (size_t k = 0; k < table_.entries.size(); ++k) {
    if (static_cast<int>(k) != editing && UpperCp1252(table_.entries[k]) == word)
      return "The table already holds the Key Word " + table_.entries[k] + ".";
  }
  return {};
}

bool KeyWordTableEditor::CanAdd() {
  if (table_.entries.size() < kKeyWordTableSize) return true;
  ui_.ShowMess("Key Word array full at 100");
  return false;
}

int KeyWordTableEditor::Store(const std::string& word) {
  // The file is rewritten even when saving fails to report back here; the result is the word's
  // position after sorting, or -1 when it is not found.
  SortKeyWords(table_);
  SaveKeyWords(ui_, data_dir_, table_);
  auto at = std::find(table_.entries.begin(), table_.entries.end(), word);
  return at == table_.entries.end() ? -1 : static_cast<int>(at - table_.entries.begin());
}

int KeyWordTableEditor::Add(const std::string& typed) {
  // One line of the file, whoever hands the text over.
  const std::string entered = OneLineCp1252(typed);
  std::string word = TrimBlanks(entered).substr(0, 20);
  // Text that is empty after trimming counts as a cancel; this is checked before the table-full
  // test, so a cancel on a full table says only that.
  if (word.empty()) {
    ui_.ShowMess("Key Word Add canceled");
    return -1;
  }
  if (!CanAdd()) return -1;
  if (std::string refusal = Refusal(entered, -1); !refusal.empty()) {
    ui_.ShowMess(refusal);
    return -1;
  }
  table_.entries.push_back(word);
  // A table started from nothing counts as loaded once a word is added.
  table_.loaded = true;
  return Store(word);
}

bool KeyWordTableEditor::CanEdit(int n) {
  if (n >= 0 && n < static_cast<int>(table_.entries.size())) return true;
  ui_.ShowMess("Nothing here to edit");
  return false;
}

int KeyWordTableEditor::Edit(int n, const std::string& typed) {
  const std::string entered = OneLineCp1252(typed);
  std::string word = TrimBlanks(entered).substr(0, kKeyWordEntryLength);
  // An empty entry is a cancel and is checked before the position, so a cancel never reports an
  // empty cell.
  if (word.empty()) {
    ui_.ShowMess("Edit canceled");
    return -1;
  }
  if (!CanEdit(n)) return -1;
  if (std::string refusal = Refusal(entered, n); !refusal.empty()) {
    ui_.ShowMess(refusal);
    return -1;
  }
  table_.entries[static_cast<size_t>(n)] = word;
  return Store(word);
}

bool KeyWordTableEditor::Delete(int n) {
  if (table_.entries.empty()) {
    ui_.ShowMess("Key Word array empty");
    return false;
  }
  if (n < 0 || n >= static_cast<int>(table_.entries.size())) {
    ui_.ShowMess("Nothing here to delete");
    return false;
  }
  // entry refers into the vector and is used only before the erase.
  const std::string& entry = table_.entries[static_cast<size_t>(n)];
  ui_.ConfirmNoDefault = true;
  if (!ui_.Confirm("OK to DELETE " + entry + " ?")) return false;
  table_.entries.erase(table_.entries.begin() + n);
  // Removing one entry keeps the others in order, so no sort is needed before saving.
  SaveKeyWords(ui_, data_dir_, table_);
  return true;
}

}  // namespace quillo
