#pragma once
// The rules of the comment entry: the quantity (1 to 65,534) and a comment of
// at most 80 characters, with Ditto, attribute codes, key words, a subspecies
// and special characters put into it. TCommentForm shows this model.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

struct AppState;
class SubspeciesPicker;
class UiServices;

constexpr size_t kCommentLength = 80;
constexpr int32_t kMaxQuantity = 65534;

// What the comment entry shares with the rest of sighting entry.
struct CommentEntryState {
  std::string CommentText;       // the last comment accepted: Ditto repeats it
  bool AttrAtEnd = false;        // insertions go to the end of a fixed comment
  bool QtyFocusRequest = false;  // the caller opened the entry for the quantity
  int16_t NoteSpecies = 0;       // the species whose subspecies are offered
};

// The outcome of one change of the quantity box.
struct QuantityCheck {
  int32_t quantity = 0;      // the working quantity from now on (0: blank)
  std::string message;       // for ShowInfo; empty when none
  bool replace_box = false;  // the box is to show `box_text` instead
  std::string box_text;
};
// `last` is the working quantity before the change, kept when the text is
// not a whole number.
QuantityCheck CheckQuantityText(const std::string& text, int32_t last);

// The outcome of putting something into the comment.
struct CommentInsert {
  std::string text;     // the comment afterwards
  std::string message;  // for ShowMess; empty when none
  bool inserted = false;
};
// Attribute codes ('/AB/C'): in front of the comment, or at its end with
// `at_end`. The result never exceeds 80 characters and no code is cut.
CommentInsert InsertAttributeCodes(const std::string& comment, const std::string& codes,
                                   bool at_end);
// A key word after the last attribute code (or in front, or at the end with
// `at_end`); refused when the result would exceed 80 characters.
CommentInsert InsertKeyWordText(const std::string& comment, const std::string& key_word,
                                bool at_end);
// A subspecies name after the comment, cut to 80 with a message.
CommentInsert AppendSubspeciesText(const std::string& comment, const std::string& subspecies);

// The first character of each line of "CharFile.QLO" in the program folder;
// empty when the file is missing.
std::vector<std::string> ReadSpecialCharacters(const std::filesystem::path& prog_dir);

// Picks a subspecies of a species for the comment; empty when cancelled.
// The program wires it to SelectSubspecies with the selection window.
using SubspeciesAsker = std::function<std::string(int16_t species)>;
// The data set's subspecies through `picker`, with its Select button reading
// OK as it does for the comment; the references must outlive the result.
SubspeciesAsker SubspeciesFromDataSet(AppState& state, UiServices& ui, SubspeciesPicker& picker);

class CommentEntry {
 public:
  // The comment is shown trimmed and cut to 80; a quantity of 0 shows as 1.
  CommentEntry(CommentEntryState& state, const std::string& comment, size_t capacity,
               uint16_t quantity);

  std::string comment;  // the edit's text; the window keeps it in step
  int32_t quantity = 1;
  std::string quantity_text;
  std::string attribute_panel, key_word_panel;

  // The quantity box changed (typed, or written by a spin).
  void QTYEditChange(UiServices& ui, const std::string& text);
  void SpinButton1Click(UiServices& ui, bool up);
  void DittoBtnClick() { comment = state_.CommentText.substr(0, kCommentLength); }
  void AttributeButtonClick(UiServices& ui, const std::string& picked);
  void KeyWordButtonClick(UiServices& ui, const std::string& key_word);
  void SSBtnClick(UiServices& ui, const std::string& subspecies);
  void CharBoxSelect(const std::string& character);
  void OKButtonClick();

  // Whether the quantity box gets the focus rather than the comment; a
  // request by the caller counts once.
  bool QuantityFocus(bool qty_focus_option);

  // After the window closed: on OK the caller's comment and quantity get
  // the new values and Ditto remembers the comment; after Cancel nothing
  // changes. Returns whether OK was pressed.
  bool Settle(UiServices& ui, std::string& caller_comment, size_t capacity,
              uint16_t& caller_quantity);

 private:
  CommentEntryState& state_;
  bool cancelled_ = true;
};

}  // namespace quillo
