#pragma once
// Key words: the user's own words written into sighting comments so that
// listings can pick those sightings again. A data set keeps up to 100 in
// "KEYWORD.QLO" (one a line, as held, sorted by character code) and any
// number in the long list "KEYLIST.QLO" (sorted alphabetically).
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

constexpr size_t kKeyWordTableSize = 100;
constexpr size_t kKeyWordEntryLength = 21;  // what a file line is read as
constexpr int kKeyWordEditLimit = 18;       // what the dialogs let the user type
constexpr int kLongKeyWordLimit = 40;

struct KeyWordTableType {
  std::vector<std::string> entries;  // KeyWordTable, at most 100
  bool loaded = false;               // KeyWordsLoaded
};

// Reads the table of the data set; false (table empty, not loaded) when the
// file is missing or unreadable.
bool LoadKeyWords(const std::filesystem::path& data_dir, KeyWordTableType& table);
// Rewrites "KEYWORD.QLO" from the table and says how it went.
bool SaveKeyWords(UiServices& ui, const std::filesystem::path& data_dir,
                  const KeyWordTableType& table);
// Plain character-code order of the whole words (capitals first, a word
// before a longer word it begins).
void SortKeyWords(KeyWordTableType& table);

// Why a typed key word is too long for `limit` characters, counting what was
// typed (blanks at either end aside); empty when it fits.
std::string KeyWordLengthRefusal(const std::string& typed, int limit);

// The changes the key-word dialog makes to the table; each one rewrites the
// file. Positions are 0-based; results are the position to select, or -1.
class KeyWordTableEditor {
 public:
  KeyWordTableEditor(UiServices& ui, std::filesystem::path data_dir, KeyWordTableType& table)
      : ui_(ui), data_dir_(std::move(data_dir)), table_(table) {}

  // Why `entered` cannot be kept as entry `editing` (-1 for a new one): too
  // long, or a key word the table holds already (letter case aside, as
  // listings match key words). Empty when it can.
  std::string Refusal(const std::string& entered, int editing) const;
  // False, with the message, when the table is full.
  bool CanAdd();
  // `entered` is what the key-word entry handed back (empty when cancelled).
  int Add(const std::string& entered);
  // False, with the message, when `n` is an empty cell.
  bool CanEdit(int n);
  int Edit(int n, const std::string& entered);
  // Asks first; true when the entry was deleted.
  bool Delete(int n);

 private:
  int Store(const std::string& word);

  UiServices& ui_;
  std::filesystem::path data_dir_;
  KeyWordTableType& table_;
};

// Asks for one key word; the program installs the window, tests a script.
class KeyWordPicker {
 public:
  virtual ~KeyWordPicker() = default;
  // The key word chosen, or empty when the user cancelled (PickKeyWord).
  virtual std::string PickKeyWord() = 0;
};

}  // namespace quillo
