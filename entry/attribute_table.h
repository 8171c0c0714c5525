#pragma once
// The attribute table of a data set: up to 100 short tags with a one- or
// two-character code each, kept in "ATTRIBUT.QLO", plus the long list
// "ATTRLIST.QLO"; and the codes a user picks from them (at most six).
//
// "ATTRIBUT.QLO": one attribute a line, read as at most 21 characters, the
// description always from column 5:
//   one-letter code   'W   woods'        held as 'W woods'
//   two-letter code   'W C coniferous'   held as '  WC coniferous'
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

constexpr size_t kAttributeTableSize = 100;
constexpr size_t kAttributeEntryLength = 21;
constexpr int kMaxPickedAttributes = 6;

struct AttributeTableType {
  std::vector<std::string> entries;  // AttrTable, at most 100
  bool loaded = false;               // AttributesLoaded
};

// One file line to the form held in memory, and back.
std::string AttributeLineToEntry(const std::string& line);
std::string AttributeEntryToLine(const std::string& entry);
// "/W" for 'W woods', "/WC" for '  WC coniferous'.
std::string AttributeEntryCode(const std::string& entry);
// The code of a long-list line: from its first "/" on, at most 3 characters.
std::string AttributeListCode(const std::string& line);
// A typed attribute ('W woods', 'WC coniferous') in the form held: two
// blanks in front when its second character is not a blank.
std::string NewAttributeEntry(const std::string& typed);
// Why a typed attribute cannot be kept: not in the form 'W woods' or
// 'WC coniferous', or too long for the file's 21-character lines. Empty when
// it can be kept as typed.
std::string NewAttributeRefusal(const std::string& typed);

bool LoadAttributes(const std::filesystem::path& data_dir, AttributeTableType& table);
bool SaveAttributes(UiServices& ui, const std::filesystem::path& data_dir,
                    const AttributeTableType& table);

// The changes the attribute dialog makes to the table; each rewrites the
// file. Positions are 0-based.
class AttributeTableEditor {
 public:
  AttributeTableEditor(UiServices& ui, std::filesystem::path data_dir, AttributeTableType& table)
      : ui_(ui), data_dir_(std::move(data_dir)), table_(table) {}

  // False, with the message, when no more may be added (99 from the dialog).
  bool CanAdd();
  // Adds after entry `selected` (at the end when that cell is empty);
  // `accepted` is false when the new-attribute entry was cancelled.
  // Returns the new entry's position, or -1.
  int Add(int selected, bool accepted, const std::string& typed);
  // Why a typed attribute cannot be kept as entry `editing` (-1 for a new
  // one): not in the form, too long, or its code is another entry's.
  // Empty when it can.
  std::string Refusal(const std::string& typed, int editing) const;
  // The text the edit starts from: the entry without its leading blanks.
  bool CanEdit(int n);
  std::string EditText(int n) const;
  // The new text's code form is worked out again, as for Add.
  bool Edit(int n, bool accepted, const std::string& typed);
  bool Delete(int n);

 private:
  UiServices& ui_;
  std::filesystem::path data_dir_;
  AttributeTableType& table_;
};

// The codes picked in one attribute dialog, such as '/W/WC'.
struct AttributePicks {
  std::string codes;
  int count = 0;

  // Appends the code of a table entry; refused with a message at six.
  bool Pick(UiServices& ui, const std::string& code);
  // Codes typed by hand ('/AB/CD'): each "/" counts as one code.
  bool Manual(UiServices& ui, const std::string& typed);
  // What the long list handed back; taken only when it holds at most six.
  bool FromList(UiServices& ui, const std::string& list_codes, int list_count);
};

// Picks codes from the long list: one a selected line.
bool PickListAttribute(UiServices& ui, std::string& codes, int& count, const std::string& line);

// Asks for attribute codes; the program installs the window, tests a script.
class AttributePicker {
 public:
  virtual ~AttributePicker() = default;
  // The codes picked ('/W/WC'), or empty when the user cancelled.
  virtual std::string PickAttributes() = 0;
};

// The one-line name entry as the attribute long list asks it for a new line
// ('My Attribute /MA'); wired by the program to the name entry dialog.
using NameAsker = std::function<std::string(const std::string& initial_text, uint8_t mode)>;
constexpr uint8_t kAttributeNameEntryMode = 4;

}  // namespace quillo
