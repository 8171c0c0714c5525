// The census tables against SQLite GROUP BY queries, on a data set made by
// the program-folder builder.
//
//   census_bench --data-set=FOLDER [--alternate[=ROUNDS]] [Google Benchmark flags]
//
// FOLDER is a data-set folder (SIGHTING.DAT/.IX, PLACES.QLO, MASTER.QLO).
// The sightings are copied once into two SQLite databases in a new folder
// under $TMPDIR (or /tmp): one with SQLite's defaults (WAL,
// synchronous=FULL) and one set up as for a desktop program (also exclusive
// locking, an 8 MB cache and a 256 MB memory map), with indexes on species,
// place and date. Our side is the whole census run: the species check
// against the list, the count, "DIST.TMP" written and handed to the output
// engine (whose viewer does nothing here). SQLite's side is the query a
// developer would write, its rows gathered into per-species columns. Before
// timing, every workload must give the same numbers from all three; the
// stores then take turns within each round, the order reversed every other
// round. The table at the end gives the median of each and SQLite's faster
// time divided by ours.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/reports/sqlite_bench_support.h"
#include "core/files/master_file.h"
#include "core/files/places_file.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_lists.h"
#include "engine/isam.h"
#include "reports/census_report.h"
#include "reports/report_output.h"

namespace quillo::bench {
namespace {

namespace fs = std::filesystem;

// species -> the twelve column counts
using Census = std::map<int, std::array<int64_t, 12>>;

struct Workload {
  std::string name;
  int kind = 8;
  ReportCritType criteria;
  int day_count = 12;
  std::string sql;  // rows of (species, column key, sum)
  std::vector<int64_t> parameters;
  // The column (1..12) of a row's column key.
  std::function<int(int64_t)> column;
};

class Database : public SqliteDatabase {
 public:
  using SqliteDatabase::SqliteDatabase;
  Census Query(const Workload& w) {
    sqlite3_stmt* statement = Prepared(w.sql);
    sqlite3_reset(statement);
    int k = 1;
    for (int64_t value : w.parameters) sqlite3_bind_int64(statement, k++, value);
    Census census;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const int column = w.column(sqlite3_column_int64(statement, 1));
      if (column < 1) continue;
      census[sqlite3_column_int(statement, 0)][static_cast<size_t>(column - 1)] +=
          sqlite3_column_int64(statement, 2);
    }
    return census;
  }
};

void CopySightings(SightingFile& file, const fs::path& db_file) {
  fs::remove(db_file);
  Database db(db_file, false);
  db.Exec(
      "CREATE TABLE sighting(id INTEGER PRIMARY KEY, species INTEGER, place INTEGER, "
      "date INTEGER, quantity INTEGER)");
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepared("INSERT INTO sighting VALUES (?1,?2,?3,?4,?5)");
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
    sqlite3_bind_int(insert, 5, r.quantity);
    sqlite3_step(insert);
  }
  db.Exec("COMMIT");
  db.Exec("CREATE INDEX sighting_species ON sighting(species)");
  db.Exec("CREATE INDEX sighting_place ON sighting(place)");
  db.Exec("CREATE INDEX sighting_date ON sighting(date)");
  db.Exec("ANALYZE");
}

struct Context {
  AppState state;
  QuietUi ui;
  std::unique_ptr<SightingFile> file;
  std::unique_ptr<Database> sqlite, desktop;
  ReportDevices devices;
  SpeciesNodeTable table;
  fs::path dist_file;
  std::vector<Workload> workloads;
  RoundSeconds seconds;
};

Context* g_context = nullptr;

std::vector<Workload> MakeWorkloads(Context& c) {
  std::map<int, int> per_place;
  std::array<uint8_t, kSightingRecSize> bytes{};
  int last_year = 1930;
  const int32_t last = engine::FileLen(c.file->SightFile()) - 1;
  for (int32_t ref = 1; ref <= last; ++ref) {
    engine::GetRec(c.file->SightFile(), ref, bytes);
    const SightingRecType r = UnpackSighting(bytes.data());
    if (r.link != 0) continue;
    ++per_place[r.place];
    last_year = std::max(last_year, 1930 + r.date / 10000);
  }
  const int busiest_place =
      std::max_element(per_place.begin(), per_place.end(), [](auto& a, auto& b) {
        return a.second < b.second;
      })->first;
  const PlaceChainType chain =
      MakePlaceChain(c.state.Places, FindPlace(c.state.Places, busiest_place));
  const int state_slot = chain[4] ? chain[4] : FindPlace(c.state.Places, busiest_place);
  const int16_t state_place = c.state.Places[state_slot].place_number;
  const PlaceList state_places = PlaceListSort(c.state.Places, state_place);
  std::printf("state %s with %zu places; last year %d\n", c.state.Places[state_slot].name.c_str(),
              state_places.size(), last_year);

  const std::string sum_by =
      "SELECT species, %s AS period, SUM(quantity) FROM sighting WHERE date BETWEEN ?1 AND ?2";
  auto query = [&](const char* period, bool by_state) {
    char text[400];
    std::snprintf(text, sizeof text, sum_by.c_str(), period);
    return std::string(text) + (by_state ? " AND place IN " + InList(state_places) : "") +
           " GROUP BY species, period";
  };
  std::vector<Workload> list;
  for (bool by_state : {false, true}) {
    const std::string suffix = by_state ? "_state" : "";
    ReportCritType place;
    if (by_state) {
      place.place_set = true;
      place.place_number = state_place;
      place.place_name = c.state.Places[state_slot].name;
    }
    {
      // Twelve months from July of the year before the last.
      Workload w;
      w.name = "kind8_12_months" + suffix;
      w.kind = 8;
      w.criteria = place;
      w.criteria.date_set = true;
      w.criteria.start = (last_year - 1 - 1930) * 10000 + 700;
      w.sql = query("date / 100", by_state);
      w.parameters = {Code(last_year - 1, 7, 1), Code(last_year, 6, 31)};
      // Columns from July: the month's offset from the start.
      w.column = [](int64_t year_month) {
        return static_cast<int>((year_month % 100 + 5) % 12) + 1;
      };
      list.push_back(w);
    }
    {
      Workload w;
      w.name = "kind9_10_years" + suffix;
      w.kind = 9;
      w.criteria = place;
      w.criteria.date_set = true;
      w.criteria.start = (last_year - 9 - 1930) * 10000 + 10;
      w.sql = query("date / 100 % 100", by_state);
      w.parameters = {Code(last_year - 9, 1, 0), Code(last_year, 12, 31)};
      w.column = [](int64_t month) { return static_cast<int>(month); };
      list.push_back(w);
    }
    {
      // Twelve days from 1 May of the last year.
      Workload w;
      w.name = "kind11_12_days" + suffix;
      w.kind = 11;
      w.criteria = place;
      w.criteria.date_set = true;
      w.criteria.start = Code(last_year, 5, 1);
      w.day_count = 12;
      w.sql = query("date", by_state);
      w.parameters = {Code(last_year, 5, 1), Code(last_year, 5, 12)};
      w.column = [](int64_t date) { return static_cast<int>(date % 100); };
      list.push_back(w);
    }
  }
  return list;
}

Census RunOurs(Context& c, const Workload& w) {
  PrintOptType options;
  options.destination = kToViewer;
  CensusSetup setup;
  setup.day_count = w.day_count;
  setup.dist_file = c.dist_file;
  setup.table = &c.table;
  CensusResult result;
  BuildDistributionReport(c.state, c.ui, c.devices, *c.file, options, w.criteria,
                          static_cast<uint8_t>(w.kind), setup, nullptr, &result);
  Census census;
  std::ifstream in(c.dist_file, std::ios::binary);
  uint8_t bytes[kCensusRowSize];
  while (in.read(reinterpret_cast<char*>(bytes), kCensusRowSize)) {
    const CensusRowType row = UnpackCensusRow(bytes);
    if (row.type != 1) continue;
    auto& counts = census[row.species];
    for (size_t i = 0; i < 12; ++i) counts[i] = row.counts[i];
  }
  return census;
}

// Only the run itself is timed on our side: the file it wrote is read back
// for the comparison, not in the loop.
void TimeOurs(Context& c, const Workload& w) {
  PrintOptType options;
  options.destination = kToViewer;
  CensusSetup setup;
  setup.day_count = w.day_count;
  setup.dist_file = c.dist_file;
  setup.table = &c.table;
  BuildDistributionReport(c.state, c.ui, c.devices, *c.file, options, w.criteria,
                          static_cast<uint8_t>(w.kind), setup);
}

// SQLite leaves out sums of zero birds that our census keeps as rows of
// zeros; both forms are brought to the same one before comparing.
Census WithoutZeroRows(Census census) {
  for (auto it = census.begin(); it != census.end();) {
    const bool zero =
        std::all_of(it->second.begin(), it->second.end(), [](int64_t v) { return v == 0; });
    it = zero ? census.erase(it) : std::next(it);
  }
  return census;
}

void Run(benchmark::State& run, const Workload* w, const std::string& store) {
  Context& c = *g_context;
  for (auto _ : run) {
    if (store == "quillo") {
      TimeOurs(c, *w);
    } else {
      Census census = store == "sqlite" ? c.sqlite->Query(*w) : c.desktop->Query(*w);
      benchmark::DoNotOptimize(census.size());
    }
  }
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
  using namespace quillo;
  using namespace quillo::bench;
  BenchArguments arguments = ParseBenchArguments(argc, argv);
  const std::string data_set = arguments.data_set;
  const int rounds = arguments.rounds;
  std::vector<char*>& rest = arguments.rest;
  if (data_set.empty()) {
    std::fprintf(stderr, "usage: census_bench --data-set=FOLDER [--alternate[=ROUNDS]]\n");
    return 2;
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());

  Context context;
  g_context = &context;
  context.state.DataDir = data_set;
  if (!LoadPlaces(context.state, context.ui) || !LoadMaster(context.state, context.ui)) {
    std::fprintf(stderr, "Cannot read the places or the master checklist of %s: %s\n",
                 data_set.c_str(), context.ui.last.c_str());
    return 1;
  }
  engine::IsamStart(0, 24);
  context.file = std::make_unique<SightingFile>(
      context.ui, (fs::path(data_set) / file_names::kSightings).string());
  if (!context.file->OpenSF()) {
    std::fprintf(stderr, "Cannot open the sighting file of %s\n", data_set.c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  const fs::path folder =
      fs::path(tmp ? tmp : "/tmp") / ("census_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  CopySightings(*context.file, folder / "sqlite.db");
  fs::copy_file(folder / "sqlite.db", folder / "desktop.db");
  context.sqlite = std::make_unique<Database>(folder / "sqlite.db", false);
  context.desktop = std::make_unique<Database>(folder / "desktop.db", true);
  context.workloads = MakeWorkloads(context);
  // The sighting file stays open, as SQLite's databases do.
  context.dist_file = folder / "DIST.TMP";
  context.devices.ShowViewer = [](int, const ReportRun&, const ReportInput&) { return false; };

  bool equal = true;
  for (const Workload& w : context.workloads) {
    const Census ours = WithoutZeroRows(RunOurs(context, w));
    const Census theirs = WithoutZeroRows(context.sqlite->Query(w));
    const Census desktop = WithoutZeroRows(context.desktop->Query(w));
    int64_t birds = 0;
    for (const auto& [species, counts] : ours)
      for (int64_t v : counts) birds += v;
    std::printf("%-24s %6zu species %9lld birds%s\n", w.name.c_str(), ours.size(),
                static_cast<long long>(birds),
                ours == theirs && ours == desktop ? "" : "  DIFFERENT from SQLite");
    equal = equal && ours == theirs && ours == desktop;
    if (!context.ui.last.empty()) std::printf("  message: %s\n", context.ui.last.c_str());
  }
  if (!equal) return 1;

  for (int round = 0; round < rounds; ++round) {
    for (const Workload& w : context.workloads) {
      std::vector<std::string> stores = {"quillo", "sqlite", "sqlite_desktop"};
      if (round % 2) std::reverse(stores.begin(), stores.end());
      for (const std::string& store : stores) {
        benchmark::RegisterBenchmark((w.name + "/" + store + "/" + std::to_string(round)).c_str(),
                                     [w = &w, store](benchmark::State& run) { Run(run, w, store); })
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  RoundCollector collector(context.seconds);
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%-24s %12s %12s %16s %10s\n", "workload", "quillo ms", "sqlite ms",
              "sqlite_desk ms", "sqlite/us");
  for (const Workload& w : context.workloads) {
    auto& s = context.seconds[w.name];
    if (s["quillo"].empty()) continue;
    const double ours = Median(s["quillo"]), plain = Median(s["sqlite"]),
                 desk = Median(s["sqlite_desktop"]);
    std::printf("%-24s %12.3f %12.3f %16.3f %10.2f\n", w.name.c_str(), ours * 1e3, plain * 1e3,
                desk * 1e3, std::min(plain, desk) / ours);
  }
  context.sqlite.reset();
  context.desktop.reset();
  context.file->CloseSF();
  engine::IsamStop();
  fs::remove_all(folder);
  return 0;
}
