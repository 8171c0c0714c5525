#pragma once
// The program's one-line text entry: a place name, state abbreviations, a
// long-list attribute, a search text, a band code or a new data set's folder
// name. The mode number sets the caption, the prompt, the length limit and
// the check the text must pass; the window (TNameForm) only shows them.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "core/text/typed_text.h"

namespace quillo {

enum NameEntryMode : uint8_t {
  kPlaceNameEntry = 0,
  kAddStatesEntry = 1,
  kDeleteStatesEntry = 2,
  kAttributeEntry = 4,
  kFindBirdEntry = 9,
  kBandCodeEntry = 10,
  kDataSetNameEntry = 11,
};

// What the window shows for a mode. Texts are Windows-1252; a line break in
// the prompt is LF followed by CR.
struct NameEntrySetup {
  std::string caption;
  std::string prompt;
  int max_length = 30;
  bool prompt_left_aligned = false;
  bool tilde_button = true;  // the button that appends a lower-case n with tilde
  int help_context = 0;
  bool clear_initial_text = false;
  // What the edit does with a letter the files cannot hold as it is typed:
  // a place name takes the nearest letter; the abbreviations, codes, folder
  // names and searches, which must match what exists, refuse it.
  LetterRule letters = LetterRule::kRefused;
  TextUse use = TextUse::kStored;
  // The only characters the edit takes as they are typed (a folder name's),
  // empty for any, and what its notice calls the text.
  QString allowed;
  QString allowed_in;
};

NameEntrySetup NameEntrySetupFor(uint8_t mode);

// The outcome of OK: the text passes, or the message to show (the window
// stays open, the edit keeps the text for the user to mend).
struct NameEntryCheck {
  bool passed = false;
  std::string message;  // Windows-1252
  // A refusal that names letters Windows-1252 lacks, which a shared message
  // cannot carry: the window shows it under the edit instead of `message`.
  QString notice;
  std::string text;  // the accepted text in Windows-1252
};

// Checks the edit's text for `mode`. A character that Windows-1252 cannot
// store is refused in every mode, since the answer is kept in those bytes;
// each refused character is named, the invisible ones in words ("a blank",
// "a tab"). A place name of blanks only is refused.
NameEntryCheck CheckNameEntry(uint8_t mode, const QString& text);

// Why a place name of blanks only is not taken.
std::string BlankPlaceNameMessage();

// What Cancel leaves: "*" for a band code (so the caller can tell a cancel
// from an empty code), empty otherwise.
std::string CancelledNameEntry(uint8_t mode);

// The lower-case n with tilde the window's button appends, unless the text
// already holds `max_length` characters.
QString AppendLowNTilde(const QString& text, int max_length);

// A caller's own check of the text at OK, after the mode's: the message
// that refuses it, or empty when it passes.
using NameEntryRule = std::function<std::string(const std::string& text)>;

// Asks for a name; logic calls this, the program installs the window and
// tests a script.
class NameEntryService {
 public:
  virtual ~NameEntryService() = default;
  // The text entered (Windows-1252); empty when nothing was entered or the
  // user cancelled, "*" when a band code was cancelled.
  virtual std::string GetNameEntry(const std::string& initial_text, uint8_t mode) = 0;
  // As GetNameEntry, and a text that `rule` refuses is refused at OK with
  // its message while the window stays open for another. A service without
  // a window hands the text back unchecked: callers check it again.
  virtual std::string GetCheckedNameEntry(const std::string& initial_text, uint8_t mode,
                                          const NameEntryRule& rule) {
    (void)rule;
    return GetNameEntry(initial_text, mode);
  }
};

}  // namespace quillo
