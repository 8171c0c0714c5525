#include "mainwin/bird_search.h"

#include <algorithm>

#include "core/files/banders_codes.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/text/typed_text.h"
#include "mainwin/jump_table.h"

namespace quillo {
namespace {

bool Contains(const std::string& field, const std::string& folded_part) {
  return FoldForFind(field).find(folded_part) != std::string::npos;
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  return UpperCp1252(a) == UpperCp1252(b);
}

// "A", "A and B", "A, B and C".
std::string NamesInWords(const std::vector<std::string>& names) {
  std::string words;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) words += i + 1 == names.size() ? " and " : ", ";
    words += names[i];
  }
  return words;
}

// The English names of the species of `scientific` ("Genus epithet") in
// the World list, as it writes them.
std::vector<std::string> NamesOfSpecies(const AppState& state,
                                        const std::vector<std::string>& scientific) {
  std::vector<std::string> names;
  for (const std::string& wanted : scientific) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
      if (!node->record.IsFamily() && node->record.genus + " " + node->record.epithet == wanted) {
        names.push_back(node->record.english_name);
        break;
      }
    }
  }
  return names;
}

// The World list's spelling of a name the band-code files write in lower case.
std::string ListSpelling(const AppState& state, const std::string& name) {
  const std::string trimmed = TrimBlanks(name);
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (!node->record.IsFamily() && SameNameNoCase(node->record.english_name, trimmed))
      return node->record.english_name;
  }
  return trimmed;
}

std::string UpperCode(std::string code) {
  for (char& ch : code)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return code;
}

std::string ModeSuffix(const AppState& state) {
  if (state.ListMode == kNorthAmericaMode) return " (in N.A. mode)";
  if (state.ListMode == kChecklistMode) return " (in Checklist mode)";
  return {};
}

}  // namespace

std::string FoldForFind(std::string text) {
  for (char& ch : text) {
    switch (static_cast<unsigned char>(ch)) {
      case 0x91:  // ‘
      case 0x92:  // ’
      case 0xB4:  // ´, an apostrophe on many keyboards
        ch = '\'';
        break;
      case 0x84:  // „
      case 0x93:  // “
      case 0x94:  // ”
        ch = '"';
        break;
      case 0x96:  // –
      case 0x97:  // —
        ch = '-';
        break;
      case 0xA0:  // a non-breaking blank
        ch = ' ';
        break;
      default:
        ch = static_cast<char>(UpperCp1252(static_cast<unsigned char>(ch)));
    }
  }
  return text;
}

bool NodeMatches(const SpeciesNode& node, const std::string& text, bool whole_name) {
  const MasterRecType& record = node.record;
  const std::string upper = FoldForFind(text);
  bool match;
  if (upper.empty() || upper[0] != '/') {
    match = Contains(record.english_name, upper);
  } else if (upper.size() >= 2 && upper[1] == ' ') {
    // The Find window writes "/  ssssss": the epithet starts after any blanks.
    const size_t start = upper.find_first_not_of(' ', 1);
    match = Contains(record.epithet, start == std::string::npos ? "" : upper.substr(start));
  } else {
    // A blank after the genus part and before the last character splits it.
    const size_t blank = upper.find(' ', 2);
    if (blank != std::string::npos && blank + 1 < upper.size()) {
      match = Contains(record.genus, upper.substr(1, blank - 1)) &&
              Contains(record.epithet, upper.substr(blank + 1));
    } else {
      match = Contains(record.genus, upper.substr(1));
    }
  }
  if (match && whole_name) match = record.english_name.size() == text.size();
  return match;
}

std::string LetterJumpText(char letter) {
  switch (static_cast<char>(UpperCp1252(static_cast<unsigned char>(letter)))) {
    case 'A':
      return "auks";
    case 'B':
      return "troupials";
    case 'C':
      return "chickadees";
    case 'D':
      return "ducks";
    case 'F':
      return "tyrant fly";
    case 'G':
      return "gulls";
    case 'H':
      return "hawks";
    case 'I':
      return "siskins";
    case 'J':
      return "jays";
    case 'K':
      return "woodpecker";
    case 'L':
      return "/ hirundinidae";
    case 'N':
      return "/ troglodytidae";
    case 'O':
      return "owls";
    case 'P':
      return "pigeons";
    case 'R':
      return "sparrows";
    case 'S':
      return "plovers";
    case 'T':
      return "/pas turdi";
    case 'U':
      return "hummingbirds";
    case 'V':
      return "vireos";
    case 'W':
      return "new world warblers";
    default:
      return {};
  }
}

bool SpeciesSearch::SearchSpecies(SpeciesNode*& node, const std::string& text) {
  SearchBusy = true;
  while (node && !NodeMatches(*node, text, BandSearch)) {
    node = node->next;
    if (!BandSearch) continue;
    // A band code names a species; with the North American codes, one of
    // the North American list.
    while (node && (node->record.IsFamily() || (SpeciesPickMode == 0 && !node->record.aba_species)))
      node = node->next;
  }
  SearchBusy = false;
  return node != nullptr;
}

void SpeciesSearch::Find() {
  FindActive = false;
  // Leaving the window by Escape or Cancel keeps the last search for the
  // next Find.
  const std::string typed = names_.GetNameEntry(FindText, kFindBirdEntry).substr(0, 36);
  if (typed.empty()) return;
  FindText = typed;
  FindSpecies(FindText);
}

void SpeciesSearch::Band() {
  BandSearch = true;
  FindActive = false;
  FindSpecies(names_.GetNameEntry("", kBandCodeEntry));
  BandSearch = false;
}

void SpeciesSearch::FindSpecies(const std::string& text) {
  std::string code;  // of a band search that found a name
  SelectBandCodeSet(false);
  FindNode = state_.ListHead;
  // Blanks and quotes around a name are not part of it.
  FindText = ToCp1252(PastedName(FromCp1252(text))).substr(0, 36);
  if (!BandSearch && FindText.empty()) {
    Focus();
    return;
  }
  if (BandSearch) {
    // The banders' list tells what became of a bird split or lumped since;
    // read at each search, so a list renewed by a master update counts. A
    // file that cannot be read is told when the world codes are made from it.
    if (!LoadBandersCodes(state_.ProgDir, banders_, nullptr)) banders_.clear();
    if (FindText.size() != 4) {
      if (FindText != "*") {
        ui_.ShowMess("Invalid band code input: \"" + FindText +
                     "\". A band code is four letters, such as AMRO; type all four, or use "
                     "Find to look the bird up by its name.");
      }
      FindText.clear();
      Focus();
      return;
    }
    std::string buffer = FindText;
    if (!BandCodeToName(buffer)) {
      // The code as the user gave it, which the files hold in another case.
      if (buffer != "XXX") ui_.ShowMess(NoBirdOfCodeText(FindText));
      Focus();
      return;
    }
    code = AsciiLower(FindText);
    FindText = buffer;
  }
  if (SearchSpecies(FindNode, FindText)) {
    FindActive = true;
    ShowFound();
    if (!code.empty()) TellWhatTheBirdBecame(code, FindNode->record.english_name);
  } else {
    ui_.ShowMess("No match found for \"" + FindText + "\"" + ModeSuffix(state_));
    FindActive = false;
  }
  // Next does not continue a band search.
  if (BandSearch) FindActive = false;
  Focus();
}

void SpeciesSearch::Next() {
  if (!FindActive || SearchBusy) return;
  NextBusy = true;
  if (FindNode) FindNode = FindNode->next;
  if (SearchSpecies(FindNode, FindText)) {
    FindActive = true;
    ShowFound();
  } else {
    ui_.ShowMess("No further matches found for \"" + FindText + "\"");
    FindActive = false;
    FindNode = state_.ListHead;
    Focus();
  }
  NextBusy = false;
}

void SpeciesSearch::ShowFound() {
  view_.ShowAtTop(FindNode);
  // A family of one species named like it ("Hoatzin"): the heading can't be
  // recorded, so the species below it is the find; Next goes on after it.
  SpeciesNode* heading = FindNode;
  SpeciesNode* species = heading->next;
  if (heading->record.IsFamily() && species && !species->record.IsFamily() &&
      (!species->next || species->next->record.IsFamily()) &&
      NodeMatches(*species, FindText, false)) {
    FindNode = species;
    view_.SelectCell(1);
  }
}

void SpeciesSearch::Jump(const std::string& text) {
  if (text.empty()) return;
  SpeciesNode* node = state_.ListHead;
  if (SearchSpecies(node, text)) {
    FindNode = node;
    FindActive = true;
    view_.ShowAtTop(node);
  }
  FindText.clear();
  Focus();
}

void SpeciesSearch::LetterJump(char letter) {
  const std::string text = LetterJumpText(letter);
  if (text.empty()) return;
  SpeciesNode* node = state_.ListHead;
  if (SearchSpecies(node, text)) {
    FindNode = node;
    view_.ShowAtTop(node);
    FindActive = false;
  }
  FindText.clear();
  Focus();
}

void SpeciesSearch::SelectBandCodeSet(bool force) {
  if (!force && !(state_.WorldCodesLoaded && state_.WorldSelLoaded)) {
    SpeciesPickMode = 0;
    return;
  }
  SpeciesPickMode = state_.ListMode == kWorldMode ? 1 : 0;
  if (state_.CLInvoked && state_.CLSlot > 0)
    SpeciesPickMode = ChecklistIsNorthAmerican(state_, false) ? 0 : 1;
}

const std::vector<BandCodeNodeType>& SpeciesSearch::ChosenCodeList() const {
  return SpeciesPickMode == 1 ? state_.WorldCodeList : state_.BandCodeList;
}

bool SpeciesSearch::BandCodeToName(std::string& buffer) {
  std::string code = buffer.substr(0, 4);
  for (char& ch : code) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  std::string picked;
  if (PickSpeciesByBandCode(code, picked)) {
    buffer = picked;
    return true;
  }
  if (picked == "XXX") {
    buffer = "XXX";
    return false;
  }
  for (const BandCodeNodeType& entry : ChosenCodeList()) {
    if (entry.code == code) {
      buffer = entry.name.substr(0, 36);
      return true;
    }
  }
  buffer = code;
  return false;
}

bool SpeciesSearch::PickSpeciesByBandCode(const std::string& code, std::string& output) {
  output.clear();
  PickedFromSplit = false;
  std::vector<std::string> names;
  if (SpeciesPickMode == 0) {
    // The shared codes of the set in use decide; an empty list means none.
    if (state_.BandSelList.empty()) return false;
    const BandSelNodeType* found = nullptr;
    for (const BandSelNodeType& entry : state_.BandSelList) {
      if (entry.code == code) {
        found = &entry;
        break;
      }
    }
    if (!found) return false;
    for (const std::string* name : {&found->name1, &found->name2, &found->name3}) {
      if (!name->empty()) names.push_back(*name);
    }
  } else {
    if (state_.WorldSelList.empty() || code.empty()) return false;
    auto admitted = [this](const std::string& name) {
      if (state_.ListMode != kChecklistMode) return true;
      for (SpeciesNode* node = state_.ListHead; node; node = node->next) {
        if (SameNameNoCase(node->record.english_name, name)) return true;
      }
      return false;
    };
    const int letter = code[0] - 'a';
    if (letter < 0 || letter >= 26 || state_.WorldSelIndex[static_cast<size_t>(letter)] < 0)
      return false;
    const auto& list = state_.WorldSelList;
    // Walk the letter's groups by their codes (a group's later entries carry
    // no code), so a group is found whatever its names begin with.
    size_t i = static_cast<size_t>(state_.WorldSelIndex[static_cast<size_t>(letter)]);
    bool found = false;
    for (; i < list.size(); ++i) {
      if (list[i].code.empty()) continue;
      if (list[i].code[0] != code[0]) break;
      if (list[i].code == code) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    const size_t count = static_cast<size_t>(std::max<int16_t>(1, list[i].count));
    for (size_t k = i; k < i + count && k < list.size(); ++k) {
      if (admitted(list[k].name)) names.push_back(list[k].name);
    }
  }
  if (names.empty()) {
    output = "ZZZ";
    return false;
  }
  OrderSharedCodeNames(code, names);
  if (names.size() == 1) {
    output = TrimBlanks(names[0]);
    return true;
  }
  // A bird split since the banders' list was made: the choice says so.
  std::string note;
  const BandersCode* banders = FindBandersCode(banders_, code);
  if (banders && banders->WasSplit()) {
    note = UpperCode(code) + " is the banders' code of " + banders->english +
           ", since split into the birds below.";
  }
  const int chosen = picker_.PickSpecies(names, note);
  if (chosen == SpeciesPicker::kCancelled) {
    output = "XXX";
    return false;
  }
  if (chosen < 0 || chosen >= static_cast<int>(names.size())) return false;
  output = TrimBlanks(names[static_cast<size_t>(chosen)]);
  PickedFromSplit = !note.empty();
  return true;
}

void SpeciesSearch::OrderSharedCodeNames(const std::string& code,
                                         std::vector<std::string>& names) const {
  // The band-code files write the names in lower case; the choice shows
  // each as the species list does.
  for (std::string& name : names) {
    const std::string trimmed = TrimBlanks(name);
    for (SpeciesNode* node = state_.WorldList.head(); node; node = node->next) {
      if (!node->record.IsFamily() && SameNameNoCase(node->record.english_name, trimmed)) {
        name = node->record.english_name;
        break;
      }
    }
  }
  // The species the banders' list gives the code to comes first; the others
  // keep the files' order.
  auto banders_species = [this, &code](const std::string& name) {
    for (const BandCodeNodeType& entry : state_.BandCodeList) {
      if (entry.code == code && SameNameNoCase(TrimBlanks(entry.name), TrimBlanks(name)))
        return true;
    }
    return false;
  };
  std::stable_partition(names.begin(), names.end(), banders_species);
}

void SpeciesSearch::ShowBandCodeOfSelected() {
  SelectBandCodeSet(false);
  SpeciesNode* node = view_.SelectedNode();
  if (!node) return;
  // The bird's own code first; the codes of banders' birds lumped into it
  // after, each saying whose it was.
  if (!LoadBandersCodes(state_.ProgDir, banders_, nullptr)) banders_.clear();
  auto lumped_bird = [this](const std::string& code) -> const BandersCode* {
    const BandersCode* banders = FindBandersCode(banders_, code);
    return banders && banders->now.size() == 1 ? banders : nullptr;
  };
  std::vector<const BandCodeNodeType*> codes;
  for (const BandCodeNodeType& entry : ChosenCodeList())
    if (SameNameNoCase(entry.name, node->record.english_name)) codes.push_back(&entry);
  std::stable_partition(codes.begin(), codes.end(), [&lumped_bird](const BandCodeNodeType* entry) {
    return !lumped_bird(entry->code);
  });
  if (!codes.empty()) {
    std::string text = (codes[0]->code + "   " + codes[0]->name).substr(0, 43);
    for (size_t i = 1; i < codes.size(); ++i) {
      text += "\n" + UpperCode(codes[i]->code) + " finds it too";
      if (const BandersCode* banders = lumped_bird(codes[i]->code))
        text += ": the banders' code of " + banders->english + ", lumped into it";
      text += ".";
    }
    ui_.ShowMess(text);
    return;
  }
  if (node->record.IsFamily()) {
    ui_.ShowMess(
        "No band code record for this species: this line is a family. Select a species "
        "and press \\ again.");
    return;
  }
  if (SpeciesPickMode == 0 && state_.WorldCodesLoaded && state_.ListMode != kWorldMode) {
    for (const BandCodeNodeType& entry : state_.WorldCodeList) {
      if (SameNameNoCase(entry.name, node->record.english_name)) {
        ui_.ShowMess(
            "No band code record for this species in the North American band codes; "
            "its world band code is " +
            UpperCode(entry.code) + " (World mode finds it).");
        return;
      }
    }
  }
  ui_.ShowMess(
      "No band code record for this species. Utilities > Create World Bandcode Files gives every "
      "bird of the master checklist a code.");
}

std::string SpeciesSearch::NoBirdOfCodeText(const std::string& typed) const {
  const std::string code = AsciiLower(typed);
  const std::string shown = UpperCode(typed);
  // A code of the world set, searched in the North American one: the bird
  // is not on that list.
  if (SpeciesPickMode == 0 && state_.WorldCodesLoaded && state_.ListMode != kWorldMode) {
    std::vector<std::string> world_names;
    for (const BandCodeNodeType& entry : state_.WorldCodeList)
      if (entry.code == code) world_names.push_back(ListSpelling(state_, entry.name));
    if (!world_names.empty()) {
      return shown + " is the band code of " + NamesInWords(world_names) +
             (world_names.size() == 1 ? ", which is" : ", which are") +
             " not on the North American list. Switch to World mode to find " +
             (world_names.size() == 1 ? "it." : "them.");
    }
  }
  // A code of the banders' list that no list here gives a bird.
  if (const BandersCode* banders = FindBandersCode(banders_, code)) {
    std::string text =
        shown + " is the banders' code of " + banders->english + " (" + banders->scientific + ")";
    const std::vector<std::string> became = NamesOfSpecies(state_, banders->now);
    if (became.size() > 1) {
      text += ", since split into " + NamesInWords(became) + ".";
    } else if (became.size() == 1) {
      text += ", since lumped into " + became[0] + ".";
    } else {
      text +=
          ", which this master checklist holds under neither name: it was split, lumped or "
          "renamed since the banding list was made.";
    }
    if (!became.empty() && SpeciesPickMode == 1) {
      return text +
             " The world band codes of this data set were made before; Utilities > Create World "
             "Bandcode Files gives the code to them.";
    }
    return text + " Use Find to look the bird up by its name.";
  }
  return "No such band code - " + typed + " - in file" + ModeSuffix(state_) +
         ". Check the four letters, or use Find to look the bird up by its name.";
}

void SpeciesSearch::TellWhatTheBirdBecame(const std::string& code, const std::string& found) {
  const BandersCode* banders = FindBandersCode(banders_, code);
  if (!banders || banders->now.empty() || SameNameNoCase(banders->english, found)) return;
  if (banders->WasSplit()) {
    // The choice said so where it offered the daughters; one alone on the
    // list in use is told here.
    if (PickedFromSplit) return;
    ui_.ShowMess(UpperCode(code) + " is the banders' code of " + banders->english +
                 ", since split into " + NamesInWords(NamesOfSpecies(state_, banders->now)) + "; " +
                 found + " is the one on this list.");
    return;
  }
  ui_.ShowMess(UpperCode(code) + " is the banders' code of " + banders->english +
               ", since lumped into " + found + ".");
}

}  // namespace quillo
