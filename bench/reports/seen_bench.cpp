// The species seen and not seen reports' walk against SQLite, on a data set
// made by the program-folder builder.
//
//   seen_bench --data-set=FOLDER [--alternate[=ROUNDS]] [Google Benchmark flags]
//
// FOLDER is a data-set folder (SIGHTING.DAT/.IX, PLACES.QLO, MASTER.QLO). The
// sightings are copied once into two SQLite databases in a new folder under
// $TMPDIR (or /tmp), one with SQLite's defaults and one set up as for a
// desktop program, each with indexes on species, place and date. Every
// workload marks the species of the World list seen under the criteria (kind
// 6) or not seen (kind 7) with our walk of the species index, and asks both
// databases for SELECT DISTINCT species under the same criteria (kind 7
// takes the list's species the answer lacks). The species sets must agree
// before anything is timed. The table at the end gives the median time of
// each and SQLite's faster time divided by ours.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/files/master_file.h"
#include "core/files/places_file.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_lists.h"
#include "engine/isam.h"
#include "reports/checklist_report.h"
#include "bench/reports/sqlite_bench_support.h"

namespace quillo::bench {
namespace {

namespace fs = std::filesystem;

// SQLite's distinct species for `sql`, its numbers bound first, then `text`.
std::vector<int> Species(SqliteDatabase& db, const std::string& sql,
                         const std::vector<int64_t>& numbers, const std::string& text) {
  sqlite3_stmt* statement = db.Prepared(sql);
  sqlite3_reset(statement);
  int k = 1;
  for (int64_t value : numbers) sqlite3_bind_int64(statement, k++, value);
  if (!text.empty()) sqlite3_bind_text(statement, k, text.c_str(), -1, SQLITE_STATIC);
  std::vector<int> species;
  while (sqlite3_step(statement) == SQLITE_ROW) species.push_back(sqlite3_column_int(statement, 0));
  return species;
}

void CopySightings(SightingFile& file, const fs::path& db_file) {
  fs::remove(db_file);
  SqliteDatabase db(db_file, false);
  db.Exec(
      "CREATE TABLE sighting(id INTEGER PRIMARY KEY, species INTEGER, place INTEGER, "
      "date INTEGER, nation TEXT, regions INTEGER, comment TEXT)");
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepared("INSERT INTO sighting VALUES (?1,?2,?3,?4,?5,?6,?7)");
  const int32_t last = engine::FileLen(file.SightFile()) - 1;
  std::array<uint8_t, kSightingRecSize> bytes{};
  for (int32_t ref = 1; ref <= last; ++ref) {
    engine::GetRec(file.SightFile(), ref, bytes);
    const SightingRecType r = UnpackSighting(bytes.data());
    if (!engine::IsamOK || r.link != 0) continue;
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, ref);
    sqlite3_bind_int(insert, 2, r.species);
    sqlite3_bind_int(insert, 3, r.place);
    sqlite3_bind_int(insert, 4, r.date);
    sqlite3_bind_text(insert, 5, r.nation.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 6, r.regions);
    sqlite3_bind_text(insert, 7, r.comment.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
  }
  db.Exec("COMMIT");
  db.Exec("CREATE INDEX sighting_species ON sighting(species)");
  db.Exec("CREATE INDEX sighting_place ON sighting(place)");
  db.Exec("CREATE INDEX sighting_date ON sighting(date)");
  db.Exec("ANALYZE");
}

struct Workload {
  std::string name;
  int kind = 6;
  SeenWalkSetup setup;
  std::string sql;
  std::vector<int64_t> numbers;
  std::string text;
};

struct Context {
  AppState state;
  QuietUi ui;
  std::unique_ptr<SightingFile> file;
  std::unique_ptr<SqliteDatabase> sqlite, desktop;
  std::vector<int> list_species;  // the World list's species, in order
  std::vector<Workload> workloads;
  RoundSeconds seconds;
};

Context* g_context = nullptr;

std::vector<Workload> MakeWorkloads(Context& c) {
  std::map<int, int> per_place;
  int last_year = 1930;
  std::array<uint8_t, kSightingRecSize> bytes{};
  const int32_t last = engine::FileLen(c.file->SightFile()) - 1;
  for (int32_t ref = 1; ref <= last; ++ref) {
    engine::GetRec(c.file->SightFile(), ref, bytes);
    const SightingRecType r = UnpackSighting(bytes.data());
    if (r.link != 0) continue;
    ++per_place[r.place];
    last_year = std::max(last_year, 1930 + r.date / 10000);
  }
  const int busiest = std::max_element(per_place.begin(), per_place.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
  const PlaceChainType chain = MakePlaceChain(c.state.Places, FindPlace(c.state.Places, busiest));
  const int state_slot = chain[4] ? chain[4] : FindPlace(c.state.Places, busiest);
  const int16_t state_place = c.state.Places[state_slot].place_number;
  const PlaceList state_places = PlaceListSort(c.state.Places, state_place);
  std::printf("state %s with %zu places; last year %d\n", c.state.Places[state_slot].name.c_str(),
              state_places.size(), last_year);
  const char* kWord = "SINGING";

  std::vector<Workload> list;
  for (int kind : {6, 7}) {
    const std::string k = kind == 6 ? "seen_" : "not_seen_";
    Workload all{k + "all", kind, {}, "SELECT DISTINCT species FROM sighting", {}, {}};
    list.push_back(all);
    Workload year{k + "one_year",
                  kind,
                  {},
                  "SELECT DISTINCT species FROM sighting WHERE date BETWEEN ?1 AND ?2",
                  {Code(last_year, 1, 1), Code(last_year, 12, 31)},
                  {}};
    year.setup.criteria.date_set = true;
    year.setup.date_from = Code(last_year, 1, 1);
    year.setup.date_to = Code(last_year, 12, 31);
    list.push_back(year);
    Workload place{
        k + "state", kind,
        {},          "SELECT DISTINCT species FROM sighting WHERE place IN " + InList(state_places),
        {},          {}};
    place.setup.criteria.place_set = true;
    place.setup.criteria.place_number = state_place;
    place.setup.places = state_places;
    list.push_back(place);
    Workload word{k + "key_word",
                  kind,
                  {},
                  "SELECT DISTINCT species FROM sighting WHERE "
                  "instr(' ' || upper(comment) || ' ', ?1) > 0",
                  {},
                  kWord};
    word.setup.criteria.key_word_set = true;
    word.setup.criteria.key_word = kWord;
    list.push_back(word);
  }
  for (Workload& w : list) {
    w.setup.kind = w.kind;
    w.setup.criteria.nation_code = "..";
  }
  return list;
}

// Our walk, as the report makes it: its answer is the marks it leaves on the
// list, which the report's pages read.
void WalkOurs(Context& c, const Workload& w) {
  ChecklistInput out;
  std::string error;
  std::unique_ptr<SpeciesOrderedSightings> source = SeenSightingsSource(*c.file, w.setup);
  if (!WalkSeenSpecies(c.state.WorldList.head(), *source, w.setup, out, error)) {
    std::fprintf(stderr, "walk failed: %s\n", error.c_str());
    std::exit(1);
  }
  benchmark::DoNotOptimize(out);
}

// Our walk, then the marked species of the list gathered to compare with
// SQLite's answer.
std::vector<int> RunOurs(Context& c, const Workload& w) {
  WalkOurs(c, w);
  std::vector<int> species;
  for (const SpeciesNode* node = c.state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily() && (node->record.checklist_bits & kReportMark))
      species.push_back(node->record.species_number);
  return species;
}

// SQLite's distinct species; kind 7 keeps the list's species it lacks.
std::vector<int> RunSql(Context& c, SqliteDatabase& db, const Workload& w) {
  std::vector<int> seen = Species(db, w.sql, w.numbers, w.text);
  if (w.kind == 6) return seen;
  std::vector<char> found(32768, 0);
  for (int s : seen) found[static_cast<size_t>(s & 0x7FFF)] = 1;
  std::vector<int> not_seen;
  for (int s : c.list_species)
    if (!found[static_cast<size_t>(s & 0x7FFF)]) not_seen.push_back(s);
  return not_seen;
}

void Run(benchmark::State& run, const Workload* w, const std::string& store) {
  Context& c = *g_context;
  size_t rows = 0;
  if (store == "quillo") {
    // The report reads the marks the walk leaves on the list; gathering them
    // again into a vector is only the bench's check, so it comes after the
    // timed loop.
    for (auto _ : run) WalkOurs(c, *w);
    rows = RunOurs(c, *w).size();
  } else {
    for (auto _ : run) {
      std::vector<int> species =
          store == "sqlite" ? RunSql(c, *c.sqlite, *w) : RunSql(c, *c.desktop, *w);
      rows = species.size();
      benchmark::DoNotOptimize(species.data());
    }
  }
  run.counters["species"] = static_cast<double>(rows);
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
  using namespace quillo;
  using namespace quillo::bench;
  BenchArguments args = ParseBenchArguments(argc, argv);
  const std::string& data_set = args.data_set;
  const int rounds = args.rounds;
  std::vector<char*>& rest = args.rest;
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());

  Context context;
  g_context = &context;
  context.state.DataDir = data_set;
  context.state.ProgDir = fs::path(data_set).parent_path();
  if (!LoadPlaces(context.state, context.ui) || !LoadMaster(context.state, context.ui)) {
    std::fprintf(stderr, "Cannot read the places or the master checklist of %s: %s\n",
                 data_set.c_str(), context.ui.last.c_str());
    return 1;
  }
  for (const SpeciesNode* node = context.state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) context.list_species.push_back(node->record.species_number);
  engine::IsamStart(0, 24);
  context.file = std::make_unique<SightingFile>(
      context.ui, (fs::path(data_set) / file_names::kSightings).string());
  if (!context.file->OpenSF()) {
    std::fprintf(stderr, "Cannot open the sighting file of %s\n", data_set.c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  const fs::path folder = fs::path(tmp ? tmp : "/tmp") / ("seen_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  CopySightings(*context.file, folder / "sqlite.db");
  fs::copy_file(folder / "sqlite.db", folder / "desktop.db");
  context.sqlite = std::make_unique<SqliteDatabase>(folder / "sqlite.db", false);
  context.desktop = std::make_unique<SqliteDatabase>(folder / "desktop.db", true);
  context.workloads = MakeWorkloads(context);

  // The species sets must agree before anything is timed.
  bool equal = true;
  for (const Workload& w : context.workloads) {
    std::vector<int> ours = RunOurs(context, w);
    std::vector<int> theirs = RunSql(context, *context.sqlite, w);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::printf("%-20s %zu species\n", w.name.c_str(), ours.size());
    if (ours != theirs) {
      std::fprintf(stderr, "%s: ours %zu species, SQLite %zu\n", w.name.c_str(), ours.size(),
                   theirs.size());
      equal = false;
    }
  }
  if (!equal) return 1;

  for (int round = 0; round < rounds; ++round)
    for (const Workload& w : context.workloads)
      for (const char* store : round % 2 ? std::array{"desktop", "sqlite", "quillo"}
                                         : std::array{"quillo", "sqlite", "desktop"})
        benchmark::RegisterBenchmark((w.name + "/" + store + "/" + std::to_string(round)).c_str(),
                                     Run, &w, std::string(store))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
  RoundCollector collector(context.seconds);
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\n%-20s %10s %10s %10s %8s\n", "workload", "quillo ms", "sqlite ms", "desktop ms",
              "ratio");
  for (const Workload& w : context.workloads) {
    auto& s = context.seconds[w.name];
    const double ours = Median(s["quillo"]), sql = Median(s["sqlite"]), desk = Median(s["desktop"]);
    std::printf("%-20s %10.2f %10.2f %10.2f %8.2f\n", w.name.c_str(), ours * 1e3, sql * 1e3,
                desk * 1e3, std::min(sql, desk) / ours);
  }
  context.file->CloseSF();
  engine::IsamStop();
  fs::remove_all(folder);
  return 0;
}
