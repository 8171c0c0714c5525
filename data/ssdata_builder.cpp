/*
 * Turns the taxonomy's subspecies into plain source lines, writes them as the program folder's
 * source file, then runs the program's own subspecies build into the data folder, with the
 * record-file engine started only for that run. MakeSubspeciesLines feeds WriteSubspeciesData. The
 * build objects take ProgDir and DataDir from the shared AppState, so both are set before the
 * build starts. The build counts as done only when it succeeds, every source line is added and no
 * species is missed.
 */
#include "data/ssdata_builder.h"

#include <system_error>

#include "core/app_state.h"
#include "core/io/file_names.h"
#include "data/collecting_ui.h"
#include "engine/isam.h"
#include "entry/ssdata_file.h"
#include "entry/ssdata_source.h"

namespace quillo::data {

std::vector<std::string> MakeSubspeciesLines(const Taxonomy& taxonomy) {
  std::vector<std::string> lines;
  for (const auto& family : taxonomy.families) {
    for (const auto& species : family.species) {
      // A species without subspecies gets no line at all, not even its species line, so the source
      // holds only species that have groups.
      if (species.subspecies.empty()) continue;
      lines.push_back(SpeciesSourceLine(species.english, species.genus + " " + species.epithet));
      for (const auto& text : species.subspecies) lines.push_back(SubspeciesSourceLine(text));
    }
  }
  return lines;
}

bool WriteSubspeciesData(const std::filesystem::path& prog_dir,
                         const std::filesystem::path& data_dir, const Taxonomy& taxonomy,
                         AppState& state, size_t& subspecies, std::string* error) {
  subspecies = 0;
  const std::vector<std::string> lines = MakeSubspeciesLines(taxonomy);
  if (!WriteSubspeciesSource(prog_dir, lines, error)) return false;
  // The engine must run before SubspeciesData touches any record file; a zero result means it did
  // not start.
  if (engine::IsamStart(0, 24) == 0) {
    if (error) *error = "The record-file engine did not start.";
    return false;
  }
  state.ProgDir = prog_dir;
  state.DataDir = data_dir;
  CollectingUi ui;
  bool ok = false;
  int missed = 0;
  size_t added = 0;
  {
    // The braces end the data object's life before IsamStop. The && chain skips the later steps
    // once one of them fails.
    SubspeciesData data(state, ui);
    // Exactly the program's own build, minus its notice that it is building.
    ok = data.CreateSubspeciesFile() && ConvertSubspeciesSource(prog_dir, data_dir, ui) &&
         data.BuildSubspeciesFile();
    missed = data.MissedCount();
    added = static_cast<size_t>(data.AddedCount());
  }
  engine::IsamStop();
  std::error_code ec;
  // The converted text is removed from the data folder whatever the outcome; a failed removal is
  // ignored through ec.
  std::filesystem::remove(data_dir / file_names::kSubspeciesText, ec);
  // The count comes from the taxonomy, not from the built file, and is filled in even when the
  // build fails.
  for (const auto& family : taxonomy.families)
    for (const auto& species : family.species) subspecies += species.subspecies.size();
  // Species lines count too: two species with three subspecies each make 8 lines, so AddedCount
  // must be 8.
  if (ok && added != lines.size()) {
    if (error) *error = "The subspecies file in " + data_dir.string() + " misses some lines.";
    return false;
  }
  if (!ok || missed != 0) {
    if (error) {
      *error = "Cannot build the subspecies file in " + data_dir.string() + ": " +
               (ok ? std::to_string(missed) +
                         " species of the source are not in the master "
                         "checklist."
                   : ui.Joined());
    }
    return false;
  }
  return true;
}

}  // namespace quillo::data
