// Long work through the program's own path, with the Qt busy window, at
// 100,000 and 1,000,000 sightings, each beside the file work it cannot do
// without (the engine's calls alone, no window, no meter). Ends with one
// table: a row per work, its time at each size, the file work's and the
// factor between them.
//
//   longwork_bench [--sizes=100000,1000000] [--repetitions=3] [--dir=FOLDER]
//                  [benchmark flags, e.g. --benchmark_filter=opening]
//
// The windows use Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise (bench/longwork/run.sh --x11 runs them under Xvfb).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/engine/process_memory.h"
#include "bench/support/qt_bench_args.h"
#include "checklists/checklist_services_impl.h"
#include "checklists/data_set_certify.h"
#include "checklists/mass_place_change.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/renumber_form.h"
#include "checklists/windows/update_form.h"
#include "core/files/maintenance_marker.h"
#include "core/files/master_file.h"
#include "core/files/rebuild_request.h"
#include "core/files/sighting_start.h"
#include "core/files/stream_record.h"
#include "core/io/safe_replace.h"
#include "core/rules/regions.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "entry/windows/name_form.h"
#include "exchange/listing_export.h"
#include "exchange/stream_files.h"
#include "mainwin/dialogs/busy_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "mainwin/utility_commands.h"
#include "tests/support/modal_answerer.h"

namespace quillo::longwork {
namespace {

namespace fs = std::filesystem;

constexpr int kSpecies = 10000;
constexpr int kSites = 400;
constexpr int kNations = 20;
// Every 100th species is missing from the certification's checklist, so
// about 1 % of the sightings are invalid; every 10th sighting is at site 1,
// which the mass place change moves to site 2.
constexpr int kCertifyGap = 100;
constexpr int kMovedEvery = 10;
constexpr const char* kCodes[] = {"KE", "MX", "CA", "FR", "GM", "BR", "AR", "AS", "IN", "CH",
                                  "PE", "CO", "EC", "TZ", "IT", "NZ", "US", "EG", "NO", "SW",
                                  "FI", "PL", "CU", "CR", "GT", "VE", "CI", "BL", "UG", "ET"};
constexpr const char* kSightingFiles[] = {"SIGHTING.DAT", "SIGHTING.IX", "MASTER.QLO",
                                          "MASTER.UPD"};

fs::path g_dir = fs::temp_directory_path();

// The program's busy window, meter and event pumps; every question is
// answered at once (Yes, or No where `declined` says so) and messages are
// only kept, so no modal window waits for a user.
class BenchUi : public QtUiServices {
 public:
  std::string last;
  std::string declined;  // a question starting with this is answered No
  int meter_presented = 0;
  int pumps = 0;  // the works' own calls to let pending events run

 protected:
  void PresentMessage(const std::string& text) override { last = text; }
  void PresentInfo(const std::string& text) override { last = text; }
  bool PresentConfirm(const std::string& text, bool) override { return Answer(text); }
  YesNoCancel PresentConfirmCancel(const std::string& text) override {
    return Answer(text) ? YesNoCancel::kYes : YesNoCancel::kNo;
  }
  void PresentAttention(const std::string& text) override { last = text; }
  int PresentChoice(ChoiceSetup&) override { return 0; }
  bool PresentRetry(const std::string& text) override {
    last = text;
    return false;
  }
  void PumpEvents() override {
    ++pumps;
    QtUiServices::PumpEvents();
  }
  void PresentMeter(bool visible, int percent) override {
    ++meter_presented;
    // The meter going back while the busy window stays up: a new pass that
    // starts it again from nothing.
    if (visible && percent < last_percent_) ++meter_back;
    if (visible) last_percent_ = percent;
    QtUiServices::PresentMeter(visible, percent);
  }
  void PresentBusy(bool shown) override {
    if (!shown) last_percent_ = 0;
    QtUiServices::PresentBusy(shown);
  }
  // The time each named stage took, in the order they came.
  void PresentStage(const std::string& name) override {
    EndStage();
    stage_ = name;
    stage_clock_.restart();
    QtUiServices::PresentStage(name);
  }

 public:
  int meter_back = 0;
  std::vector<std::pair<std::string, double>> stage_ms;
  void StartStages() {
    stage_ms.clear();
    stage_.clear();
  }
  void EndStage() {
    if (!stage_.empty()) stage_ms.emplace_back(stage_, stage_clock_.nsecsElapsed() / 1e6);
    stage_.clear();
  }

 private:
  int last_percent_ = 0;
  std::string stage_;
  QElapsedTimer stage_clock_;
  bool Answer(const std::string& text) {
    return declined.empty() || text.compare(0, declined.size(), declined) != 0;
  }
};

BenchUi& Ui() {
  static BenchUi* ui = [] {
    auto* made = new BenchUi;
    made->FormsReady = true;
    return made;
  }();
  return *ui;
}

// Counts the paints of the busy window's label and meter during a work.
class PaintCounter : public QObject {
 public:
  PaintCounter() {
    Ui().BusyWindow()->Label1->installEventFilter(this);
    Ui().BusyWindow()->WMeter->installEventFilter(this);
  }
  ~PaintCounter() override {
    Ui().BusyWindow()->Label1->removeEventFilter(this);
    Ui().BusyWindow()->WMeter->removeEventFilter(this);
  }
  int label = 0;
  int meter = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (watched == Ui().BusyWindow()->Label1) ++label;
      if (watched == Ui().BusyWindow()->WMeter) ++meter;
    }
    return false;
  }
};

class NoPicker : public NationPicker {
 public:
  bool SelectNation(std::string&, std::string& code, std::string&) override {
    code = "..";
    return false;
  }
  bool OpenNotice(const std::string&) override { return false; }
};

void Place(AppState& state, int slot, const std::string& name, int parent) {
  PlaceRecType place;
  place.place_number = static_cast<int16_t>(slot);
  place.name = name;
  place.parent = static_cast<int16_t>(parent);
  state.Places[static_cast<size_t>(slot)] = place;
}

// The master checklist (species 3, 6, 9, ...; `gap` leaves out every gap-th
// one), 20 nations and 400 sites.
void FillState(AppState& state, const fs::path& folder, int gap) {
  state.DataDir = folder;
  for (int i = 1; i <= kSpecies; ++i) {
    if (gap > 0 && i % gap == 0) continue;
    MasterRecType species;
    species.species_number = static_cast<int16_t>(i * 3);
    species.english_name = "Bird " + std::to_string(i);
    species.aba_species = i % 4 == 0;
    state.WorldList.Append(species, static_cast<int16_t>(i));
  }
  SetWorldMode(state);
  int n = 0;
  for (const char* code : kCodes) {
    if (n == kNations || RegionSetOf(code, "", kNoDir) == 0) continue;
    NationRecType nation;
    nation.code = code;
    nation.name = std::string("Nation ") + code;
    state.NationTable.push_back(nation);
    Place(state, 1801 + n++, nation.name, 0);
  }
  for (int s = 1; s <= kSites; ++s)
    Place(state, s, "Site " + std::to_string(s), 1801 + s % kNations);
}

std::string Thousands(int64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

// A data set of `records` sightings with its master checklist and an update
// file, kept aside so that every run starts from the same files.
struct SightingSet {
  int records = 0;
  fs::path folder, kept;
  AppState state;
  AppState certify_state;
  std::unique_ptr<SightingFile> sightings;

  explicit SightingSet(int count) : records(count) {
    folder =
        g_dir / ("quillo_longwork_" + std::to_string(::getpid()) + "_" + std::to_string(count));
    kept = folder / "kept";
    fs::create_directories(kept);
    FillState(state, folder, 0);
    FillState(certify_state, folder, kCertifyGap);
    std::string error;
    WriteMasterFile(folder, state.WorldList, &error);
    SpeciesList update;
    for (int i = 1; i <= kSpecies; ++i) {
      MasterRecType species;
      species.species_number = static_cast<int16_t>(i * 2);
      species.english_name = "Bird " + std::to_string(i);
      species.aba_species = i % 4 == 0;
      update.Append(species, static_cast<int16_t>(i));
    }
    std::ofstream(folder / "MASTER.UPD", std::ios::binary) << MasterFileBytes(update);

    sightings = std::make_unique<SightingFile>(Ui(), (folder / "SIGHTING").string());
    sightings->CreateSightingFile();
    sightings->BeginSightingAdds();
    std::mt19937 random(7);
    std::vector<SightingRecType> block;
    std::vector<int32_t> refs;
    for (int i = 0; i < count; ++i) {
      SightingRecType record;
      record.species = static_cast<int16_t>(3 * (1 + random() % kSpecies));
      record.place = static_cast<int16_t>(i % kMovedEvery == 0 ? 1 : 2 + random() % (kSites - 1));
      record.date = static_cast<int32_t>((random() % 100) * 10000 + (1 + random() % 12) * 100 + 1 +
                                         random() % 28);
      record.comment = "seen well";
      block.push_back(record);
      if (block.size() == 10000 || i + 1 == count) {
        sightings->AddOpenSightingRecords(block, refs);
        block.clear();
      }
    }
    sightings->CloseSF();
    for (const char* name : kSightingFiles)
      fs::copy_file(folder / name, kept / name, fs::copy_options::overwrite_existing);
  }
  ~SightingSet() {
    sightings.reset();
    std::error_code code;
    fs::remove_all(folder, code);
  }
  std::string Name() const { return (folder / "SIGHTING").string(); }
  // The files as made, and the lists as loaded from that master.
  void Restore() {
    if (sightings->IsOpen()) sightings->CloseSF();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) fs::remove(entry.path());
    for (const char* name : kSightingFiles)
      fs::copy_file(kept / name, folder / name, fs::copy_options::overwrite_existing);
    LoadMaster(state, Ui());
  }
};

// One data set at a time: the next size replaces the last.
SightingSet& SetOf(int records) {
  static std::unique_ptr<SightingSet> set;
  if (!set || set->records != records) {
    set.reset();
    engine::IsamStop();
    engine::IsamStart(0, 24);
    set = std::make_unique<SightingSet>(records);
  }
  // The openings stop the engine when they close.
  engine::IsamStart(0, 24);
  return *set;
}

// --- The file work alone: the engine's calls that each work cannot do
// without, with no window, meter or message.

engine::IsamBuildKey KeyBuilder() {
  return [](std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key) {
    BuildSightingKey(UnpackSighting(rec.data()), key_nr, key);
  };
}

bool BareReindex(const std::string& name) {
  engine::IsamProgressHook = nullptr;
  bool log_written = false;
  engine::ReindexIsamFile(name, 3, SightKeyDescr(), false, KeyBuilder(), false, log_written);
  return engine::IsamOK;
}

// The copies every guarded run makes before its first write.
bool CopySightingFile(const fs::path& folder) {
  std::string error;
  return CopyFileDurably(folder / "SIGHTING.DAT", folder / "SIGHTING.CRT", &error) &&
         CopyFileDurably(folder / "SIGHTING.IX", folder / "SIGHTING.CIX", &error);
}

template <typename Work>
bool WithFile(const std::string& name, Work work) {
  engine::IsamFile file = engine::IsamFile::Nil;
  engine::OpenIsamFile(file, name, false);
  if (!engine::IsamOK) return false;
  const bool done = work(file);
  engine::CloseIsamFile(file);
  return done;
}

// Every live record read and written again with another species number.
bool RewriteSpecies(const std::string& name) {
  return WithFile(name, [](engine::IsamFile file) {
    std::array<uint8_t, kSightingRecSize> buffer{};
    const int32_t last = engine::FileLen(file) - 1;
    for (int32_t ref = 1; ref <= last; ++ref) {
      engine::GetRec(file, ref, buffer);
      if (!engine::IsamOK) return false;
      if (buffer[0] | buffer[1] | buffer[2] | buffer[3]) continue;
      buffer[4] ^= 1;
      engine::PutRec(file, ref, buffer);
      if (!engine::IsamOK) return false;
    }
    return true;
  });
}

// What the seen and checklist marks read: the species index with each record.
bool WalkSpeciesWithRecords(const std::string& name) {
  return WithFile(name, [](engine::IsamFile file) {
    std::array<uint8_t, kSightingRecSize> buffer{};
    int32_t ref = 0;
    engine::IsamKeyStr key;
    engine::ClearKey(file, kSpeciesKey);
    for (engine::NextKey(file, kSpeciesKey, ref, key); engine::IsamOK;
         engine::NextKey(file, kSpeciesKey, ref, key))
      engine::GetRec(file, ref, buffer);
    return true;
  });
}

// The records of site 1 found by their place key and moved to site 2.
bool MovePlace(const std::string& name) {
  return WithFile(name, [](engine::IsamFile file) {
    std::string from_key, to_key;
    SightingRecType probe;
    probe.place = 1;
    BuildSightingKey(probe, kPlaceKey, from_key);
    probe.place = 2;
    BuildSightingKey(probe, kPlaceKey, to_key);
    std::vector<int32_t> refs;
    int32_t ref = 0;
    engine::IsamKeyStr key = from_key;
    engine::FindKey(file, kPlaceKey, ref, from_key);
    while (engine::IsamOK && key == from_key) {
      refs.push_back(ref);
      engine::NextKey(file, kPlaceKey, ref, key);
    }
    std::array<uint8_t, kSightingRecSize> buffer{};
    for (int32_t moved : refs) {
      engine::GetRec(file, moved, buffer);
      engine::DeleteKey(file, kPlaceKey, moved, from_key);
      engine::AddKey(file, kPlaceKey, moved, to_key);
      buffer[14] = 2;
      buffer[15] = 0;
      engine::PutRec(file, moved, buffer);
      if (!engine::IsamOK) return false;
    }
    return !refs.empty();
  });
}

// The invalid species found by a walk of the species and place keys, each
// record written to the account and deleted with its three keys.
bool DeleteInvalid(const std::string& name, const fs::path& account) {
  std::FILE* log = std::fopen(account.c_str(), "ab");
  if (!log) return false;
  const bool done = WithFile(name, [log](engine::IsamFile file) {
    std::vector<int32_t> invalid;
    int32_t ref = 0;
    engine::IsamKeyStr key;
    for (int key_nr : {kSpeciesKey, kPlaceKey}) {
      engine::ClearKey(file, key_nr);
      for (engine::NextKey(file, key_nr, ref, key); engine::IsamOK;
           engine::NextKey(file, key_nr, ref, key)) {
        if (key_nr == kSpeciesKey && std::stoi(key) / 3 % kCertifyGap == 0) invalid.push_back(ref);
      }
    }
    std::array<uint8_t, kSightingRecSize> buffer{};
    for (int32_t gone : invalid) {
      engine::GetRec(file, gone, buffer);
      const SightingRecType record = UnpackSighting(buffer.data());
      std::fprintf(log, "*** Bad Species *** %d %s\r\n  %s\r\n", record.place,
                   std::to_string(record.date).c_str(), record.comment.c_str());
      for (int key_nr : {kSpeciesKey, kDateKey, kPlaceKey}) {
        BuildSightingKey(record, key_nr, key);
        engine::DeleteKey(file, key_nr, gone, key);
      }
      engine::DeleteRec(file, gone);
      if (!engine::IsamOK) return false;
    }
    return !invalid.empty();
  });
  ::fsync(::fileno(log));
  std::fclose(log);
  return done;
}

// --- The benchmarks.

void Fail(benchmark::State& run, const std::string& why) {
  run.SkipWithError((why + (Ui().last.empty() ? "" : ": " + Ui().last)).c_str());
}

template <typename Work>
void Timed(benchmark::State& run, int records, Work work) {
  SightingSet& set = SetOf(records);
  for (auto _ : run) {
    run.PauseTiming();
    set.Restore();
    Ui().last.clear();
    Ui().declined.clear();
    run.ResumeTiming();
    if (!work(set)) {
      Fail(run, "the work failed");
      return;
    }
  }
}

// Each work's stages, as the busy window named them, and the time each took
// in the work's last run: "name/records" -> (stage, milliseconds).
std::map<std::string, std::vector<std::pair<std::string, double>>> g_stages;

// The busy window's counts over the last iteration.
template <typename Work>
void TimedInBusyWindow(benchmark::State& run, const char* name, int records, Work work) {
  int label = 0, meter = 0, presented = 0, pumps = 0, back = 0;
  Timed(run, records, [&](SightingSet& set) {
    PaintCounter paints;
    Ui().meter_presented = 0;
    Ui().pumps = 0;
    Ui().meter_back = 0;
    Ui().StartStages();
    const bool done = work(set);
    Ui().EndStage();
    label = paints.label;
    meter = paints.meter;
    presented = Ui().meter_presented;
    pumps = Ui().pumps;
    back = Ui().meter_back;
    return done;
  });
  run.counters["label_paints"] = label;
  run.counters["meter_paints"] = meter;
  run.counters["meter_set"] = presented;
  run.counters["pumps"] = pumps;
  run.counters["meter_back"] = back;
  g_stages[std::string(name) + "/" + std::to_string(records)] = Ui().stage_ms;
}

void BareReindexBench(benchmark::State& run, int records) {
  Timed(run, records, [](SightingSet& set) { return BareReindex(set.Name()); });
}

void OpeningRebuildBench(benchmark::State& run, int records) {
  TimedInBusyWindow(run, "opening_rebuild", records, [](SightingSet& set) {
    Ui().WaitOn("Working on the benchmark");
    const bool rebuilt = RebuildSightingIndexes(set.state, Ui(), *set.sightings);
    Ui().WaitOff();
    return rebuilt;
  });
}

void RenumberFileWork(benchmark::State& run, int records) {
  Timed(run, records, [](SightingSet& set) {
    return CopySightingFile(set.folder) && RewriteSpecies(set.Name()) && BareReindex(set.Name()) &&
           WalkSpeciesWithRecords(set.Name());
  });
}

// The window's Run: the copies, the rewrite, the rebuild and the marks, all
// under one meter of the busy window that names each stage.
void RenumberBench(benchmark::State& run, int records) {
  TimedInBusyWindow(run, "renumber", records, [](SightingSet& set) {
    TReNumberForm form(set.state, Ui(), *set.sightings);
    form.show();
    if (!form.Plan().allowed) return false;
    form.StartBtnClick();
    // The run ends by saying what it renumbered.
    return form.result() == QDialog::Accepted &&
           Ui().last.rfind("The master checklist was renumbered", 0) == 0;
  });
}

void UpdateFileWork(benchmark::State& run, int records) {
  Timed(run, records, [](SightingSet& set) {
    return CopySightingFile(set.folder) && RewriteSpecies(set.Name());
  });
}

// Start with every question answered Yes; the rebuild is the next opening's.
void UpdateBench(benchmark::State& run, int records) {
  TimedInBusyWindow(run, "update", records, [](SightingSet& set) {
    TUpdateForm form(set.state, Ui(), *set.sightings);
    form.show();
    form.StartBtnClick();
    return set.state.MasterUpdated && Ui().last.rfind("Quillo will now be shut down", 0) == 0;
  });
}

void MassPlaceFileWork(benchmark::State& run, int records) {
  Timed(run, records, [](SightingSet& set) {
    return CopySightingFile(set.folder) && MovePlace(set.Name()) &&
           WalkSpeciesWithRecords(set.Name());
  });
}

// The Swap Place window's OK: the question, the run and the marks.
void MassPlaceBench(benchmark::State& run, int records) {
  TimedInBusyWindow(run, "mass_place_change", records, [records](SightingSet& set) {
    NoPicker picker;
    MassPlaceChoice choice;
    choice.SwapCurrentPlace = 1;
    choice.SwapNewPlace = 2;
    ExecuteMassPlaceChange(set.state, Ui(), *set.sightings, picker, choice);
    return Ui().last == std::to_string(records / kMovedEvery) + " records modified.";
  });
}

void CertifyFileWork(benchmark::State& run, int records) {
  Timed(run, records, [](SightingSet& set) {
    return BareReindex(set.Name()) && CopySightingFile(set.folder) &&
           DeleteInvalid(set.Name(), set.folder / "EXCEPT.ION") &&
           WalkSpeciesWithRecords(set.Name());
  });
}

// "Certify Data Set Quality": the rebuild, the certification and the marks;
// the continent scan it offers afterwards is declined.
void CertifyBench(benchmark::State& run, int records) {
  TimedInBusyWindow(run, "certify", records, [](SightingSet& set) {
    Ui().declined = "Would you now like to scan";
    NoPicker picker;
    UtilityHooks hooks;
    hooks.Nations = &picker;
    CertifyDataSetCommand(set.certify_state, Ui(), *set.sightings, MakeChecklistServices(), hooks);
    return Ui().last.find("certification and cleanup complete") != std::string::npos;
  });
}

// --- The listing's stream export: every sighting, in date order as a
// listing of all records lists them.

// The record numbers of the date index, walked once per size.
const std::vector<int32_t>& ListedByDate(SightingSet& set) {
  static std::map<int, std::vector<int32_t>> listed;
  std::vector<int32_t>& records = listed[set.records];
  if (!records.empty()) return records;
  WithFile(set.Name(), [&records](engine::IsamFile file) {
    int32_t ref = 0;
    engine::IsamKeyStr key;
    engine::ClearKey(file, kDateKey);
    for (engine::NextKey(file, kDateKey, ref, key); engine::IsamOK;
         engine::NextKey(file, kDateKey, ref, key))
      records.push_back(ref);
    return true;
  });
  return records;
}

// The resident memory a work took at its peak above what the process held
// as it began, freed memory handed back first.
class PeakMemory {
 public:
  PeakMemory() {
    malloc_trim(0);
    bench::ResetPeakResident();
    start_kb_ = bench::ResidentKb();
  }
  double PeakMb() const { return (bench::PeakResidentKb() - start_kb_) / 1024.0; }

 private:
  int64_t start_kb_ = 0;
};

// The file work alone: each listed record read and written, with its names,
// as a stream record, a block at a time, into a file put in place whole.
void StreamExportFileWork(benchmark::State& run, int records) {
  double peak = 0;
  Timed(run, records, [&peak](SightingSet& set) {
    const std::vector<int32_t>& listed = ListedByDate(set);
    PeakMemory memory;
    const bool done = WithFile(set.Name(), [&](engine::IsamFile file) {
      std::array<uint8_t, kSightingRecSize> buffer{};
      uint8_t packed[kStreamRecSize];
      std::string block;
      return ReplaceFileSafely(set.folder / "EXPORT.STR", [&](const ByteSink& sink) {
        for (int32_t ref : listed) {
          engine::GetRec(file, ref, buffer);
          if (!engine::IsamOK) return false;
          PackStreamRecord(MakeStreamRecord(set.state, UnpackSighting(buffer.data())), packed);
          block.append(reinterpret_cast<const char*>(packed), kStreamRecSize);
          if (block.size() >= (1 << 20)) {
            sink(block);
            block.clear();
          }
        }
        sink(block);
        return true;
      });
    });
    peak = memory.PeakMb();
    return done;
  });
  run.counters["peak_rss_mb"] = peak;
}

// The listing window's Export, "Sighting Record Stream File": the stream
// file of every listed sighting under the busy window.
void StreamExportBench(benchmark::State& run, int records) {
  double peak = 0;
  TimedInBusyWindow(run, "stream_export", records, [&peak](SightingSet& set) {
    const std::vector<int32_t>& listed = ListedByDate(set);
    PeakMemory memory;
    if (!set.sightings->OpenSF()) return false;
    const bool exported =
        ExportSightingsStream(set.state, Ui(), *set.sightings, listed, set.folder / "EXPORT.STR");
    set.sightings->CloseSF();
    peak = memory.PeakMb();
    return exported && Ui().last.rfind("Stream Export Complete", 0) == 0 &&
           fs::file_size(set.folder / "EXPORT.STR") == listed.size() * kStreamRecSize;
  });
  run.counters["peak_rss_mb"] = peak;
}

// --- The data set's opening in the main window, on a program folder made
// by the builder from the bundled sample checklist.

struct Home {
  int records = 0;
  fs::path folder;
  int sightings = 0;
  explicit Home(int count) : records(count) {
    folder = g_dir / ("quillo_longwork_home_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    data::HomeSources sources;
    sources.taxonomy = fs::path(QUILLO_SAMPLE_DIR) / "sample_checklist.csv";
    sources.north_america = fs::path(QUILLO_SAMPLE_DIR) / "sample_north_america.csv";
    sources.iso_codes = data::DefaultIsoCodesFolder();
    // About 30 sightings an outing.
    sources.outings = std::max(1, count / 30);
    data::HomeReport report;
    std::string error;
    if (!data::MakeProgramFolder(folder, sources, report, &error))
      std::fprintf(stderr, "program folder: %s\n", error.c_str());
    sightings = report.sightings;
  }
  ~Home() {
    std::error_code code;
    fs::remove_all(folder, code);
  }
};

Home& HomeOf(int records) {
  static std::unique_ptr<Home> home;
  if (!home || home->records != records) {
    SetOf(records);  // the sighting set of the same size goes first
    home.reset();
    // The builder starts the engine itself.
    engine::IsamStop();
    home = std::make_unique<Home>(records);
    engine::IsamStop();
  }
  return *home;
}

// From the window's creation to the data set open and the window exposed.
bool OpenAndClose(const fs::path& home) {
  AppState state;
  state.ProgDir = home;
  QtNameEntry names(Ui());
  bool opened = false;
  {
    test::ModalAnswerer answerer([](QWidget* modal) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
    });
    auto window = std::make_unique<TQloMain>(state, Ui(), MakeChecklistServices(), names);
    if (window->FormCreate()) {
      window->show();
      opened = window->OpenDataSet();
      QCoreApplication::processEvents();
    }
    window->close();
  }
  engine::IsamStop();
  return opened;
}

void OpeningBench(benchmark::State& run, int records, bool rebuilding) {
  Home& home = HomeOf(records);
  const fs::path request = home.folder / "SAMPLE" / "REBUILD.NOW";
  for (auto _ : run) {
    run.PauseTiming();
    if (rebuilding) std::ofstream(request, std::ios::binary) << kRebuildAfterRestoreText;
    Ui().last.clear();
    Ui().pumps = 0;
    Ui().meter_presented = 0;
    run.ResumeTiming();
    if (!OpenAndClose(home.folder)) {
      Fail(run, "the data set did not open");
      return;
    }
    if (rebuilding && fs::exists(request)) {
      Fail(run, "the opening left REBUILD.NOW");
      return;
    }
  }
  run.counters["sightings"] = home.sightings;
  run.counters["meter_set"] = Ui().meter_presented;
  run.counters["pumps"] = Ui().pumps;
}

// --- The renumbering on the program folder's data set (the sample
// checklist's 612 species), both ways in the same run: through the main
// window's command and the Renumber window it opens, its Run clicked, to the
// main list drawn again; and the bench's own path above, the window made
// and its Run called, on the same data set in the same opened program.

// The data set as the builder made it, kept aside once per size.
fs::path KeptSample(Home& home) {
  const fs::path kept = home.folder / "kept_sample";
  if (!fs::exists(kept)) fs::copy(home.folder / "SAMPLE", kept, fs::copy_options::recursive);
  return kept;
}

void RestoreSample(Home& home) {
  const fs::path kept = KeptSample(home);
  fs::remove_all(home.folder / "SAMPLE");
  fs::copy(kept, home.folder / "SAMPLE", fs::copy_options::recursive);
}

void RenumberOnHomeBench(benchmark::State& run, int records, bool through_window) {
  Home& home = HomeOf(records);
  KeptSample(home);
  for (auto _ : run) {
    run.PauseTiming();
    RestoreSample(home);
    Ui().last.clear();
    AppState state;
    state.ProgDir = home.folder;
    QtNameEntry names(Ui());
    std::unique_ptr<TQloMain> window;
    {
      test::ModalAnswerer answerer([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
      });
      // The checklist services with their windows, as the program has them.
      ChecklistServices checklists = MakeChecklistServices();
      InstallChecklistWindows(checklists);
      window = std::make_unique<TQloMain>(state, Ui(), std::move(checklists), names);
      if (!window->FormCreate()) {
        Fail(run, "the main window was not made");
        return;
      }
      window->show();
      if (!window->OpenDataSet()) {
        Fail(run, "the data set did not open");
        return;
      }
      QCoreApplication::processEvents();
    }
    bool done = false;
    run.ResumeTiming();
    if (through_window) {
      // The user's click on Run once the window is up.
      bool shown = false;
      test::ModalAnswerer user([&shown](QWidget* modal) {
        if (auto* form = qobject_cast<TReNumberForm*>(modal)) {
          shown = true;
          QTest::mouseClick(form->StartBtn, Qt::LeftButton);
        }
      });
      QAction* renumber = window->findChild<QAction*>("RenumberMasterChecklist1");
      if (!renumber->isEnabled()) {
        Fail(run, "Renumber Master Checklist is greyed");
        return;
      }
      renumber->trigger();
      done = Ui().last.rfind("The master checklist was renumbered", 0) == 0;
      if (!done && !shown) {
        Fail(run, "the Renumber window did not show, list mode " + std::to_string(state.ListMode));
        return;
      }
    } else {
      SightingFile sightings(Ui(), (state.DataDir / "SIGHTING").string());
      TReNumberForm form(state, Ui(), sightings);
      form.show();
      form.StartBtnClick();
      done = form.result() == QDialog::Accepted &&
             Ui().last.rfind("The master checklist was renumbered", 0) == 0;
    }
    run.PauseTiming();
    {
      test::ModalAnswerer answerer([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
      });
      window->close();
      window.reset();
    }
    engine::IsamStop();
    run.ResumeTiming();
    if (!done) {
      Fail(run, "the renumbering did not say it was done");
      return;
    }
  }
  run.counters["sightings"] = home.sightings;
}

// --- The table.

struct Row {
  const char* work;
  const char* name;
  const char* against;
};
constexpr Row kRows[] = {
    {"the opening's index rebuild (busy window, meter)", "opening_rebuild", "bare_reindex"},
    {"the rebuilding opening (main window), against the plain opening", "rebuilding_opening",
     "plain_opening"},
    {"renumbering: Run to the marks", "renumber", "renumber_file_work"},
    {"master update: Start to its closing message", "update", "update_file_work"},
    {"mass place change, 10 % moved, with the marks", "mass_place_change", "mass_place_file_work"},
    {"certification, 1 % invalid: rebuild, deletes, marks", "certify", "certify_file_work"},
    {"stream export of every sighting (the listing's Export)", "stream_export",
     "stream_export_file_work"},
    {"renumbering on the builder's data set: through the main window's command and its "
     "window, against the window's Run called as above",
     "renumber_through_window", "renumber_run_called"},
};

class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;       // "name/records" -> median milliseconds
  std::map<std::string, double> peak_mb;  // "name/records" -> the highest peak of the rounds
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (auto peak = run.counters.find("peak_rss_mb"); peak != run.counters.end()) {
        double& kept = peak_mb[run.run_name.function_name];
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "max")
          kept = std::max(kept, static_cast<double>(peak->second));
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      ms[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
};

std::string Time(double ms) {
  char text[32];
  if (ms >= 10000)
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000);
  else if (ms >= 1000)
    std::snprintf(text, sizeof text, "%.2f s", ms / 1000);
  else
    std::snprintf(text, sizeof text, "%.0f ms", ms);
  return text;
}

void PrintTable(const TableReporter& reporter, const std::vector<int>& sizes) {
  auto find = [&](const std::string& name, int size) -> double {
    auto found = reporter.ms.find(name + "/" + std::to_string(size));
    return found == reporter.ms.end() ? -1 : found->second;
  };
  std::string head = "| work |";
  std::string rule = "|---|";
  for (int size : sizes) {
    head += " " + Thousands(size) + " |";
    rule += "---|";
  }
  head += " file work alone | factor |";
  rule += "---|---|";
  std::printf("\n%s\n%s\n", head.c_str(), rule.c_str());
  for (const Row& row : kRows) {
    std::string line = std::string("| ") + row.work + " |";
    std::string against, factor;
    bool any = false;
    for (int size : sizes) {
      const double work = find(row.name, size);
      const double alone = find(row.against, size);
      line += " " + (work < 0 ? std::string("-") : Time(work)) + " |";
      any = any || work >= 0;
      const std::string sep = against.empty() ? "" : " / ";
      against += sep + (alone < 0 ? std::string("-") : Time(alone));
      char x[32] = "-";
      if (work >= 0 && alone > 0) std::snprintf(x, sizeof x, "%.2fx", work / alone);
      factor += sep + x;
    }
    if (any) std::printf("%s %s | %s |\n", line.c_str(), against.c_str(), factor.c_str());
  }
}

// The resident memory at the peak of the works that measure it.
void PrintPeaks(const TableReporter& reporter) {
  if (reporter.peak_mb.empty()) return;
  std::printf("\n| work | peak resident memory above its start |\n|---|---|\n");
  for (const auto& [work, mb] : reporter.peak_mb)
    std::printf("| %s | %.1f MB |\n", work.c_str(), mb);
}

// Where each work's time went, stage by stage, in its last run.
void PrintStages() {
  if (g_stages.empty()) return;
  std::printf("\n| work | stage | time |\n|---|---|---|\n");
  for (const auto& [work, stages] : g_stages)
    for (const auto& [stage, ms] : stages)
      std::printf("| %s | %s | %s |\n", work.c_str(), stage.c_str(), Time(ms).c_str());
}

}  // namespace
}  // namespace quillo::longwork

int main(int argc, char** argv) {
  using namespace quillo::longwork;
  std::vector<int> sizes = {100000, 1000000};
  int repetitions = 3;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      sizes = quillo::bench::SizesFromList(arg.substr(8));
    } else if (arg.rfind("--repetitions=", 0) == 0) {
      repetitions = std::max(1, std::stoi(arg.substr(14)));
    } else if (arg.rfind("--dir=", 0) == 0) {
      g_dir = arg.substr(6);
    } else {
      rest.push_back(argv[i]);
    }
  }
  const fs::path screen = quillo::bench::UseOffscreenScreen(g_dir, "longwork");
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  app.setApplicationName("Quillo");

  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  using Bench = void (*)(benchmark::State&, int);
  const std::vector<std::pair<const char*, Bench>> works = {
      {"bare_reindex", BareReindexBench},
      {"opening_rebuild", OpeningRebuildBench},
      {"renumber_file_work", RenumberFileWork},
      {"renumber", RenumberBench},
      {"update_file_work", UpdateFileWork},
      {"update", UpdateBench},
      {"mass_place_file_work", MassPlaceFileWork},
      {"mass_place_change", MassPlaceBench},
      {"certify_file_work", CertifyFileWork},
      {"certify", CertifyBench},
      {"plain_opening", [](benchmark::State& run, int n) { OpeningBench(run, n, false); }},
      {"rebuilding_opening", [](benchmark::State& run, int n) { OpeningBench(run, n, true); }},
      {"stream_export_file_work", StreamExportFileWork},
      {"stream_export", StreamExportBench},
      {"renumber_run_called",
       [](benchmark::State& run, int n) { RenumberOnHomeBench(run, n, false); }},
      {"renumber_through_window",
       [](benchmark::State& run, int n) { RenumberOnHomeBench(run, n, true); }},
  };
  for (int size : sizes) {
    for (const auto& [name, bench] : works) {
      benchmark::RegisterBenchmark(
          (std::string(name) + "/" + std::to_string(size)).c_str(),
          [bench = bench, size](benchmark::State& run) { bench(run, size); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1)
          ->Repetitions(repetitions)
          ->ComputeStatistics("max",
                              [](const std::vector<double>& values) {
                                return *std::max_element(values.begin(), values.end());
                              })
          ->ReportAggregatesOnly(repetitions > 1);
    }
  }
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTable(reporter, sizes);
  PrintPeaks(reporter);
  PrintStages();
  benchmark::Shutdown();
  std::error_code code;
  if (!screen.empty()) fs::remove(screen, code);
  quillo::engine::IsamStop();
  return 0;
}
