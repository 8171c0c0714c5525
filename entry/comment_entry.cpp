/*
 * Works out what the comment entry does to its comment and quantity, apart from the window that
 * shows it. Free functions compute each change as a QuantityCheck or CommentInsert, which holds
 * the new text and any message. The CommentEntry methods then apply these to their own fields and
 * show the message. The model shares CommentEntryState with the rest of sighting entry: Ditto
 * reads its last comment, insertions follow its AttrAtEnd, and Settle writes the comment back.
 * OKButtonClick must run before Settle for anything to reach the caller.
 */
#include "entry/comment_entry.h"

#include "core/app_state.h"
#include "core/io/file_names.h"
#include "core/rules/attributes.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "entry/long_list.h"
#include "entry/ssdata_file.h"

namespace quillo {

namespace {

// Attribute codes put into a comment are cut to this many characters, always between two codes.
constexpr size_t kMaxInsertedCodes = 18;

// Cuts picked codes to at most `limit` characters, between two codes.
std::string CutCodes(const std::string& codes, size_t limit) {
  if (codes.size() <= limit) return codes;
  size_t cut = limit;
  while (cut > 0 && codes[cut] != '/') --cut;
  return codes.substr(0, cut);
}

// `text` cut to 80 characters, but never inside an attribute code: a code
// that would lose a letter goes whole ('/AB' cut to '/A' is another code).
std::string CutKeepingCodes(const std::string& text) {
  if (text.size() <= kCommentLength) return text;
  size_t cut = kCommentLength;
  // Only a slash at index 78 or 79 can start a code that a cut at 80 would split. The first such
  // slash followed by a code character decides where to cut.
  for (size_t slash = kCommentLength - 2; slash < kCommentLength; ++slash) {
    if (text[slash] != '/' || !IsCodeCharacter(text[slash + 1])) continue;
    size_t end = slash + 2;  // past the code's first letter
    if (end < text.size() && IsCodeCharacter(text[end])) ++end;
    // Example: '/AB' with its slash at 78 ends at 81, so the text is cut at 78. '/A ' at the same
    // place ends at 80, and the cut stays at 80.
    if (end > kCommentLength) cut = slash;
    break;
  }
  // Blanks left in front of a removed code are dropped as well.
  return TrimTrailingBlanks(text.substr(0, cut));
}

std::string QuantityRangeText(long value) {
  return "Entry " + WithThousands(value);
}

}  // namespace

QuantityCheck CheckQuantityText(const std::string& text, int32_t last) {
  QuantityCheck check;
  // An empty box gives quantity 0 with no message; Settle later turns this into 1.
  if (text.empty()) return check;
  int32_t value = 0;
  if (!ParseWholeNumber(text, value)) {
    // Text that is not a whole number keeps the previous quantity and puts it back in the box. The
    // box is emptied instead when the previous quantity was blank.
    check.quantity = last;
    check.message = "The quantity must be a whole number from 1 to 65,534; \"" + text +
                    "\" is not one -- the quantity stays " +
                    (last > 0 ? WithThousands(last) : std::string("blank"));
    check.replace_box = true;
    check.box_text = last > 0 ? std::to_string(last) : std::string();
    return check;
  }
  // Numbers out of range are clamped to 65,534 or 1, and the box is rewritten to the clamped
  // value.
  if (value > kMaxQuantity) {
    check.quantity = kMaxQuantity;
    check.message = QuantityRangeText(value) +
                    " exceeded maximum allowed quantity of 65,534 -- changing to 65,534";
    check.replace_box = true;
    check.box_text = "65534";
  } else if (value < 1) {
    check.quantity = 1;
    check.message = QuantityRangeText(value) + " must be 1 or greater -- changing to 1";
    check.replace_box = true;
    check.box_text = "1";
  } else {
    check.quantity = value;
  }
  return check;
}

CommentInsert InsertAttributeCodes(const std::string& comment, const std::string& codes,
                                   bool at_end) {
  CommentInsert result{comment, std::string(), false};
  const std::string picked = CutCodes(codes, kMaxInsertedCodes);
  if (picked.empty()) return result;
  if (at_end) {
    // The codes would be what is cut: none goes in.
    if (comment.size() + picked.size() > kCommentLength) {
      result.message = "Attributes + Comment too long";
      return result;
    }
    result.text = comment + picked;
  } else {
    const std::string base = comment.substr(0, kCommentLength);
    // In front, the comment itself may be cut: the codes and a blank go before it, and the whole
    // is cut to 80 without splitting a code at the end. Example: '/AB/CD', a blank and an
    // 80-character comment make 87 characters, which are cut to 80 with "Comment truncated".
    if (base.size() + picked.size() + 1 > kCommentLength) result.message = "Comment truncated";
    result.text = CutKeepingCodes(picked + " " + base);
  }
  result.inserted = true;
  return result;
}

CommentInsert InsertKeyWordText(const std::string& comment, const std::string& key_word,
                                bool at_end) {
  CommentInsert result{comment, std::string(), false};
  if (key_word.empty()) return result;
  std::string text = comment;
  if (at_end) {
    // At the end, a blank always goes before the key word, even when the comment is empty.
    text = text + " " + key_word;
  } else if (text.empty()) {
    text = key_word;
  } else {
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
      text = key_word + " " + text;
    } else {
      // Just past the last code (counted from 1): one letter when a blank
      // follows it, else two; the text is padded up to that point.
      size_t point = slash + 2 < text.size() && text[slash + 2] == ' ' ? slash + 3 : slash + 4;
      if (text.size() < point) text.append(point - text.size(), ' ');
      if (point == text.size()) {
        text += " " + key_word;
      } else if (text[point - 1] == ' ') {
        // Example: in '/W woods', index 2 is a blank, so point is 3 and ' KW' goes in before that
        // blank, giving '/W KW woods'. In '/WC woods', point is 4, giving '/WC KW woods'.
        text.insert(point - 1, " " + key_word);
      } else {
        text.insert(point - 1, " " + key_word + " ");
      }
    }
  }
  // Unlike attribute codes in front, a key word that would go past 80 is refused whole, and the
  // comment stays as it was.
  if (text.size() > kCommentLength) {
    result.message = "Key Word + Comment too long";
    return result;
  }
  result.text = text;
  result.inserted = true;
  return result;
}

CommentInsert AppendSubspeciesText(const std::string& comment, const std::string& subspecies) {
  CommentInsert result{comment, std::string(), true};
  // A subspecies is always taken and cut to 80 if needed. The message appears when comment, blank
  // and name together go past 80.
  if (comment.size() + subspecies.size() + 1 > kCommentLength) {
    result.message = "Comment too long - truncated";
  }
  result.text = comment.empty() ? subspecies : comment + " " + subspecies;
  result.text = result.text.substr(0, kCommentLength);
  return result;
}

SubspeciesAsker SubspeciesFromDataSet(AppState& state, UiServices& ui, SubspeciesPicker& picker) {
  // The references are captured rather than copied, so each call sees the state as it is at that
  // moment. PickSubspecies is set on every call, just before SelectSubspecies runs.
  return [&state, &ui, &picker](int16_t species) {
    state.PickSubspecies = true;
    return SelectSubspecies(state, ui, picker, species);
  };
}

std::vector<std::string> ReadSpecialCharacters(const std::filesystem::path& prog_dir) {
  std::vector<std::string> lines, characters;
  // The load result is not checked, so a missing file gives no lines and no characters. Empty
  // lines are skipped.
  LoadTextFileLines(prog_dir, file_names::kSpecialCharacters, lines);
  for (const std::string& line : lines) {
    if (!line.empty()) characters.push_back(line.substr(0, 1));
  }
  return characters;
}

CommentEntry::CommentEntry(CommentEntryState& state, const std::string& comment, size_t capacity,
                           uint16_t caller_quantity)
    : state_(state) {
  // The comment is cut to the caller's capacity first, then to 80.
  this->comment = TrimBlanks(comment).substr(0, capacity).substr(0, kCommentLength);
  quantity = caller_quantity == 0 ? 1 : caller_quantity;
  quantity_text = std::to_string(quantity);
}

void CommentEntry::QTYEditChange(UiServices& ui, const std::string& text) {
  QuantityCheck check = CheckQuantityText(text, quantity);
  quantity = check.quantity;
  quantity_text = check.replace_box ? check.box_text : text;
  if (!check.message.empty()) ui.ShowInfo(check.message);
}

void CommentEntry::SpinButton1Click(UiServices& ui, bool up) {
  int32_t value = quantity;
  if (!up && value > 1) --value;
  // Up from 65,534 gives 65,535, which CheckQuantityText turns back into 65,534 with its message.
  // Down stops at 1. From a blank box (0), down sends "0", which becomes 1.
  if (up && value != kMaxQuantity + 1) ++value;
  QTYEditChange(ui, std::to_string(value));
}

void CommentEntry::AttributeButtonClick(UiServices& ui, const std::string& picked) {
  const std::string codes = CutCodes(picked, kMaxInsertedCodes);
  // The panel gets the cut codes whether or not the comment takes them.
  attribute_panel += codes;
  CommentInsert insert = InsertAttributeCodes(comment, codes, state_.AttrAtEnd);
  comment = insert.text;
  if (!insert.message.empty()) ui.ShowMess(insert.message);
}

void CommentEntry::KeyWordButtonClick(UiServices& ui, const std::string& key_word) {
  CommentInsert insert = InsertKeyWordText(comment, key_word, state_.AttrAtEnd);
  if (!insert.message.empty()) ui.ShowMess(insert.message);
  if (!insert.inserted) return;
  comment = insert.text;
  // The panel records only the key words that actually went in, separated by blanks.
  key_word_panel = key_word_panel.empty() ? key_word : key_word_panel + " " + key_word;
}

void CommentEntry::SSBtnClick(UiServices& ui, const std::string& subspecies) {
  // The subspecies list left by Escape or Cancel adds nothing, not even the
  // blank before a name.
  if (subspecies.empty()) return;
  CommentInsert insert = AppendSubspeciesText(comment, subspecies);
  if (!insert.message.empty()) ui.ShowMess(insert.message);
  comment = insert.text;
}

void CommentEntry::CharBoxSelect(const std::string& character) {
  if (comment.size() < kCommentLength) comment = (comment + character).substr(0, kCommentLength);
}

void CommentEntry::OKButtonClick() {
  comment = TrimBlanks(comment);
  // cancelled_ starts true, so if the window closes any way other than OK, Settle changes nothing.
  cancelled_ = false;
}

bool CommentEntry::QuantityFocus(bool qty_focus_option) {
  // The quantity gets the focus on the caller's request, or when insertions go to the end and the
  // option is on. The request is cleared either way.
  bool focus = state_.QtyFocusRequest || (state_.AttrAtEnd && qty_focus_option);
  state_.QtyFocusRequest = false;
  return focus;
}

bool CommentEntry::Settle(UiServices& ui, std::string& caller_comment, size_t capacity,
                          uint16_t& caller_quantity) {
  if (cancelled_) return false;
  // A blank or zero box reaches this point as 0 and is stored as 1.
  if (quantity <= 0) {
    quantity = 1;
    ui.ShowInfo("Quantity entered as blank or 0 -- changing to 1");
  }
  caller_quantity = static_cast<uint16_t>(quantity);
  // The comment is cut to the caller's capacity, trimmed, and kept for Ditto.
  caller_comment = TrimBlanks(comment.substr(0, capacity)).substr(0, kCommentLength);
  state_.CommentText = caller_comment;
  return true;
}

}  // namespace quillo
