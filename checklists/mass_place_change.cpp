/*
 * Moves every sighting filed directly under one place to another place. The entry point checks
 * both places, asks the user, and gets the new place's nation code, part of nation and region set
 * from BuildConts. MoveSightings then walks the place index for the current place's key and
 * collects the matching records before anything is written. Only when at least one record matches
 * does GuardedSightingRun copy the file and mark the run. Each record is then replaced, its
 * comment rebuilt by the key-word helpers, and the session's Journal is told once the run has
 * finished; the marks are set only by ExecuteMassPlaceChange.
 */
#include "checklists/mass_place_change.h"

#include <algorithm>
#include <array>

#include "checklists/sighting_work_weights.h"
#include "core/rules/dates.h"
#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/rules/seen_marks.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace {

// Handed to SetSubListSighted once records have moved; master_renumber passes the same 16.
constexpr int kAllChecklistSlots = 16;

// The listing finds key words in any letter case, accented ones included.
std::string UpperCase(std::string text) {
  return UpperCp1252(std::move(text));
}

std::string PlaceName(const AppState& state, int place) {
  const int slot = FindPlace(state.Places, place);
  return slot > 0 ? state.Places[slot].name : std::string();
}

}  // namespace

std::string PadKeyWord(const std::string& word) {
  if (word.empty()) return word;
  std::string padded = word;
  // Each end is checked on its own: "dry" and " dry" both become " dry ", and a lone " " comes
  // back unchanged because it already starts and ends with a blank.
  if (padded.front() != ' ') padded.insert(padded.begin(), ' ');
  if (padded.back() != ' ') padded.push_back(' ');
  return padded;
}

bool CommentHasKeyWord(const std::string& comment, const std::string& padded_key_word) {
  // The comment gets a blank at each end so that a word at its start or end still matches, and is
  // cut to 82, its 80 characters plus the two blanks. Example: "Dry wash" gives " DRY WASH ",
  // which holds " DRY "; "Dryland" gives " DRYLAND ", which does not.
  const std::string text = UpperCase((" " + comment + " ").substr(0, 82));
  return text.find(UpperCase(padded_key_word)) != std::string::npos;
}

CommentRebuild RebuildComment(const std::string& comment, const std::string& current_key_word,
                              bool delete_current, const std::string& new_key_word) {
  CommentRebuild result;
  std::string text = comment;
  if (!current_key_word.empty() && delete_current) {
    // Only the first match is removed. Example: comment "Dry wash", key " DRY " (5 characters):
    // the padded text matches at 0, so 4 characters go from comment index 0, "Dry ", leaving
    // "wash". For "wash dry" the match is at 5, and the erase is cut to the 3 characters left.
    const size_t at = UpperCase(" " + text + " ").find(UpperCase(current_key_word));
    // Found at `at` in the padded text is the word itself at `at` in the
    // comment: the word and the blank after it go.
    if (at != std::string::npos && at < text.size())
      text.erase(at, std::min(current_key_word.size() - 1, text.size() - at));
  }
  // The fallback when there is no new key word or it does not fit; any deletion made above stays
  // in it.
  const std::string without_new = TrimBlanks(text);
  if (!new_key_word.empty()) {
    // The comment's field holds 80 characters: a key word that does not fit
    // is left out rather than cutting what the user wrote.
    const std::string with_new = TrimBlanks(TrimTrailingBlanks(text) + new_key_word);
    // The new key word brings its own leading blank, so "wash" + " NEST " trims to "wash NEST", 9
    // characters, which is kept when within kCommentMax.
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
  // An unknown number gives an empty name and is not refused here; only Z-LIST is.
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
  // Index 5 of the place chain must be nonzero and NationCodeOfPlace must find a code for it;
  // otherwise the place is refused.
  if (chain[5] == 0 || !NationCodeOfPlace(state, chain[5], code))
    return name + " is not linked to a Nation.\n\rLink it before moving sightings to it.";
  return {};
}

namespace {

// The new place's nation code, part of nation and region set.
struct NewPlaceRegions {
  ContSetType regions = 0;
  std::string nation = "..";
  CountryDirType dir = kNoDir;
};

// Asked once, before any work (the Russia question among them); false
// after "Operation canceled." when the user gave none.
bool AskNewPlaceRegions(AppState& state, UiServices& ui, NationPicker& picker, int16_t place,
                        NewPlaceRegions& to) {
  const bool was_busy = state.EntryBusy;
  // EntryBusy is cleared only for the BuildConts call and is restored whatever BuildConts answers.
  state.EntryBusy = false;
  const bool built = BuildConts(state, ui, picker, to.regions, place, to.nation, to.dir);
  state.EntryBusy = was_busy;
  if (!built) ui.ShowInfo("Operation canceled.");
  return built;
}

// The stages of the run on the busy window's one meter, the marks after it
// when `with_marks`. The records to move count once they are found.
std::vector<WaitWorkStage> MassPlaceStages(const SightingWorkSize& size, bool with_marks) {
  std::vector<WaitWorkStage> stages = {
      {wait_stages::kFindPlaceRecords, FindPlaceRecordsWeight(size)},
      {wait_stages::kCopySightings, CopyWeight(size)},
      {wait_stages::kMoveRecords, MoveRecordsWeight(size.records)}};
  if (with_marks) {
    stages.push_back({wait_stages::kChecklistMarks, ChecklistMarksWeight(size)});
    stages.push_back({wait_stages::kSeenMarks, SeenMarksWeight(size)});
  }
  return stages;
}

// The walk and the writes, under the work's meter.
MassPlaceResult MoveSightings(AppState& state, UiServices& ui, SightingFile& sightings,
                              const MassPlaceChoice& choice, const NewPlaceRegions& to,
                              WaitWork& work, const RunCheckpoint& checkpoint) {
  MassPlaceResult result;
  if (!sightings.OpenSF()) {
    ui.ShowInfo("Failed open SF - SwapPlaces " + std::to_string(IsamError));
    return result;
  }
  // The records to move, found before anything is written: the place's
  // keys are found at once, and only its records are read.
  ui.WaitStage(wait_stages::kFindPlaceRecords);
  struct Move {
    int32_t ref;
    SightingRecType stored;
    SightingRecType changed;
  };
  std::vector<Move> moves;
  const engine::IsamFile file = sightings.SightFile();
  std::string target;
  {
    // A record with only its place set gives the place-index key that every record of this place
    // shares; the walk below continues while NextKey returns that same key.
    SightingRecType probe;
    probe.place = choice.SwapCurrentPlace;
    BuildSightingKey(probe, kPlaceKey, target);
  }
  std::array<uint8_t, kSightingRecSize> buffer{};
  int32_t ref = 0;
  engine::IsamKeyStr key = target;
  bool read_failed = false;
  {
    // The meter's total is the file's used records, at least 1, so an empty file never gives a
    // zero total; it steps once per record read.
    WaitMeterPass meter(ui, std::max<int64_t>(engine::UsedRecs(file), 1));
    engine::FindKey(file, kPlaceKey, ref, target);
    int64_t read = 0;
    while (IsamOK && key == target) {
      engine::GetRec(file, ref, buffer);
      if (!IsamOK) {
        read_failed = true;
        break;
      }
      SightingRecType record = UnpackSighting(buffer.data());
      // Records with a nonzero link or with place 0 are read but not moved; when a key word is
      // set, the comment must also hold it.
      if (record.link == 0 && record.place != 0 && record.place == choice.SwapCurrentPlace &&
          (choice.SwapCurrentKeyWord.empty() ||
           CommentHasKeyWord(record.comment, choice.SwapCurrentKeyWord)))
        moves.push_back({ref, std::move(record), {}});
      meter.Step(++read);
      engine::NextKey(file, kPlaceKey, ref, key);
    }
  }
  // A walk that ends on key not found, no greater key or no next key simply ran out of this
  // place's records; any other error counts as a failed read.
  if (!IsamOK && IsamError != engine::kErrKeyNotFound && IsamError != engine::kErrNoGreaterKey &&
      IsamError != engine::kErrNoNextKey)
    read_failed = true;
  if (read_failed) {
    const int error = IsamError;
    sightings.CloseSF();
    ui.ShowInfo("Failed Swap Places " + std::to_string(error) + " - read");
    return result;
  }
  // With nothing to move, the file is closed and the run counts as done with 0 modified: no
  // copies, no marker, and no marks in ExecuteMassPlaceChange.
  if (moves.empty()) {
    sightings.CloseSF();
    result.done = true;
    return result;
  }
  work.Reweigh(wait_stages::kMoveRecords, MoveRecordsWeight(static_cast<int64_t>(moves.size())));

  GuardedSightingRun run(state, ui, sightings, MaintenanceOperation::kMassPlace, checkpoint);
  // Begin closes the file opened above, copies it and opens it again; when it refuses, it has
  // already said why and nothing was changed.
  if (!run.Begin("Swap Places")) return result;
  ui.WaitStage(wait_stages::kMoveRecords);
  WaitMeterPass meter(ui, static_cast<int64_t>(moves.size()));
  for (Move& move : moves) {
    SightingRecType& changed = move.changed;
    changed = move.stored;
    changed.place = choice.SwapNewPlace;
    changed.nation = to.nation;
    changed.dir = to.dir;
    changed.regions = to.regions;
    const CommentRebuild comment = RebuildComment(move.stored.comment, choice.SwapCurrentKeyWord,
                                                  choice.delete_current, choice.SwapNewKeyWord);
    changed.comment = comment.comment;
    if (comment.key_word_left_out)
      result.left_out.push_back(TrimBlanks(FormatLongDate(changed.date)) + "  " + changed.comment);
    // Both the stored and the changed record go to the replace. A failure undoes every earlier
    // write through run.Fail, so the left-out list is emptied to match.
    if (!sightings.ReplaceOpenSightingRecord(move.stored, changed, move.ref)) {
      run.Fail("Failed Swap Places " + std::to_string(IsamError) + " - write");
      result.left_out.clear();
      return result;
    }
    run.RecordWritten();
    meter.Step(run.Written());
  }
  // Finish(false) skips the index rebuild; it closes the file, marks the run done and removes the
  // copies.
  if (!run.Finish(false)) {
    result.left_out.clear();
    return result;
  }
  // The session's Journal follows its sightings to the new place.
  std::vector<RewrittenSighting> moved;
  // The Journal is told only after Finish succeeded; when the Journal is empty, an empty list is
  // passed.
  if (!state.Journal.empty()) {
    moved.reserve(moves.size());
    for (const Move& move : moves)
      moved.push_back(MakeRewrittenSighting(move.ref, move.stored, move.changed));
  }
  FollowRewrittenSightings(state, std::move(moved));
  result.done = true;
  result.modified = static_cast<int64_t>(moves.size());
  return result;
}

}  // namespace

MassPlaceResult RunMassPlaceChange(AppState& state, UiServices& ui, SightingFile& sightings,
                                   NationPicker& picker, const MassPlaceChoice& choice,
                                   const RunCheckpoint& checkpoint) {
  NewPlaceRegions to;
  if (!AskNewPlaceRegions(state, ui, picker, choice.SwapNewPlace, to)) return {};
  UnstoppableWork unstoppable(ui);
  WaitWork work(ui, MassPlaceStages(SizeOfSightingWork(state.DataDir), false));
  return MoveSightings(state, ui, sightings, choice, to, work, checkpoint);
}

void ExecuteMassPlaceChange(AppState& state, UiServices& ui, SightingFile& sightings,
                            NationPicker& picker, const MassPlaceChoice& choice,
                            const WaitWorkFollower& follow) {
  // A zero place number means none was chosen; nothing is asked or read until both places are set.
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
  if (!ui.Confirm("OK to modify ALL records that match the Current criteria?\n\r" +
                  std::string(kCannotBeStopped))) {
    ui.ShowMess("Operation canceled.");
    return;
  }
  NewPlaceRegions to;
  if (!AskNewPlaceRegions(state, ui, picker, choice.SwapNewPlace, to)) return;
  MassPlaceResult result;
  {
    // One meter from the walk to the marks; down before the count is said.
    UnstoppableWork unstoppable(ui);
    WaitWork work(ui, MassPlaceStages(SizeOfSightingWork(state.DataDir), true), follow);
    result = MoveSightings(state, ui, sightings, choice, to, work, {});
    // When the result is not done, MoveSightings or the run has already shown why; leaving the
    // scope takes the meter down.
    if (!result.done) return;
    if (result.modified > 0) {
      SetSubListSighted(state, ui, sightings, kAllChecklistSlots);
      SetSighted(state, ui, sightings);
    }
  }
  std::string text = WithThousands(result.modified) + " records modified.";
  if (!result.left_out.empty()) {
    text += "\n\rThe New Key Word did not fit in the comment of " +
            WithThousands(result.left_out.size()) + " record(s); they were moved without it:";
    size_t shown = 0;
    for (const std::string& line : result.left_out) {
      // At most 20 lines are listed: with 23 left out, the 21st pass adds " . . . and 3 more" and
      // stops.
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
