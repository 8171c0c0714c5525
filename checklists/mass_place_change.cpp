#include "checklists/mass_place_change.h"

#include <array>

#include "core/rules/dates.h"
#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/rules/seen_marks.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace {

constexpr int kAllChecklistSlots = 16;

// The listing finds key words in any letter case, accented ones included.
std::string UpperCase(std::string text) { return UpperCp1252(std::move(text)); }

std::string PlaceName(const AppState& state, int place) {
  const int slot = FindPlace(state.Places, place);
  return slot > 0 ? state.Places[slot].name : std::string();
}

}  // namespace

std::string PadKeyWord(const std::string& word) {
  if (word.empty()) return word;
  std::string padded = word;
  if (padded.front() != ' ') padded.insert(padded.begin(), ' ');
  if (padded.back() != ' ') padded.push_back(' ');
  return padded;
}

bool CommentHasKeyWord(const std::string& comment, const std::string& padded_key_word) {
  const std::string text = UpperCase((" " + comment + " ").substr(0, 82));
  return text.find(UpperCase(padded_key_word)) != std::string::npos;
}

CommentRebuild RebuildComment(const std::string& comment, const std::string& current_key_word,
                              bool delete_current, const std::string& new_key_word) {
  CommentRebuild result;
  std::string text = comment;
  if (!current_key_word.empty() && delete_current) {
    const size_t at = UpperCase(" " + text + " ").find(UpperCase(current_key_word));
    // Found at `at` in the padded text is the word itself at `at` in the
    // comment: the word and the blank after it go.
    if (at != std::string::npos && at < text.size())
      text.erase(at, std::min(current_key_word.size() - 1, text.size() - at));
  }
  const std::string without_new = TrimBlanks(text);
  if (!new_key_word.empty()) {
    // The comment's field holds 80 characters: a key word that does not fit
    // is left out rather than cutting what the user wrote.
    const std::string with_new = TrimBlanks(TrimTrailingBlanks(text) + new_key_word);
    if (with_new.size() <= kCommentMax) {
      result.comment = with_new;
      return result;
    }
    result.key_word_left_out = true;
  }
  result.comment = without_new;
  return result;
}

std::string MassPlaceChoice::SwapKeyPattern() const {
  return UpperCase(SwapCurrentKeyWord);
}

std::string CurrentPlaceRefusal(const AppState& state, int place) {
  if (PlaceName(state, place) == "Z-LIST") return "Can't use Z-LIST here";
  return {};
}

std::string NewPlaceRefusal(const AppState& state, int place) {
  const int slot = FindPlace(state.Places, place);
  if (slot == 0) return "That place is not in the places table.";
  const std::string& name = state.Places[slot].name;
  if (name == "Z-LIST") return "Can't use Z-LIST here";
  if (!name.empty() && name[0] == '[')
    return name + " is an area, not a place: sightings can't be assigned to it.";
  const PlaceChainType chain = MakePlaceChain(state.Places, slot);
  std::string code;
  if (chain[5] == 0 || !NationCodeOfPlace(state, chain[5], code))
    return name + " is not linked to a Nation.\n\rLink it before moving sightings to it.";
  return {};
}

MassPlaceResult RunMassPlaceChange(AppState& state, UiServices& ui, SightingFile& sightings,
                                   NationPicker& picker, const MassPlaceChoice& choice,
                                   const RunCheckpoint& checkpoint) {
  MassPlaceResult result;
  // The new place's nation, part and regions, asked once.
  ContSetType regions = 0;
  std::string nation = "..";
  CountryDirType dir = kNoDir;
  const bool was_busy = state.EntryBusy;
  state.EntryBusy = false;
  const bool built = BuildConts(state, ui, picker, regions, choice.SwapNewPlace, nation, dir);
  state.EntryBusy = was_busy;
  if (!built) {
    ui.ShowInfo("Operation canceled.");
    return result;
  }
  if (!sightings.OpenSF()) {
    ui.ShowInfo("Failed open SF - SwapPlaces " + std::to_string(IsamError));
    return result;
  }
  ui.WaitOn();
  // The records to move, found before anything is written.
  struct Move {
    int32_t ref;
    SightingRecType stored;
    SightingRecType changed;
  };
  std::vector<Move> moves;
  const engine::IsamFile file = sightings.SightFile();
  std::string target;
  {
    SightingRecType probe;
    probe.place = choice.SwapCurrentPlace;
    BuildSightingKey(probe, kPlaceKey, target);
  }
  std::array<uint8_t, kSightingRecSize> buffer{};
  int32_t ref = 0;
  engine::IsamKeyStr key;
  bool read_failed = false;
  engine::ClearKey(file, kPlaceKey);
  engine::NextKey(file, kPlaceKey, ref, key);
  while (IsamOK) {
    if (key == target) {
      engine::GetRec(file, ref, buffer);
      if (!IsamOK) {
        read_failed = true;
        break;
      }
      SightingRecType record = UnpackSighting(buffer.data());
      if (record.link == 0 && record.place != 0 && record.place == choice.SwapCurrentPlace &&
          (choice.SwapCurrentKeyWord.empty() ||
           CommentHasKeyWord(record.comment, choice.SwapCurrentKeyWord)))
        moves.push_back({ref, std::move(record), {}});
    } else if (key > target) {
      break;  // keys are in order: the place's records are behind us
    }
    engine::NextKey(file, kPlaceKey, ref, key);
  }
  if (!IsamOK && IsamError != engine::kErrNoGreaterKey && IsamError != engine::kErrNoNextKey)
    read_failed = true;
  if (read_failed) {
    const int error = IsamError;
    sightings.CloseSF();
    ui.WaitOff();
    ui.ShowInfo("Failed Swap Places " + std::to_string(error) + " - read");
    return result;
  }
  if (moves.empty()) {
    sightings.CloseSF();
    ui.WaitOff();
    result.done = true;
    return result;
  }

  GuardedSightingRun run(state, ui, sightings, MaintenanceOperation::kMassPlace, checkpoint);
  if (!run.Begin("Swap Places")) {
    ui.WaitOff();
    return result;
  }
  ui.WaitMeterTotal = static_cast<int64_t>(moves.size());
  ui.ShowWaitMeter(true);
  for (Move& move : moves) {
    SightingRecType& changed = move.changed;
    changed = move.stored;
    changed.place = choice.SwapNewPlace;
    changed.nation = nation;
    changed.dir = dir;
    changed.regions = regions;
    const CommentRebuild comment = RebuildComment(move.stored.comment, choice.SwapCurrentKeyWord,
                                                  choice.delete_current, choice.SwapNewKeyWord);
    changed.comment = comment.comment;
    if (comment.key_word_left_out)
      result.left_out.push_back(TrimBlanks(FormatLongDate(changed.date)) + "  " + changed.comment);
    if (!sightings.ReplaceOpenSightingRecord(move.stored, changed, move.ref)) {
      ui.ShowWaitMeter(false);
      run.Fail("Failed Swap Places " + std::to_string(IsamError) + " - write");
      result.left_out.clear();
      return result;
    }
    run.RecordWritten();
    ui.SetWaitMeter(run.Written());
  }
  ui.ShowWaitMeter(false);
  ui.WaitOff();
  if (!run.Finish(false)) {
    result.left_out.clear();
    return result;
  }
  // The session's Journal follows its sightings to the new place.
  for (const Move& move : moves)
    FollowRewrittenSighting(state, move.ref, move.stored, move.changed);
  result.done = true;
  result.modified = static_cast<int64_t>(moves.size());
  return result;
}

void ExecuteMassPlaceChange(AppState& state, UiServices& ui, SightingFile& sightings,
                            NationPicker& picker, const MassPlaceChoice& choice) {
  if (choice.SwapCurrentPlace == 0 || choice.SwapNewPlace == 0) {
    ui.ShowMess("You must have both a Current Place and a New Place");
    return;
  }
  if (std::string why = CurrentPlaceRefusal(state, choice.SwapCurrentPlace); !why.empty()) {
    ui.ShowMess(why);
    return;
  }
  if (std::string why = NewPlaceRefusal(state, choice.SwapNewPlace); !why.empty()) {
    ui.ShowMess(why);
    return;
  }
  if (!ui.Confirm("OK to modify ALL records that match the Current criteria?")) {
    ui.ShowMess("Operation canceled.");
    return;
  }
  const MassPlaceResult result = RunMassPlaceChange(state, ui, sightings, picker, choice);
  if (!result.done) return;
  if (result.modified > 0) {
    ui.WaitOn();
    SetSubListSighted(state, ui, sightings, kAllChecklistSlots);
    SetSighted(state, ui, sightings);
    ui.WaitOff();
  }
  std::string text = std::to_string(result.modified) + " records modified.";
  if (!result.left_out.empty()) {
    text += "\n\rThe New Key Word did not fit in the comment of " +
            std::to_string(result.left_out.size()) +
            " record(s); they were moved without it:";
    size_t shown = 0;
    for (const std::string& line : result.left_out) {
      if (++shown > 20) {
        text += "\n\r . . . and " + std::to_string(result.left_out.size() - 20) + " more";
        break;
      }
      text += "\n\r" + line;
    }
  }
  ui.ShowMess(text);
}

}  // namespace quillo
