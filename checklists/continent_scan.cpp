/*
 * Re-derives each live sighting's region set and nation code from its place, and moves sightings
 * filed under a continent place to the nation place their nation code names. ScanForConts reads
 * every record once and builds a table of the nations those sightings carry. It aborts on an
 * out-of-range place, on too many nations, or on a nation with no place. It then calls BuildConts
 * once per distinct place and direction pair through a quiet UI, and writes nothing if any pair
 * fails. Only records that differ are written, inside a GuardedSightingRun, after which the
 * Journal follows them.
 */
#include "checklists/continent_scan.h"

#include <array>
#include <map>
#include <set>
#include <unordered_map>

#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/rules/seen_marks.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace {

constexpr int kAllChecklistSlots = 16;
// Places from here through kLastPlace count as continent places, and their records move to a
// nation place; a record place above kLastPlace stops the scan.
constexpr int kFirstContinentPlace = 2251;
constexpr int kLastPlace = 2350;
constexpr char kLineBreak[] = "\n\r";

// ScanRunning for the life of the scan, whichever way it ends.
class ScanFlag {
 public:
  // The constructor sets the flag and the destructor clears it, so each return from ScanForConts,
  // early stops included, leaves ScanRunning false; copying is deleted so a single object does the
  // clearing.
  explicit ScanFlag(AppState& state) : state_(state) { state_.ScanRunning = true; }
  ~ScanFlag() { state_.ScanRunning = false; }
  ScanFlag(const ScanFlag&) = delete;
  ScanFlag& operator=(const ScanFlag&) = delete;

 private:
  AppState& state_;
};

// Keeps what BuildConts would show, so that it is shown once, not once per
// record.
class CollectingUi : public UiServices {
 public:
  // Distinct texts in the order first said; the scan compares the size before and after each
  // BuildConts call to tell whether that call said anything.
  std::vector<std::string> texts;

 protected:
  void PresentMessage(const std::string& text) override { Keep(text); }
  void PresentInfo(const std::string& text) override { Keep(text); }
  // Confirmations are answered no and choices -1, so nothing BuildConts asks can be agreed to
  // during the scan; the text is still kept.
  bool PresentConfirm(const std::string& text, bool) override {
    Keep(text);
    return false;
  }
  void PresentAttention(const std::string& text) override { Keep(text); }
  int PresentChoice(ChoiceSetup&) override { return -1; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}

 private:
  void Keep(const std::string& text) {
    for (const std::string& kept : texts)
      if (kept == text) return;
    texts.push_back(text);
  }
};

// The scan asks nothing: a nation it would have to ask for is a failure.
class NoNationPicker : public NationPicker {
 public:
  // Returns false with code ".." and an empty continent and name; the scan counts a nation left as
  // ".." as a failed build.
  bool SelectNation(std::string& continent, std::string& code, std::string& name) override {
    continent.clear();
    name.clear();
    code = "..";
    return false;
  }
  bool OpenNotice(const std::string&) override { return false; }
};

// Lists nations[from] up to but not including `to`, clipped at the vector's end; with_code gives
// "code - name", otherwise the name indented two spaces.
std::string NationListing(const std::vector<ScanNation>& nations, size_t from, size_t to,
                          bool with_code) {
  std::string text;
  for (size_t i = from; i < to && i < nations.size(); ++i) {
    text += with_code ? nations[i].code + " - " + nations[i].name : "  " + nations[i].name;
    text += kLineBreak;
  }
  return text;
}

// Outcome of one BuildConts call for a place and direction; its regions and nation are copied into
// every record with that key.
struct Computed {
  bool ok = false;
  ContSetType regions = 0;
  std::string nation;
};

}  // namespace

ScanResult ScanForConts(AppState& state, UiServices& ui, SightingFile& sightings,
                        const RunCheckpoint& checkpoint) {
  // The default result has completed false, so every early return reports an incomplete scan.
  ScanResult result;
  if (!sightings.OpenSF()) {
    ui.ShowInfo("Failed Open Sighting File -- ScanForConts " + std::to_string(IsamError));
    ui.ShowInfo("Scan not run");
    return result;
  }
  ScanFlag running(state);
  UnstoppableWork unstoppable(ui);
  ui.WaitOn(wait_stages::kScanContinents);
  // Each exit after the file opens goes through stop, which closes the file if it is still open,
  // ends the wait window, shows the text unless it is empty, and returns result as it stands.
  auto stop = [&](const std::string& text) {
    if (sightings.IsOpen()) sightings.CloseSF();
    ui.WaitOff();
    if (!text.empty()) ui.ShowInfo(text);
    return result;
  };

  // First pass: every live record, its place and its nation code; nothing
  // is written until every place has been checked.
  const engine::IsamFile file = sightings.SightFile();
  const int32_t last = engine::FileLen(file) - 1;
  std::vector<std::pair<int32_t, SightingRecType>> records;
  records.reserve(static_cast<size_t>(std::max<int32_t>(engine::UsedRecs(file), 0)));
  std::vector<ScanNation> nations;
  std::array<uint8_t, kSightingRecSize> buffer{};
  for (int32_t ref = 1; ref <= last; ++ref) {
    engine::GetRec(file, ref, buffer);
    if (!IsamOK) return stop("Failed record read - ScanForConts " + std::to_string(IsamError));
    SightingRecType record = UnpackSighting(buffer.data());
    // Records with a nonzero link are passed over: they are never checked, changed or counted.
    if (record.link != 0) continue;
    if (record.place > kLastPlace) {
      return stop("Place " + std::to_string(record.place) + " found in Sighting File" + kLineBreak +
                  "Do Utilities | Certify Data Set Quality again.");
    }
    if (record.place >= kFirstContinentPlace) {
      // The nation code is the first two characters of the nation field, and nations are matched
      // only on these.
      const std::string code = record.nation.substr(0, 2);
      bool known = false;
      for (const ScanNation& nation : nations) known = known || nation.code == code;
      if (!known) {
        // The 51st distinct code stops the scan before anything is written.
        if (nations.size() == kScanNationsMax) {
          ui.ShowInfo(
              "You have more than 50 nations with sightings assigned directly to continents." +
              std::string(kLineBreak) + "Call Quillo support at 800-555-0142");
          return stop("Terminating utility");
        }
        ScanNation nation;
        nation.code = code;
        // The first nation table entry with the code gives the name; when none matches, the name
        // stays empty, the slot search is skipped and place stays 0.
        for (const NationRecType& entry : state.NationTable) {
          if (entry.code == code) {
            nation.name = entry.name;
            break;
          }
        }
        for (int slot = 1801; slot <= 2250 && !nation.name.empty(); ++slot) {
          const PlaceRecType& place = state.Places[slot];
          if (place.place_number != 0 && place.name == nation.name) {
            nation.place = place.place_number;
            break;
          }
        }
        nations.push_back(nation);
      }
    }
    records.emplace_back(ref, std::move(record));
  }

  if (!nations.empty()) {
    std::string text = "You have records assigned directly to Continents for the following Nations";
    text += kLineBreak;
    text += NationListing(nations, 0, kScanNationsMax, true);
    text += "This facility will re-assign those records to the appropriate nations.";
    text += kLineBreak;
    text += "This is a Quillo data integrity requirement.";
    // The wait window is closed so the message shows outside it, then reopened for the rest of the
    // scan.
    ui.WaitOff();
    ui.ShowInfo(text);
    ui.WaitOn(wait_stages::kScanContinents);
    std::vector<ScanNation> missing;
    for (const ScanNation& nation : nations)
      if (nation.place == 0) missing.push_back(nation);
    // A nation with no place cannot receive its records, so the scan stops and lists each such
    // code, with its name or a note that the nation table lacks it.
    if (!missing.empty()) {
      std::string why =
          "You have records assigned to continents, and the associated nations are not in your "
          "Places Table";
      why += kLineBreak;
      why += "You need to add the following nations to your Places Table Nations page";
      why += kLineBreak;
      why += " -- then repeat this utility.";
      why += kLineBreak;
      for (const ScanNation& nation : missing)
        why += "  " + nation.code + " " +
               (nation.name.empty() ? "(not in the nation table)" : nation.name) + kLineBreak;
      why += "Scan terminating until you add the required nations to Places";
      return stop(why);
    }
  }

  // Every place, with every part of nation its records carry, is tried once
  // before anything is written; what BuildConts would say is shown once.
  std::unordered_map<std::string, int16_t> place_of_code;
  // Every code here now has a nonzero place, so the at() lookups below find one for every
  // continent record.
  for (const ScanNation& nation : nations) place_of_code.emplace(nation.code, nation.place);
  // Keyed by target place and the record's direction, so BuildConts runs once per distinct pair
  // however many records share it.
  std::map<std::pair<int16_t, int>, Computed> computed;
  for (auto& [ref, record] : records) {
    int16_t place = record.place;
    if (place >= kFirstContinentPlace) place = place_of_code.at(record.nation.substr(0, 2));
    computed.emplace(std::make_pair(place, static_cast<int>(record.dir)), Computed{});
  }
  CollectingUi quiet;
  NoNationPicker picker;
  std::set<std::string> failing;
  for (auto& [key, value] : computed) {
    const size_t messages = quiet.texts.size();
    std::string nation = "..";
    CountryDirType dir = static_cast<CountryDirType>(key.second);
    // nation restarts as ".." for each pair; a build that leaves it so counts as failed even when
    // BuildConts returns true.
    value.ok = BuildConts(state, quiet, picker, value.regions, key.first, nation, dir);
    value.nation = nation;
    if (!value.ok || quiet.texts.size() > messages || nation == "..") {
      const int slot = FindPlace(state.Places, key.first);
      // FindPlace's slot gives the name, or "place N" when there is none; the set sorts the names
      // and merges duplicates.
      failing.insert(slot > 0 ? state.Places[slot].name : "place " + std::to_string(key.first));
      value.ok = false;
    }
  }
  if (!failing.empty()) {
    std::string text = "Failed Continent Build - ScanForConts";
    text += kLineBreak;
    for (const std::string& said : quiet.texts) text += said + kLineBreak;
    text += "Nothing was changed. The places at fault:";
    size_t shown = 0;
    for (const std::string& name : failing) {
      // At most 30 names are listed: with 35 failing places, 30 are shown and then ". . . and 5
      // more".
      if (++shown > 30) {
        text +=
            std::string(kLineBreak) + " . . . and " + std::to_string(failing.size() - 30) + " more";
        break;
      }
      text += std::string(kLineBreak) + "  " + name;
    }
    return stop(text);
  }

  // Second pass: only the records that change are written.
  struct Change {
    int32_t ref;
    // Points into records, which is not resized after the first pass, so it stays valid through
    // the writes and the Journal step.
    const SightingRecType* stored;
    SightingRecType changed;
  };
  std::vector<Change> changes;
  for (auto& [ref, record] : records) {
    SightingRecType changed = record;
    // Same mapping and key as the computing pass, so at() finds the entry.
    if (changed.place >= kFirstContinentPlace)
      changed.place = place_of_code.at(record.nation.substr(0, 2));
    const Computed& value =
        computed.at(std::make_pair(changed.place, static_cast<int>(record.dir)));
    changed.regions = value.regions;
    changed.nation = value.nation;
    if (!(changed == record)) changes.push_back({ref, &record, std::move(changed)});
  }
  // checked counts every live record read, whether or not it changes.
  result.checked = static_cast<int64_t>(records.size());
  if (changes.empty()) {
    // With nothing to write, the file is closed and the scan counts as completed with changed 0.
    stop("");
    result.completed = true;
    return result;
  }
  GuardedSightingRun run(state, ui, sightings, MaintenanceOperation::kScan, checkpoint);
  if (!run.Begin("ScanForConts")) return stop("");
  ui.WaitMeterTotal = static_cast<int64_t>(changes.size());
  ui.ShowWaitMeter(true);
  for (const Change& change : changes) {
    // On a failed write, run.Fail is called and the scan returns incomplete, skipping the Journal
    // step.
    if (!sightings.ReplaceOpenSightingRecord(*change.stored, change.changed, change.ref)) {
      ui.ShowWaitMeter(false);
      run.Fail("Failed record write - ScanForConts " + std::to_string(IsamError));
      return result;
    }
    run.RecordWritten();
    ui.SetWaitMeter(run.Written());
  }
  ui.ShowWaitMeter(false);
  ui.WaitOff();
  // A failed Finish leaves completed false, so RunContinentScan skips the marks and the count.
  if (!run.Finish(false)) return result;
  // The session's Journal follows its sightings moved off a continent.
  std::vector<RewrittenSighting> moved;
  // Entries are built only when the Journal has any; FollowRewrittenSightings is called either
  // way.
  if (!state.Journal.empty()) {
    moved.reserve(changes.size());
    for (const Change& change : changes)
      moved.push_back(MakeRewrittenSighting(change.ref, *change.stored, change.changed));
  }
  FollowRewrittenSightings(state, std::move(moved));
  result.completed = true;
  result.changed = static_cast<int64_t>(changes.size());
  return result;
}

bool RunContinentScan(AppState& state, UiServices& ui, SightingFile& sightings) {
  const ScanResult result = ScanForConts(state, ui, sightings);
  if (!result.completed) return false;
  // Marks are redone only when records changed: the sub-list marks over kAllChecklistSlots first,
  // then SetSighted, within one wait stage.
  if (result.changed > 0) {
    ui.WaitOn(wait_stages::kChecklistMarks);
    SetSubListSighted(state, ui, sightings, kAllChecklistSlots);
    SetSighted(state, ui, sightings);
    ui.WaitOff();
  }
  ui.ShowInfo("Nation / Continent scan complete. " + WithThousands(result.checked) +
              " records checked." + kLineBreak + WithThousands(result.changed) +
              " records changed.");
  return true;
}

}  // namespace quillo
