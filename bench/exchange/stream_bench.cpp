// The record stream at 100,000 records (one in ten with a note) against a
// data set of 10,000 species: the import from the last question to the
// refreshed counts, Write and Read of the stream file with its notes, and
// the text export of 100,000 listed records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/files/sighting_file.h"
#include "core/rules/place_levels.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "exchange/listing_export.h"
#include "exchange/stream_exchange.h"
#include "exchange/stream_import.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kSpecies = 10000;
constexpr int kRecords = 100000;

// Says Yes to every question but "Confirm each", and No to retries.
class QuietUi : public UiServices {
 protected:
  void PresentMessage(const std::string&) override {}
  void PresentInfo(const std::string&) override {}
  bool PresentConfirm(const std::string& text, bool) override {
    return text.find("Confirm each") == std::string::npos;
  }
  void PresentAttention(const std::string&) override {}
  int PresentChoice(ChoiceSetup&) override { return 1; }  // Replace
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}
};

fs::path WorkFolder() {
  static const fs::path folder = [] {
    fs::path made =
        fs::temp_directory_path() / ("quillo_stream_bench_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

// Every place slot filled with a unique name; each hangs under a place of
// the level above, so every place has a nation.
void FillPlaces(AppState& state) {
  for (int level = 1; level <= kPlaceLevels; ++level)
    for (int slot = LevelFirstSlot(level); slot <= LevelLastSlot(level); ++slot) {
      PlaceRecType& place = state.Places[slot];
      place = EmptyPlace();
      place.place_number = static_cast<int16_t>(slot);
      place.name = "Place " + std::to_string(slot);
      if (level < 6) place.parent = static_cast<int16_t>(LevelFirstSlot(level + 1) + slot % 40);
    }
}

// A data set of 10,000 species in families of 50, three checklist slots, an
// empty sighting file and an empty note file in `folder`.
void MakeDataSet(AppState& state, UiServices& ui, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  state.DataDir = folder;
  state.DataSetName = "BENCH";
  FillPlaces(state);
  int line = 0;
  for (int k = 1; k <= kSpecies; ++k) {
    if (k % 50 == 1) {
      MasterRecType family;
      family.english_name = "Family " + std::to_string(k / 50);
      family.genus = "ORDER";
      family.epithet = "FAMILY";
      state.WorldList.Append(family, static_cast<int16_t>(++line));
    }
    MasterRecType species;
    species.species_number = static_cast<int16_t>(k);
    species.english_name = "Species " + std::to_string(k);
    species.genus = "Genus";
    species.epithet = "epithet";
    species.aba_species = k % 3 == 0;
    state.WorldList.Append(species, static_cast<int16_t>(++line));
    if (species.aba_species) state.NAList.Append(species, 0);
  }
  state.CheckSlots[1] = {2251, 1 << 1};
  state.CheckSlots[2] = {1801, 1 << 2};
  state.CheckSlots[3] = {1360, 1 << 3};
  SetWorldMode(state);
  RefreshCounts(state);
  SightingFile sightings(ui, (folder / "SIGHTING").string());
  sightings.CreateSightingFile();
  NoteFile notes(ui, folder);
  notes.CreateNoteFile();
}

// The stream recorded in another data set with the same names, as a stream
// file of it reads in.
void FillStream(AppState& state) {
  std::mt19937 random(42);
  StreamRecords records;
  std::vector<std::vector<uint8_t>> notes;
  for (int k = 1; k <= kRecords; ++k) {
    SightingRecType record;
    record.species = static_cast<int16_t>(1 + random() % kSpecies);
    record.place = static_cast<int16_t>(1 + random() % 450);
    record.date = static_cast<DateCodeType>((random() % 100) * 10000 + (1 + random() % 12) * 100 +
                                            1 + random() % 28);
    record.nation = "US";
    record.regions = (random() % 2) ? 0x0Fu : 0x2000u;
    record.comment = "Comment " + std::to_string(k) + " /AB";
    record.quantity = 1;
    record.note_number = k % 10 == 0 ? k / 10 : 0;
    records.push_back(MakeStreamRecord(state, record));
    if (record.note_number != 0) {
      NoteRecType note;
      note.number = record.note_number;
      for (int line = 0; line < 5; ++line)
        note.lines[line] = "A line of the note " + std::to_string(line);
      notes.push_back(PackNote(note));
    }
  }
  AppendStreamBatch(state, std::move(records), std::move(notes));
  state.Stream.StreamSource = "ELSE";
}

void BM_ImportStream(benchmark::State& run) {
  engine::IsamStart(0, 24);
  for (auto _ : run) {
    run.PauseTiming();
    auto state = std::make_unique<AppState>();
    QuietUi ui;
    MakeDataSet(*state, ui, WorkFolder() / "IMPORT");
    FillStream(*state);
    run.ResumeTiming();
    StreamImportHooks hooks;
    const StreamImportResult result = InsertRecordsFromStream(*state, ui, hooks);
    if (result.added != kRecords) run.SkipWithError("not every record went in");
  }
  engine::IsamStop();
}
BENCHMARK(BM_ImportStream)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WriteAndReadStream(benchmark::State& run) {
  AppState state;
  QuietUi ui;
  state.DataDir = WorkFolder();
  FillPlaces(state);
  FillStream(state);
  const fs::path file = WorkFolder() / "BENCH.STR";
  const bool write = run.range(0) == 0;
  if (!write) WriteStreamToFile(state, ui, [&] { return file; });
  for (auto _ : run) {
    if (write) {
      WriteStreamToFile(state, ui, [&] { return file; });
    } else {
      ReadStreamFromFile(state, ui, [&] { return file; });
      if (state.Stream.records.size() != kRecords) run.SkipWithError("records lost");
    }
  }
}
BENCHMARK(BM_WriteAndReadStream)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"read"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TextExport(benchmark::State& run) {
  engine::IsamStart(0, 24);
  auto state = std::make_unique<AppState>();
  QuietUi ui;
  MakeDataSet(*state, ui, WorkFolder() / "EXPORT");
  FillStream(*state);
  std::vector<int32_t> listed;
  {
    SightingFile file(ui, (state->DataDir / "SIGHTING").string());
    file.BeginSightingAdds();
    for (const StreamRecType& record : state->Stream.records) {
      int32_t ref = 0;
      file.AddOpenSightingRecord(record.sighting, ref);
      listed.push_back(ref);
    }
    file.CloseSF();
  }
  SightingFile file(ui, (state->DataDir / "SIGHTING").string());
  file.OpenSF();
  // All three questions answered Yes: attributes, linked places, short years.
  for (auto _ : run) ExportSightingsText(*state, ui, file, listed, WorkFolder() / "EXPORT.CSV");
  file.CloseSF();
  engine::IsamStop();
}
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillo
