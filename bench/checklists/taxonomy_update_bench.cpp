// A data set moved to a newer taxonomy on the full world taxonomy with about
// 100,000 sightings: the builder's update file, the update the menu item runs
// (name table, match, every sighting rewritten, the new master in place),
// and the next start's finishing work (index rebuild and marks).
//
//   taxonomy_update_bench [--public-data=FOLDER] [--outings=N]
//
// A program folder is made under $TMPDIR (or /tmp) from the taxonomy, North
// American and banding lists in FOLDER (the public data folder unless told)
// with N outings of made-up sightings (3,340 unless told, about 100,000
// sightings), and removed at the end. The newer edition is made from the
// taxonomy at run time: every 80th species renamed and a species split off
// after every 500th, so that every later species number moves. Without the
// taxonomy file the bench says so and measures nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/silent_ui.h"
#include "checklists/master_update.h"
#include "core/files/master_file.h"
#include "core/files/sighting_start.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "data/csv_table.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "data/master_update_builder.h"
#include "engine/isam.h"

namespace quillo::bench {
namespace {

namespace fs = std::filesystem;

using quillo::bench::SilentUi;

struct Context {
  fs::path public_data, home, data_set, older, newer;
  // The data set before the update file, with it, and after the update.
  fs::path made, waiting, updated;
  SilentUi ui;
};
Context* g_context = nullptr;

// What a CSV field needs to be read back as it was.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The newer edition, made from the older: every 80th species renamed, and a
// new species after every 500th.
bool MakeNewerEdition(const fs::path& older, const fs::path& newer) {
  data::CsvTable table;
  std::string error;
  if (!data::ReadCsvFile(older, table, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  const int order = table.Column("TAXON_ORDER"), category = table.Column("CATEGORY"),
            code = table.Column("SPECIES_CODE"), english = table.Column("PRIMARY_COM_NAME"),
            scientific = table.Column("SCI_NAME");
  std::string text;
  auto line = [&text](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) text += ',';
      text += CsvField(fields[i]);
    }
    text += "\n";
  };
  line(table.header);
  int species = 0;
  for (auto row : table.rows) {
    const bool is_species = row[static_cast<size_t>(category)] == "species";
    if (is_species && ++species % 80 == 0)
      row[static_cast<size_t>(english)] = "Renamed " + row[static_cast<size_t>(code)];
    line(row);
    if (is_species && species % 500 == 0) {
      auto split = row;
      const std::string genus = row[static_cast<size_t>(scientific)].substr(
          0, row[static_cast<size_t>(scientific)].find(' '));
      split[static_cast<size_t>(order)] += ".5";  // between the row and the next
      split[static_cast<size_t>(code)] = "split" + std::to_string(species);
      split[static_cast<size_t>(english)] = "Split " + std::to_string(species);
      split[static_cast<size_t>(scientific)] = genus + " novus" + std::to_string(species);
      line(split);
    }
  }
  return ReplaceFileSafely(newer, text, &error);
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

void BM_WriteUpdateFile(benchmark::State& run) {
  Context& c = *g_context;
  for (auto _ : run) {
    run.PauseTiming();
    CopyFolder(c.made, c.data_set);
    run.ResumeTiming();
    data::MasterUpdateSources sources;
    sources.data_set = c.data_set;
    sources.taxonomy = c.newer;
    sources.made_from = c.older;
    sources.north_america = c.public_data / "NACC_list_species.csv";
    data::MasterUpdateReport report;
    std::string error;
    if (!data::WriteMasterUpdate(sources, report, &error)) run.SkipWithError(error.c_str());
    run.counters["renames"] = static_cast<double>(report.renames);
    run.counters["species"] = static_cast<double>(report.species);
  }
}
BENCHMARK(BM_WriteUpdateFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The menu item's Start: every question answered Yes.
void BM_UpdateFromStartToClose(benchmark::State& run) {
  Context& c = *g_context;
  int progress = 0;
  for (auto _ : run) {
    run.PauseTiming();
    CopyFolder(c.waiting, c.data_set);
    AppState state;
    state.DataDir = c.data_set;
    LoadMaster(state, c.ui);
    SetWorldMode(state);
    SightingFile sightings(c.ui, (c.data_set / file_names::kSightings).string());
    progress = 0;
    UpdateHooks hooks;
    hooks.progress = [&progress](int) { ++progress; };
    run.ResumeTiming();
    RunMasterUpdate(state, c.ui, sightings, hooks);
    if (!state.MasterUpdated || fs::exists(c.data_set / file_names::kMasterUpdate))
      run.SkipWithError("the update did not finish");
  }
  // The window's gauge moves at each of these.
  run.counters["progress_updates"] = progress;
}
BENCHMARK(BM_UpdateFromStartToClose)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the next opening does after an update: the indexes rebuilt under the
// new numbers, then the seen and checklist marks.
void BM_NextStartFinishesTheUpdate(benchmark::State& run) {
  Context& c = *g_context;
  for (auto _ : run) {
    run.PauseTiming();
    CopyFolder(c.updated, c.data_set);
    AppState state;
    state.DataDir = c.data_set;
    LoadMaster(state, c.ui);
    SetWorldMode(state);
    SightingFile sightings(c.ui, (c.data_set / file_names::kSightings).string());
    run.ResumeTiming();
    if (!RebuildSightingIndexes(state, c.ui, sightings) ||
        !SetSubListSighted(state, c.ui, sightings, 16) || !SetSighted(state, c.ui, sightings))
      run.SkipWithError("the next start's work failed");
  }
}
BENCHMARK(BM_NextStartFinishesTheUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

bool Prepare(Context& c, int outings) {
  const char* tmp = std::getenv("TMPDIR");
  c.home = fs::path(tmp ? tmp : "/tmp") / ("taxonomy_update_bench_" + std::to_string(getpid()));
  c.older = c.public_data / "eBird_taxonomy_v2024.csv";
  c.newer = c.home / "newer_edition.csv";
  fs::create_directories(c.home);
  if (!MakeNewerEdition(c.older, c.newer)) return false;
  data::HomeSources sources;
  sources.taxonomy = c.older;
  sources.north_america = c.public_data / "NACC_list_species.csv";
  sources.banding = c.public_data / "IBP-AOS-LIST21.csv";
  sources.iso_codes = data::DefaultIsoCodesFolder();
  sources.outings = outings;
  sources.first_year = 1995;
  data::HomeReport report;
  std::string error;
  if (!data::MakeProgramFolder(c.home / "home", sources, report, &error)) {
    std::fprintf(stderr, "Cannot make the program folder: %s\n", error.c_str());
    return false;
  }
  std::printf("made %s: %zu species, %d sightings\n", (c.home / "home").c_str(), report.species,
              report.sightings);
  // The builder starts and stops the engine itself; from here on it runs.
  quillo::engine::IsamStart(0, 24);
  c.data_set = c.home / "home" / "SAMPLE";
  c.made = c.home / "made";
  c.waiting = c.home / "waiting";
  c.updated = c.home / "updated";
  CopyFolder(c.data_set, c.made);

  // The update file once, then the update once, for the later stages.
  data::MasterUpdateSources update;
  update.data_set = c.data_set;
  update.taxonomy = c.newer;
  update.made_from = c.older;
  update.north_america = sources.north_america;
  data::MasterUpdateReport written;
  if (!data::WriteMasterUpdate(update, written, &error)) {
    std::fprintf(stderr, "Cannot write the update file: %s\n", error.c_str());
    return false;
  }
  for (const std::string& line : data::MasterUpdateSummary(update, written))
    std::printf("%s\n", line.c_str());
  CopyFolder(c.data_set, c.waiting);
  AppState state;
  state.DataDir = c.data_set;
  SightingFile sightings(c.ui, (c.data_set / file_names::kSightings).string());
  if (!LoadMaster(state, c.ui)) return false;
  SetWorldMode(state);
  RunMasterUpdate(state, c.ui, sightings, {});
  if (!state.MasterUpdated) {
    std::fprintf(stderr, "The update did not run to its end.\n");
    return false;
  }
  CopyFolder(c.data_set, c.updated);
  return true;
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
  using namespace quillo::bench;
  Context context;
  context.public_data = QUILLO_PUBLIC_DATA_DIR;
  int outings = 3340;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--public-data=", 0) == 0)
      context.public_data = arg.substr(14);
    else if (arg.rfind("--outings=", 0) == 0)
      outings = std::atoi(arg.c_str() + 10);
    else
      rest.push_back(argv[i]);
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  const fs::path taxonomy = context.public_data / "eBird_taxonomy_v2024.csv";
  if (!fs::exists(taxonomy)) {
    std::printf("taxonomy_update_bench: skipped, %s is not there.\n", taxonomy.c_str());
    return 0;
  }
  g_context = &context;
  int status = 0;
  if (Prepare(context, outings)) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    status = 1;
  }
  benchmark::Shutdown();
  quillo::engine::IsamStop();
  std::error_code code;
  fs::remove_all(context.home, code);
  return status;
}
