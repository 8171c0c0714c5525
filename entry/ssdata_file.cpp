/*
 * Keeps a data set's subspecies record file in step with the World list of its master checklist
 * and answers lookups from it. PrepareSubspeciesData opens an existing file and checks every
 * heading against the World list; when the file is missing or out of step it builds it from the
 * plain text, first unscrambling the program folder's source when only that is at hand. A build
 * runs create, fill line by line, then reopen, and deletes the file when any of these steps fails.
 * The free functions at the end each make a SubspeciesData, open the file, work through index 1
 * and close it again.
 */
#include "entry/ssdata_file.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/app_state.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "entry/keyed_file_repair.h"
#include "entry/ssdata_source.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace fs = std::filesystem;

// Blank-fills all 44 bytes first, so the room after a short name holds blanks. The name is cut to
// 36 characters before scrambling, and scrambling keeps the length, so the length byte at offset 7
// matches the bytes copied from offset 8.
void PackSubspeciesRec(const SubspeciesRecType& rec, uint8_t* bytes) {
  std::fill(bytes, bytes + kSubspeciesRecSize, uint8_t{' '});
  PutI32(bytes, rec.link);
  bytes[4] = rec.kind;
  PutI16(bytes + 5, rec.species);
  const std::string name = ScrambleLine(rec.name.substr(0, kSubspeciesNameMax));
  bytes[7] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), bytes + 8);
}

SubspeciesRecType UnpackSubspeciesRec(const uint8_t* bytes) {
  SubspeciesRecType rec;
  rec.link = GetI32(bytes);
  rec.kind = bytes[4];
  rec.species = GetI16(bytes + 5);
  // The length byte is clamped to 36, so a stored value above that still reads no further than 8 +
  // 36 = 44 bytes.
  const size_t length = std::min<size_t>(bytes[7], kSubspeciesNameMax);
  rec.name = UnscrambleLine(std::string(reinterpret_cast<const char*>(bytes + 8), length));
  return rec;
}

// Species 42 gives "   42". Blanks sort below digits, so for non-negative numbers the keys sort in
// number order ("   42" before "  100").
std::string SubspeciesKey(int16_t species) {
  return RightAligned(species, 5);
}

// Index 1 alone, with keys 5 characters wide to match SubspeciesKey.
engine::IsamKeyDescr SubspeciesKeyDescr() {
  engine::IsamKeyDescr descr;
  descr[1] = {5, true};
  return descr;
}

std::string SubspeciesFileName(const fs::path& data_dir) {
  return (data_dir / file_names::kSubspecies).string();
}

fs::path SubspeciesDataFile(const fs::path& data_dir) {
  return SubspeciesFileName(data_dir) + file_names::kDataExtension;
}

// A record shorter than 7 bytes has no species field, and its key is that of species 0.
void MakeSubspeciesKey(std::span<uint8_t> rec, int16_t /*key_nr*/, engine::IsamKeyStr& key) {
  key = SubspeciesKey(rec.size() >= 7 ? GetI16(rec.data() + 5) : int16_t{0});
}

// Only the first dagger is taken out. Example: a 30-character name with a dagger becomes 29 + 10 =
// 39 characters and is cut back to 36, losing the end of " (extinct)". A name without a dagger
// comes back unchanged.
std::string ExtinctMarked(const std::string& name) {
  std::string marked = name;
  const size_t dagger = marked.find(kExtinctDagger);
  if (dagger == std::string::npos) return marked;
  marked.erase(dagger, 1);
  marked += " (extinct)";
  if (marked.size() > kSubspeciesNameMax) marked.resize(kSubspeciesNameMax);
  return marked;
}

namespace {

fs::path DataFile(const AppState& state) {
  return SubspeciesDataFile(state.DataDir);
}
// The index shares the data file's base name. It is named in the open-refusal message and deleted
// by SelectSubspecies before a rebuild.
fs::path IndexFile(const AppState& state) {
  return state.DataDir / (std::string(file_names::kSubspecies) + file_names::kIndexExtension);
}

// Species number to English name, and the reverse (the first entry of a
// name in list order), over the World list.
std::unordered_map<int16_t, const std::string*> NamesByNumber(const AppState& state) {
  std::unordered_map<int16_t, const std::string*> names;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    // Family nodes are skipped, and emplace keeps the first node of a repeated number. The map
    // holds pointers into the list's nodes, so it stays valid only while the World list is
    // unchanged.
    if (!node->record.IsFamily())
      names.emplace(node->record.species_number, &node->record.english_name);
  }
  return names;
}

}  // namespace

SubspeciesData::SubspeciesData(AppState& state, UiServices& ui) : state_(state), ui_(ui) {}

SubspeciesData::~SubspeciesData() {
  if (file_ != engine::IsamFile::Nil) engine::CloseIsamFile(file_);
}

std::string SubspeciesData::FileName() const {
  return SubspeciesFileName(state_.DataDir);
}

bool SubspeciesData::OpenSubspeciesFile() {
  // An open handle is reused. A handle the engine no longer has open is dropped before opening
  // again, and kErrNotInOpenList after the open is let through as success.
  if (file_ != engine::IsamFile::Nil && engine::IsIsamFileOpen(file_)) return true;
  file_ = engine::IsamFile::Nil;
  engine::OpenIsamFile(file_, FileName(), false);
  if (IsamError != 0 && IsamError != engine::kErrNotInOpenList) {
    // The error is saved and put back after the message, so the caller still reads the open's own
    // error code.
    const int error = IsamError;
    state_.SubspeciesFailed = true;
    ui_.ShowInfo(
        "Subspecies file open error " + std::to_string(error) +
        OpenRefusalText(DataFile(state_), IndexFile(state_), error, "Reindex Subspecies Data"));
    IsamError = error;
    return false;
  }
  return true;
}

bool SubspeciesData::CloseSubspeciesFile() {
  // A nil handle counts as closed. The handle is cleared before the error is judged, so the
  // destructor never closes it a second time.
  if (file_ == engine::IsamFile::Nil) return true;
  engine::CloseIsamFile(file_);
  file_ = engine::IsamFile::Nil;
  if (IsamError == engine::kErrNotInOpenList) return true;
  if (!IsamOK) ui_.ShowInfo("Failed Close Sublist file " + std::to_string(IsamError));
  return IsamOK;
}

bool SubspeciesData::CreateSubspeciesFile() {
  // An existing file is closed and deleted, so the create starts from nothing.
  if (fs::exists(DataFile(state_))) {
    CloseSubspeciesFile();
    engine::DeleteIsamFile(FileName());
  }
  engine::CreateIsamFile(FileName(), static_cast<int>(kSubspeciesRecSize), 1, SubspeciesKeyDescr());
  if (!IsamOK) {
    state_.SubspeciesFailed = true;
    ui_.ShowInfo("Subspecies create error " + std::to_string(IsamError));
    return false;
  }
  return true;
}

// `rec` is changed in place: its link is set to 0 and its name cut to 36. The record is added
// first and then its key; if the key fails, the record just added is deleted, so no record is left
// without an index entry.
bool SubspeciesData::AddSubspeciesRecord(SubspeciesRecType& rec) {
  rec.link = 0;
  if (rec.name.size() > kSubspeciesNameMax) rec.name.resize(kSubspeciesNameMax);
  uint8_t bytes[kSubspeciesRecSize];
  PackSubspeciesRec(rec, bytes);
  int32_t ref_nr = 0;
  engine::AddRec(file_, ref_nr, bytes);
  if (!IsamOK) {
    ui_.ShowInfo("Failed AddSSRecord " + rec.name);
    return false;
  }
  const std::string key = SubspeciesKey(rec.species);
  engine::AddKey(file_, 1, ref_nr, key);
  if (!IsamOK) {
    engine::DeleteRec(file_, ref_nr);
    ui_.ShowInfo("Failed AddSSRecord Key " + rec.name + " Key = " + key);
    return false;
  }
  return true;
}

bool SubspeciesData::BuildSubspeciesFile() {
  if (!OpenSubspeciesFile()) return false;
  std::string contents, error;
  if (!ReadWholeFile(FileInFolder(state_.DataDir, file_names::kSubspeciesText), contents, &error)) {
    ui_.ShowMess("I/O error building the subspecies file: " + error);
    CloseSubspeciesFile();
    return false;
  }
  // Skipped when SelectSubspecies has already announced the build with its own message.
  if (!build_announced_) {
    GuideWorkScope work(ui_, kSubspeciesChapter);
    ui_.ShowInfo("I will now build the Subspecies File -- this will take a while -- Click OK");
  }
  const std::vector<std::string> lines = SplitLines(contents);
  // One meter step per source line, set through SetWaitMeter in the loop below.
  ui_.WaitMeterTotal = static_cast<int64_t>(lines.size());
  ui_.WaitOn(wait_stages::kBuildSubspecies);
  // It writes the data set's subspecies file through to its end.
  std::optional<UnstoppableWork> unstoppable(std::in_place, ui_);
  ui_.ShowWaitMeter(true);

  std::unordered_map<std::string, int16_t> numbers;
  // A species renamed in this data set keeps its scientific name: a species
  // line whose English name is not found is looked up by it, when exactly
  // one species has it and no line of the source names that species, so a
  // rename never loses the subspecies and no species gets two lists.
  std::unordered_set<std::string> named_in_source;
  // English names of species lines, cut to 255 characters as the main loop cuts them, so that both
  // loops read the same names.
  for (const std::string& line : lines)
    if (IsSpeciesLine(line))
      named_in_source.insert(LineSpeciesName(line.substr(0, kSubspeciesLineMax)));
  std::unordered_map<std::string, int16_t> by_scientific;
  for (SpeciesNode* node = state_.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily()) continue;
    numbers.emplace(node->record.english_name, node->record.species_number);
    const std::string genus = TrimBlanks(node->record.genus);
    const std::string epithet = TrimBlanks(node->record.epithet);
    if (genus.empty() || epithet.empty()) continue;
    const std::string scientific = genus + " " + epithet;
    const bool named = named_in_source.count(node->record.english_name) != 0;
    // A scientific name keeps a species number only when exactly one World species has it and no
    // source line names that species. Example: two species both "Junco hyemalis" set the entry to
    // 0, so a lookup by that name finds nothing.
    auto [at, added] = by_scientific.emplace(scientific, named ? 0 : node->record.species_number);
    if (!added) at->second = 0;  // shared: says nothing
  }
  const auto english_names = NamesByNumber(state_);
  std::vector<std::string> missed_lines;
  missed_ = 0;
  added_ = 0;
  // The species number of the last species line. Subspecies lines before any species line, or
  // under a missed species, meet 0 and are dropped; only species lines count in missed_.
  int16_t current = 0;
  int64_t done = 0;
  for (std::string line : lines) {
    if (line.size() > kSubspeciesLineMax) line.resize(kSubspeciesLineMax);
    SubspeciesRecType rec;
    if (IsSpeciesLine(line)) {
      rec.kind = 1;
      rec.name = LineSpeciesName(line);
      auto found = numbers.find(rec.name);
      // The English name alone is tried first; the scientific name is a fallback for species
      // renamed in this data set.
      current = found == numbers.end() ? 0 : found->second;
      if (current == 0) {
        auto by_name = by_scientific.find(LineScientificName(line));
        // Entries of 0 (shared, or already named in the source) are passed over. `at` cannot throw
        // here, because every number in by_scientific comes from a non-family World node, and
        // NamesByNumber holds those same nodes.
        if (by_name != by_scientific.end() && by_name->second > 0) {
          current = by_name->second;
          // The heading carries the name the master checklist has now.
          rec.name = *english_names.at(current);
        }
      }
      // The unmatched species line goes into the report. Its subspecies lines follow with current
      // 0 and are skipped.
      if (current == 0) {
        missed_lines.push_back(line);
        ++missed_;
      }
    } else {
      rec.name = LineSubspeciesText(line);
    }
    // Species lines set kind 1; subspecies lines keep the default kind 0.
    if (current > 0) {
      rec.species = current;
      if (AddSubspeciesRecord(rec)) {
        ++added_;
      } else {
        ui_.ShowInfo("Failed to Add Subspecies Record");
      }
    }
    ui_.SetWaitMeter(++done);
    // Pending events are handled every 512 lines, so the window keeps responding during a long
    // build.
    if (done % 512 == 0) ui_.ProcessPendingEvents();
  }
  ui_.ShowWaitMeter(false);
  // The unstoppable span ends before WaitOff takes the wait display down.
  unstoppable.reset();
  ui_.WaitOff();
  // The file is closed before the report is written. A failed close returns false with no report.
  if (!CloseSubspeciesFile()) return false;
  // The report ends with a blank line and the count, e.g. "3 missed subspecies" for three
  // unmatched species lines.
  missed_lines.push_back("");
  missed_lines.push_back(std::to_string(missed_) + " missed subspecies");
  if (!SaveTextLines(state_.DataDir, file_names::kSubspeciesMissed, missed_lines, &error)) {
    ui_.ShowMess("I/O error writing the missed subspecies: " + error);
    return false;
  }
  return true;
}

// Walks index 1 from its start, reading every record and skipping all but headings. Running out of
// keys (kErrNoNextKey) means every heading matched. A heading whose number is not a World species,
// or whose name differs from the World name, returns false, and so does any other engine error.
bool SubspeciesData::HeadingsMatchMaster() {
  const auto names = NamesByNumber(state_);
  engine::ClearKey(file_, 1);
  uint8_t bytes[kSubspeciesRecSize];
  for (;;) {
    int32_t ref_nr = 0;
    engine::IsamKeyStr key;
    engine::NextKey(file_, 1, ref_nr, key);
    if (!IsamOK) return IsamError == engine::kErrNoNextKey;
    engine::GetRec(file_, ref_nr, bytes);
    if (!IsamOK) return false;
    const SubspeciesRecType rec = UnpackSubspeciesRec(bytes);
    if (rec.kind != 1) continue;
    auto found = names.find(rec.species);
    if (found == names.end() || *found->second != rec.name) return false;
  }
}

bool SubspeciesData::BuildFromText() {
  // Short-circuits at the first failing step. The closing reopen makes `ok` mean the built file
  // opens.
  bool ok = CreateSubspeciesFile() && BuildSubspeciesFile() && OpenSubspeciesFile();
  if (!ok) {
    // A half-built file would pass for a whole one at the next opening.
    CloseSubspeciesFile();
    engine::DeleteIsamFile(FileName());
  }
  // The plain text is removed whether or not the build succeeded.
  if (state_.DeleteSsdAfterBuild) {
    std::error_code ec;
    fs::remove(FileInFolder(state_.DataDir, file_names::kSubspeciesText), ec);
  }
  return ok;
}

bool SubspeciesData::SourceAtHand(const AppState& state) {
  return FindFileNoCase(state.DataDir, file_names::kSubspeciesText) ||
         FindFileNoCase(state.ProgDir, file_names::kSubspeciesSource);
}

bool SubspeciesData::BuildDue(const AppState& state) {
  return !fs::exists(DataFile(state)) && SourceAtHand(state);
}

bool SubspeciesData::PrepareSubspeciesData() {
  // Without subspecies support this returns false and never touches the file.
  if (!state_.SubspeciesOK) return false;
  bool ok = false;
  bool build = true;
  // With no file, build stays true. A file that exists but fails to open gives build = false: it
  // is not rebuilt here, and the open's message points to the reindex menu item.
  if (fs::exists(DataFile(state_))) {
    ok = OpenSubspeciesFile();
    // A file built for another master checklist (renumbered, updated or
    // copied in) lists subspecies under the wrong species: build it again.
    build = ok && !HeadingsMatchMaster();
    if (build) CloseSubspeciesFile();
  }
  if (build) {
    // The plain text in the data folder is used first; the program folder's source only when that
    // text is absent.
    if (FindFileNoCase(state_.DataDir, file_names::kSubspeciesText)) {
      ok = BuildFromText();
    } else if (FindFileNoCase(state_.ProgDir, file_names::kSubspeciesSource)) {
      ok = ConvertSubspeciesSource(state_.ProgDir, state_.DataDir, ui_) && BuildFromText();
    } else {
      // After an earlier failure an extra line is shown first; in either case the flag is set and
      // the missing-source message follows.
      if (state_.SubspeciesFailed)
        ui_.ShowInfo("Error creating subspecies data -- subspecies support not available");
      state_.SubspeciesFailed = true;
      ui_.ShowInfo("Subspecies data file " + PathText(state_.ProgDir) + "/" +
                   file_names::kSubspeciesSource + " missing " +
                   "-- subspecies support not available");
      ok = false;
    }
  }
  // The file is always left closed, whatever path was taken.
  CloseSubspeciesFile();
  return ok;
}

bool SubspeciesData::ReadSubspecies(int16_t species, std::string& heading,
                                    std::vector<std::string>& lines) {
  heading.clear();
  lines.clear();
  const std::string key = SubspeciesKey(species);
  int32_t ref_nr = 0;
  engine::ClearKey(file_, 1);
  // The first record under the key is the species heading, because records were added in source
  // order.
  engine::FindKey(file_, 1, ref_nr, key);
  if (!IsamOK) return false;
  uint8_t bytes[kSubspeciesRecSize];
  engine::GetRec(file_, ref_nr, bytes);
  if (!IsamOK) return false;
  heading = UnpackSubspeciesRec(bytes).name;
  for (;;) {
    engine::IsamKeyStr next_key;
    engine::NextKey(file_, 1, ref_nr, next_key);
    // Stops at the first record of another species or at the end of the index. A heading with no
    // subspecies still returns true with empty `lines`.
    if (!IsamOK || next_key != key) break;
    engine::GetRec(file_, ref_nr, bytes);
    if (!IsamOK) break;
    lines.push_back("  " + ExtinctMarked(UnpackSubspeciesRec(bytes).name));
  }
  return true;
}

bool SubspeciesData::RenameHeading(int16_t species, const std::string& english) {
  const std::string key = SubspeciesKey(species);
  int32_t ref_nr = 0;
  engine::ClearKey(file_, 1);
  engine::FindKey(file_, 1, ref_nr, key);
  // Only "key not found" counts as nothing to do; any other engine error returns false.
  if (!IsamOK) return IsamError == engine::kErrKeyNotFound;  // no subspecies: nothing to do
  uint8_t bytes[kSubspeciesRecSize];
  engine::GetRec(file_, ref_nr, bytes);
  if (!IsamOK) return false;
  SubspeciesRecType rec = UnpackSubspeciesRec(bytes);
  // The first record under the key must be a heading; otherwise false, and nothing is written.
  if (rec.kind != 1) return false;
  rec.name = english.substr(0, kSubspeciesNameMax);
  PackSubspeciesRec(rec, bytes);
  // Rewritten in place under the same reference number. The species number is unchanged, so its
  // key stays valid.
  engine::PutRec(file_, ref_nr, bytes);
  return IsamOK;
}

bool RenameSubspeciesHeading(AppState& state, UiServices& ui, int16_t species,
                             const std::string& english) {
  // With no support or no file there is nothing to rename. A file built later takes its names from
  // the current checklist.
  if (!state.SubspeciesOK || !fs::exists(DataFile(state))) return true;
  SubspeciesData data(state, ui);
  if (!data.OpenSubspeciesFile()) return false;
  const bool renamed = data.RenameHeading(species, english);
  // The close runs even when the rename failed, and both must succeed.
  return data.CloseSubspeciesFile() && renamed;
}

std::string SelectSubspecies(AppState& state, UiServices& ui, SubspeciesPicker& picker,
                             int16_t species) {
  GuideWorkScope work(ui, kSubspeciesChapter);
  SubspeciesData data(state, ui);
  // A missing data file means a stale index is removed before the rebuild. PrepareSubspeciesData's
  // result is not checked here; a failed build shows up as the open failure below.
  if (!fs::exists(DataFile(state))) {
    std::error_code ec;
    fs::remove(IndexFile(state), ec);
    ui.ShowMess("Master Checklist change - recreating Subspecies files\n\rClick OK");
    // That was the build's one word: it asks no second OK.
    data.SetBuildAnnounced();
    data.PrepareSubspeciesData();
  }
  if (!data.OpenSubspeciesFile()) {
    ui.ShowMess("SubSpecies data file failed to open");
    return "";
  }
  std::string picked;
  std::string heading;
  std::vector<std::string> lines;
  if (!data.ReadSubspecies(species, heading, lines)) {
    const auto names = NamesByNumber(state);
    auto found = names.find(species);
    // Names the species when the World list has it; otherwise the message ends after "for ".
    ui.ShowInfo("No subspecies for " + (found == names.end() ? std::string() : *found->second));
  } else {
    picker.PickLine(heading, lines, state.PickSubspecies, picked);
    // PickSubspecies applies to one pick only and is reset after it.
    state.PickSubspecies = false;
  }
  if (!data.CloseSubspeciesFile()) {
    ui.ShowMess("Got to SubSpec failed close");
    return "";
  }
  // `picked` starts empty, so with no pick the result is empty.
  return TrimBlanks(picked);
}

}  // namespace quillo
