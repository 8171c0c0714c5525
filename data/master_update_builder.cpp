/*
 * Prepares a data set's move to a newer taxonomy without touching its checklist or sightings.
 * WriteMasterUpdate first checks the folder and refuses an update that is still waiting unless
 * force is set. It then reads every input, including the data set's own master checklist, and
 * learns which species have sightings. FollowSpecies matches each listed species to the new list,
 * and those matches drive the report counts, the carried North American flags and the English-name
 * changes. The name table is written before the update file, an older table is restored if that
 * write fails, stale tables are deleted, and band codes are rewritten when asked for.
 * MasterUpdateSummary turns the resulting report into lines for the user.
 */
#include "data/master_update_builder.h"

#include <array>
#include <set>
#include <system_error>

#include "core/files/band_code_files.h"
#include "core/files/master_file.h"
#include "core/files/master_record.h"
#include "core/files/sighting_record.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "data/banding_codes.h"
#include "data/master_builder.h"
#include "data/nacc_list.h"
#include "data/north_american_band_codes.h"
#include "data/taxonomy_match.h"
#include "engine/isam.h"

namespace quillo::data {

namespace {

namespace fs = std::filesystem;

// Stores the text only when a message is wanted and returns false, so that callers can write
// `return Fail(...)`.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Keeps each species' number from the master record next to the species, because sightings name
// species by number.
struct ListedEntry {
  ListedSpecies species;
  int16_t number = 0;
};

// The species of the data set's "MASTER.QLO", in list order.
bool ReadListedSpecies(const fs::path& file, std::vector<ListedEntry>& listed, std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes, error)) return false;
  // An empty file, or one whose size is not a multiple of the record size, is refused before any
  // record is unpacked.
  if (bytes.empty() || bytes.size() % kMasterRecSize != 0) {
    return Fail(error, file.string() + " is not a master checklist: " +
                           std::to_string(bytes.size()) + " bytes are no whole number of " +
                           std::to_string(kMasterRecSize) + "-byte records.");
  }
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); at += kMasterRecSize) {
    const MasterRecType record = UnpackMasterRec(in + at);
    // Family headings are skipped, so `listed` holds only species, in file order.
    if (record.IsFamily()) continue;
    ListedEntry entry;
    entry.number = record.species_number;
    entry.species.english = record.english_name;
    entry.species.genus = record.genus;
    entry.species.epithet = record.epithet;
    entry.species.north_american = record.aba_species != 0;
    entry.species.has_sightings = record.seen_mark == '*';
    // Bit 0 is the work bit of the current selection, not a checklist.
    entry.species.on_checklist = (record.checklist_bits & ~1u) != 0;
    listed.push_back(std::move(entry));
  }
  // A file made only of family headings counts as a failure.
  if (listed.empty()) return Fail(error, file.string() + " holds no species.");
  return true;
}

// The species numbers the sightings name, read without changing the file: a
// read-only open walked in record order. False when the file is there but
// cannot be read; `present` says whether there is one at all.
bool SpeciesOfSightings(const fs::path& data_dir, std::set<int16_t>& species, bool& present,
                        std::string* why) {
  species.clear();
  const std::string data_name = std::string(file_names::kSightings) + file_names::kDataExtension;
  const std::optional<fs::path> data_file = FindFileNoCase(data_dir, data_name);
  // With no sighting file the result is success with an empty set.
  present = data_file.has_value();
  if (!present) return true;
  // The engine opens the file by its path without an extension.
  const fs::path base = data_file->parent_path() / data_file->stem();
  // A caller that runs the engine already keeps it running.
  const bool started_here = !engine::IsamStarted;
  // Only an engine started here is stopped again at the end. A start that returns 0 fails before
  // anything is opened.
  if (started_here && engine::IsamStart(0, 24) == 0)
    return Fail(why, "the record-file engine did not start");
  engine::IsamFile file = engine::IsamFile::Nil;
  engine::OpenIsamFile(file, base.string(), true);
  bool ok = engine::IsamOK;
  if (!ok) {
    Fail(why, "opening it failed with error " + std::to_string(engine::IsamError));
  } else {
    constexpr int32_t kBlock = 512;
    std::vector<uint8_t> block(static_cast<size_t>(kBlock) * kSightingRecSize);
    // References run from 1 to FileLen − 1. For example, a FileLen of 1001 means records 1 to 1000
    // are read.
    const int32_t last = engine::FileLen(file) - 1;
    for (int32_t ref = 1; ok && ref <= last;) {
      // Reads up to 512 records per call into `block`. A count of zero or less is treated as an
      // error, so the loop cannot spin in place.
      const int32_t read = engine::GetRecs(file, ref, block);
      if (!engine::IsamOK || read <= 0) {
        ok = Fail(why, "reading record " + std::to_string(ref) + " failed with error " +
                           std::to_string(engine::IsamError));
        break;
      }
      for (int32_t i = 0; i < read; ++i) {
        const SightingRecType record =
            UnpackSighting(block.data() + static_cast<size_t>(i) * kSightingRecSize);
        // Only records whose link is 0 add their species number.
        if (record.link == 0) species.insert(record.species);
      }
      // Moves past the records just read, whatever their number was.
      ref += read;
    }
    engine::CloseIsamFile(file);
  }
  if (started_here) engine::IsamStop();
  return ok;
}

// Puts `bytes` in place of `file`, no backup kept: "MASTER.UPD" would
// otherwise take the master checklist's own backup name.
bool WriteWhole(const fs::path& file, const std::string& bytes, std::string* error) {
  ReplaceOptions options;
  // Writes the file without keeping a backup of the previous contents.
  options.keep_backup = false;
  return ReplaceFileSafely(file, bytes, error, options);
}

}  // namespace

bool WriteMasterUpdate(const MasterUpdateSources& sources, MasterUpdateReport& report,
                       std::string* error) {
  // Clears the report so that a reused one carries nothing over.
  report = MasterUpdateReport{};
  const fs::path& folder = sources.data_set;
  const std::optional<fs::path> master = FindFileNoCase(folder, file_names::kMaster);
  // The folder must be a directory holding both the master and the places file, each found without
  // regard to case.
  if (!fs::is_directory(folder) || !master || !FindFileNoCase(folder, file_names::kPlaces)) {
    return Fail(error, folder.string() + " is not a data set: a data-set folder holds " +
                           file_names::kMaster + " and " + file_names::kPlaces + ".");
  }
  const std::optional<fs::path> waiting = FindFileNoCase(folder, file_names::kMasterUpdate);
  const std::vector<fs::path> tables = NameTables(folder);
  // A waiting update file or any name table blocks the run unless force is set. The message names
  // the update file if there is one, else the first table.
  if (!sources.force && (waiting || !tables.empty())) {
    const fs::path named = waiting ? *waiting : tables.front();
    return Fail(error, folder.string() + " already holds " + named.filename().string() +
                           ", an update not yet applied; it is left as it is. Give --force to "
                           "replace it.");
  }

  // Inputs first: nothing is written when one of them cannot be read.
  Taxonomy fresh, made_from;
  if (!ReadTaxonomy(sources.taxonomy, fresh, error)) return false;
  // An empty made_from path skips this read, and FollowSpecies is then given a null taxonomy.
  if (!sources.made_from.empty() && !ReadTaxonomy(sources.made_from, made_from, error))
    return false;
  std::set<std::string> north_american;
  // Without this list the set starts empty and is filled later from the flags carried by the
  // matched birds.
  if (!sources.north_america.empty() &&
      !ReadNorthAmericanList(sources.north_america, north_american, error)) {
    return false;
  }
  std::vector<BandingCode> banding;
  if (!sources.banding.empty() && !ReadBandingCodes(sources.banding, banding, error)) return false;
  std::vector<ListedEntry> entries;
  if (!ReadListedSpecies(*master, entries, error)) return false;

  // Which species have sightings: the sighting file says; its seen marks
  // stand in when it cannot be read.
  std::set<int16_t> seen;
  bool has_file = false;
  std::string why;
  // When the read succeeds, the sighting file overrides every seen mark. With no sighting file at
  // all the set is empty, so no species counts as having sightings.
  if (SpeciesOfSightings(folder, seen, has_file, &why)) {
    for (ListedEntry& entry : entries) entry.species.has_sightings = seen.contains(entry.number);
  } else {
    report.notes.push_back("The sighting file could not be read (" + why + "); the seen marks of " +
                           master->filename().string() + " tell which species have sightings.");
  }

  std::vector<ListedSpecies> listed;
  // `listed`, `entries` and `continuations` share their indices.
  for (const ListedEntry& entry : entries) listed.push_back(entry.species);
  report.listed = listed.size();
  const std::vector<SpeciesContinuation> continuations =
      FollowSpecies(listed, fresh, sources.made_from.empty() ? nullptr : &made_from);
  for (size_t i = 0; i < listed.size(); ++i) {
    const SpeciesContinuation& continuation = continuations[i];
    const ListedSpecies& species = listed[i];
    // Species with no match are counted, and those with sightings are named for the report.
    if (continuation.how == Continuation::kNone) {
      ++report.without_counterpart;
      if (species.has_sightings) report.without_counterpart_seen.push_back(species.english);
    } else if (continuation.how == Continuation::kSameEnglishOnly && species.has_sightings) {
      report.english_only_seen.push_back(
          species.english + ": " + ScientificName(species.genus, species.epithet) + " -> " +
          ScientificName(continuation.species->genus, continuation.species->epithet));
    }
    // Without a North American list of the new taxonomy, a bird keeps its flag.
    if (sources.north_america.empty() && continuation.species && species.north_american)
      north_american.insert(continuation.species->scientific);
  }
  // Records whether the flags came from the data set's birds rather than from a list.
  report.north_american_carried = sources.north_america.empty();

  SpeciesList world;
  // Fails only when the new taxonomy holds more species than 16-bit numbers allow.
  if (!BuildMasterList(fresh, north_american, world, error)) return false;
  report.families = fresh.families.size();
  report.species = fresh.SpeciesCount();
  // Family headings also carry the flag, so they are skipped to count species only.
  for (SpeciesNode* node = world.head(); node; node = node->next)
    if (!node->record.IsFamily() && node->record.aba_species) ++report.north_american;
  // Refused when no species ends up flagged, for example when the list's scientific names match
  // none in the taxonomy.
  if (report.north_american == 0) {
    return Fail(error, "No species of " + sources.taxonomy.string() +
                           " is on the North American list; Quillo cannot open a master "
                           "checklist without one. Give the North American checklist that goes "
                           "with the taxonomy.");
  }

  // The update reads one table of at most 150 changes: those it needs for
  // the species with sightings come first.
  std::vector<NameChange> changes = NameChangesFor(listed, continuations);
  // Changes beyond the limit are dropped. Each dropped change whose old English name belongs to a
  // listed species with sightings is reported. For example, 170 changes leave out 20, and entries
  // 150 to 169 are checked.
  if (changes.size() > kNameChangeMax) {
    report.renames_left_out = changes.size() - kNameChangeMax;
    for (size_t i = kNameChangeMax; i < changes.size(); ++i) {
      for (const ListedSpecies& species : listed) {
        // In each change, `first` is the old English name and `second` is the new one.
        if (species.english != changes[i].first || !species.has_sightings) continue;
        report.renames_left_out_seen.push_back(changes[i].first + " -> " + changes[i].second);
        break;
      }
    }
    changes.resize(kNameChangeMax);
  }
  report.renames = changes.size();

  // The name table before "MASTER.UPD", which is what enables the menu item:
  // a failure never leaves an update without its names. Tables of an update
  // replaced go; the update would apply the highest-numbered one.
  const fs::path table = folder / kNewestNameTable;
  std::string kept_table;
  // Saves the current table's bytes so that they can be put back if the update file cannot be
  // written.
  const bool had_table = fs::exists(table) && ReadWholeFile(table, kept_table);
  // With no changes, no table is written. An old table at that path is deleted in the cleanup
  // below.
  if (!changes.empty() && !WriteWhole(table, NameTableBytes(changes), error)) return false;
  if (!WriteWhole(folder / file_names::kMasterUpdate, MasterFileBytes(world), error)) {
    std::error_code code;
    // Puts back the old table or removes the one just written, ignoring any error in doing so, and
    // then reports the original failure.
    if (had_table) {
      WriteWhole(table, kept_table, nullptr);
    } else if (!changes.empty()) {
      fs::remove(table, code);
    }
    return false;
  }
  // A case-blind copy under another spelling would be found first by the menu.
  if (waiting && waiting->filename() != file_names::kMasterUpdate) {
    std::error_code code;
    fs::remove(*waiting, code);
  }
  // Deletes every name table found at the start except the one just written. A failure here only
  // adds a note, because the update is already in place.
  for (const fs::path& old_table : tables) {
    if (!changes.empty() && old_table == table) continue;
    std::error_code code;
    fs::remove(old_table, code);
    if (code) {
      report.notes.push_back("Could not delete " + old_table.string() + ": " + code.message() +
                             "; delete it by hand, or the update applies it.");
    }
  }

  if (!sources.banding.empty()) {
    // Band codes belong to the program folder, which is the data set's parent and is shared by its
    // data sets.
    const fs::path program_folder = folder.parent_path();
    std::vector<BandersCode> banders = BandersCodesOf(banding);
    NoteWhatBirdsBecame(fresh, banders);
    // The banders' codes first: the world codes each data set makes again
    // (this one after the update) take them from there.
    if (!SaveBandersCodes(program_folder, banders, error) ||
        !SaveNorthAmericanBandCodeFiles(
            program_folder, quillo::MakeNorthAmericanBandCodeLines(world, banders), error)) {
      // The update file and name table stay written, so the message says so in front of the
      // underlying error.
      if (error)
        error->insert(0, std::string(file_names::kMasterUpdate) +
                             " was written, but the band codes of the program folder were not: ");
      return false;
    }
    // Reported only after both the banders' codes and the North American files are saved.
    report.band_codes_written = true;
  }
  return true;
}

namespace {

// "1 English-name change", "2 English-name changes".
std::string Counted(size_t count, const std::string& thing) {
  // The plural is made by adding "s" for every count except 1, including 0.
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

// Builds one line per fact in a fixed order: what was written, the name table, unmatched species,
// left-out renames, species with sightings that need attention, band codes, notes, and finally the
// instruction to apply the update in the program.
std::vector<std::string> MasterUpdateSummary(const MasterUpdateSources& sources,
                                             const MasterUpdateReport& report) {
  std::vector<std::string> lines;
  const std::string folder = sources.data_set.string();
  lines.push_back(
      "Wrote " + folder + "/" + file_names::kMasterUpdate + ": " + std::to_string(report.species) +
      " species in " + std::to_string(report.families) + " families, " +
      std::to_string(report.north_american) + " on the North American list" +
      (report.north_american_carried ? " (flags kept from the data set's birds)" : "") + ".");
  if (report.renames > 0) {
    lines.push_back("Wrote " + folder + "/" + kNewestNameTable + ": " +
                    Counted(report.renames, "English-name change") + ".");
  } else {
    lines.push_back("No English name changes: no name table.");
  }
  lines.push_back("Species of the data set's " + std::to_string(report.listed) +
                  " without a counterpart in the new list by either name: " +
                  std::to_string(report.without_counterpart) + ".");
  // Left-out renames are explained differently depending on whether any of them belong to species
  // with sightings and whether there is one or several.
  if (report.renames_left_out > 0) {
    const std::string cut = "The update reads at most " + std::to_string(kNameChangeMax) +
                            " name changes; " + std::to_string(report.renames_left_out) +
                            (report.renames_left_out == 1 ? " was" : " were") + " left out";
    if (report.renames_left_out_seen.empty()) {
      lines.push_back(cut +
                      (report.renames_left_out == 1
                           ? ", not of a species with sightings, so the update's match does not "
                             "need it."
                           : ", none of them of a species with sightings, so the update's "
                             "match needs none of them."));
    } else {
      lines.push_back(cut + ", " + std::to_string(report.renames_left_out_seen.size()) +
                      " of them of species with sightings. Rename these by hand first (Edit > "
                      "Edit Species/Family Name), then run this command again with --force:");
      for (const std::string& change : report.renames_left_out_seen) lines.push_back("  " + change);
    }
  }
  // Unmatched species with sightings are listed one per indented line.
  if (!report.without_counterpart_seen.empty()) {
    lines.push_back(
        "Of them with sightings, which the update lists in UPDEXCEP.TXT and stops "
        "on until their sightings are moved: " +
        std::to_string(report.without_counterpart_seen.size()) + ".");
    for (const std::string& name : report.without_counterpart_seen) lines.push_back("  " + name);
  }
  if (!report.english_only_seen.empty()) {
    lines.push_back(
        "Species with sightings found in the new list by their English name only, "
        "where the update moves their sightings: " +
        std::to_string(report.english_only_seen.size()) + ".");
    for (const std::string& name : report.english_only_seen) lines.push_back("  " + name);
  }
  // Mentioned only when the band-code files were actually saved.
  if (report.band_codes_written) {
    lines.push_back("Wrote the North American band codes and the banders' codes (" +
                    std::string(file_names::kBandersCodes) + ") of the program folder " +
                    sources.data_set.parent_path().string() +
                    " for the new list; they serve every data set there. The world band codes of "
                    "this data set are made again when the update is applied; those of another "
                    "data set, with Utilities > Create World Bandcode Files there.");
  }
  // Notes gathered while writing, such as an unreadable sighting file or a table that could not be
  // deleted, come last before the instruction.
  for (const std::string& note : report.notes) lines.push_back("Note: " + note);
  lines.push_back(
      "Now open the data set in Quillo and choose Utilities > Update Master "
      "Checklist (from update file).");
  return lines;
}

}  // namespace quillo::data
