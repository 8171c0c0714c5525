#pragma once
// Searching the main species list: Find (English or Latin text), Next, Band
// (a four-letter band code turned into a name), Jump (a family from the jump
// table) and Ctrl+letter groups. Every find ends with the found row at the
// top of the list and the first cell selected; a Find or Next that stops on
// the heading of a family of one matching species selects that species.
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/banders_codes.h"
#include "core/ui/ui_services.h"
#include "entry/name_entry.h"
#include "mainwin/bird_list_view.h"

namespace quillo {

// The "Species Selection" dialog for a code several species share.
class SpeciesPicker {
 public:
  static constexpr int kCancelled = -1;
  static constexpr int kClosed = -2;
  virtual ~SpeciesPicker() = default;
  // The index of the chosen name, kCancelled or kClosed. `note`, when not
  // empty, says why several birds share the code (a bird split since).
  virtual int PickSpecies(const std::vector<std::string>& names, const std::string& note) = 0;
};

// `text` (Windows-1252) as Find compares it: upper case, with the look-alike
// quotes, blanks and dashes that a name copied from a web page or a mail
// carries (’ ‘ “ ” „, a non-breaking blank, – —) as the plain ones the lists
// write. Each byte stays one byte.
std::string FoldForFind(std::string text);

// True when `node` matches the search text (plain: English name; "/ x":
// epithet; "/g s": genus and epithet; "/g": genus), without regard to case
// or to the look-alikes FoldForFind takes as plain.
// `whole_name`: the English name must be the text itself (a band search).
bool NodeMatches(const SpeciesNode& node, const std::string& text, bool whole_name);

// The fixed search text of Ctrl+letter; empty for letters without one.
std::string LetterJumpText(char letter);

class SpeciesSearch {
 public:
  SpeciesSearch(AppState& state, UiServices& ui, SpeciesListView& view, NameEntryService& names,
                SpeciesPicker& picker)
      : state_(state), ui_(ui), view_(view), names_(names), picker_(picker) {}

  // Search state, kept between commands.
  std::string FindText;
  SpeciesNode* FindNode = nullptr;
  bool FindActive = false;
  bool BandSearch = false;
  bool NextBusy = false;
  bool SearchBusy = false;
  int SpeciesPickMode = 0;  // 0 the North American band codes, 1 the world codes

  // Installed by the window: focus the list (and move the pointer onto it).
  std::function<void()> FocusList;

  // From `node` on; true with `node` on the match, else false with it null.
  bool SearchSpecies(SpeciesNode*& node, const std::string& text);
  void Find();  // the Find button, F9 and "."
  void Band();  // the Band button and "/"
  void Next();  // the Next button, F3, F10 and ","
  void FindSpecies(const std::string& text);
  void Jump(const std::string& text);  // a text from the jump table
  void LetterJump(char letter);        // Ctrl+A .. Ctrl+Z

  void SelectBandCodeSet(bool force);
  bool BandCodeToName(std::string& buffer);
  bool PickSpeciesByBandCode(const std::string& code, std::string& output);
  void ShowBandCodeOfSelected();  // the "\" key
  // The Species Selection of the last band search offered a split bird's
  // daughters, and said so.
  bool PickedFromSplit = false;

 private:
  void Focus() {
    if (FocusList) FocusList();
  }
  const std::vector<BandCodeNodeType>& ChosenCodeList() const;
  // The names sharing `code` as the choice shows them: as the species list
  // writes them, the banders' species for the code first.
  void OrderSharedCodeNames(const std::string& code, std::vector<std::string>& names) const;
  // FindNode at the top of the list, selected.
  void ShowFound();
  // Why the code `typed` (four letters) finds no bird, and what to do: its
  // bird is not on the North American list, or the banders' bird was split,
  // lumped or renamed, or no list holds the code.
  std::string NoBirdOfCodeText(const std::string& typed) const;
  // After a band search found `found`: where the banders' bird of `code` was
  // lumped into it, or split and it is the one daughter on the list, says so.
  void TellWhatTheBirdBecame(const std::string& code, const std::string& found);

  AppState& state_;
  UiServices& ui_;
  SpeciesListView& view_;
  NameEntryService& names_;
  SpeciesPicker& picker_;
  // The program folder's banders' codes, as the band search in progress read them.
  std::vector<BandersCode> banders_;
};

}  // namespace quillo
