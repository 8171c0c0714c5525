// The long works of the exchange side timed through the path their windows
// take, each beside its file work alone, at 100,000 and 1,000,000 sightings:
//
//   long_work_bench [--sightings=N[,N...]] [--public-data=FOLDER] [--dir=FOLDER]
//                   [--keep] [Google Benchmark flags]
//
// For each count (100,000 and 1,000,000 unless told) a program folder is made
// under FOLDER ($TMPDIR or /tmp unless told) by the program-folder builder from
// the full taxonomy in the public data folder, with made-up outings of about
// 30 sightings each, and opened as quillo opens it. The works run with the
// real busy window (QtUiServices on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise); questions are answered as a user who goes
// on would, and "Confirm each" is answered No. The works:
//
//   listing, all records      Listings::BuildListing by date, no criteria
//   listing, key word         the same with a key word: every record read
//   eBird window opening      EBirdExportManager::Prepare over that listing
//   eBird export              EBirdExportManager::Export (the export button)
//   backup in quillo          TBackupForm::BackUpButtonClick, whole folder
//   archiver                  TZipper::BackUpBtnClick, whole folder
//   restorer                  TUnZipper::RestoreBtnClick into an empty folder
//   stream read               ReadStreamFromFile of a stream file of every
//                             sighting (one in a hundred with a note)
//   stream import             InsertRecordsFromStream of that stream into a
//                             data set with an empty sighting file; the info
//                             panel is a QLabel as in the main window
//
// and the file work alone of each: the walk of the date index (with GetRec
// of every record for the key word), GetRec of every listed record, the same
// plus the export's bytes written as its files, libzip writing the folder at
// the same level, libzip extracting every entry, the stream and note files
// read whole, and the records added in blocks (with the notes) to an empty
// sighting file. Each work's counters: busy-meter presentations ("meter"),
// event pumps ("pumps"). The table at the end gives each work's median time
// per count, the file work's, and their ratio. Made folders are removed at
// the end unless --keep is given; with --keep a folder already made is used
// again.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <zip.h>

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "core/ui/wait_meter_pass.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "exchange/ebird_manager.h"
#include "exchange/stream_exchange.h"
#include "exchange/stream_files.h"
#include "exchange/stream_import.h"
#include "exchange/windows/backup_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/jump_table.h"
#include "mainwin/start_up.h"
#include "reports/listings.h"
#include "tools/backup/unzipper_window.h"
#include "tools/backup/zipper_window.h"

namespace quillo::bench {
namespace {

namespace fs = std::filesystem;

constexpr char kDataSet[] = "BENCH";
constexpr char kImportDataSet[] = "IMPORT";
// The builder's outings hold about 30.08 sightings each (3,340 gave 100,473).
constexpr double kSightingsPerOuting = 100473.0 / 3340.0;
constexpr int kNoteEvery = 100;

struct Options {
  std::vector<int> counts = {100000, 1000000};
  fs::path public_data = QUILLO_PUBLIC_DATA_DIR;
  fs::path dir;
  bool keep = false;
};
Options g_options;

// The real busy window; the modal windows are answered without showing.
class BenchUi : public QtUiServices {
 public:
  std::vector<std::string> said;
  int meters = 0;
  int pumps = 0;
  void Reset() {
    said.clear();
    meters = pumps = 0;
  }

 protected:
  void PresentMessage(const std::string& text) override { said.push_back(text); }
  void PresentInfo(const std::string& text) override { said.push_back(text); }
  bool PresentConfirm(const std::string& text, bool) override {
    said.push_back(text);
    return text.find("Confirm each") == std::string::npos;
  }
  YesNoCancel PresentConfirmCancel(const std::string& text) override {
    said.push_back(text);
    return YesNoCancel::kYes;
  }
  void PresentAttention(const std::string& text) override { said.push_back(text); }
  int PresentChoice(ChoiceSetup&) override { return 1; }  // the stream: Replace
  bool PresentRetry(const std::string& text) override {
    said.push_back(text);
    return false;
  }
  void PresentMeter(bool visible, int percent) override {
    ++meters;
    QtUiServices::PresentMeter(visible, percent);
  }
  void PumpEvents() override {
    ++pumps;
    QtUiServices::PumpEvents();
  }
};

// Hands the memory freed by earlier runs back to the system, so that every
// run pays for the memory it takes as the first run in a fresh program does.
void ColdHeap() {
  malloc_trim(0);
}

void Fail(const std::string& text) {
  std::fprintf(stderr, "long_work_bench: %s\n", text.c_str());
  std::exit(1);
}

uint64_t FolderBytes(const fs::path& folder) {
  uint64_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

// Every file of `folder`, with its name relative to it.
std::vector<std::pair<fs::path, std::string>> FolderFiles(const fs::path& folder) {
  std::vector<std::pair<fs::path, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.emplace_back(entry.path(), entry.path().lexically_relative(folder).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

void Empty(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// One count's program folder, its data set open, and what the works share.
struct Context {
  int wanted = 0;
  fs::path root, home, data_set, import_set, archives, restored, bare, stream_file;
  BenchUi ui;
  std::unique_ptr<AppState> state;
  JumpTableModel jump;
  int sightings = 0;
  std::vector<int32_t> by_date;  // every live record, in date order
  // What the last eBird export wrote, file by file, for its file work.
  std::vector<std::pair<fs::path, std::string>> ebird_output;

  explicit Context(int count) : wanted(count) {
    root = g_options.dir / ("quillo_long_work_" + std::to_string(count));
    home = root / "home";
    data_set = home / kDataSet;
    import_set = home / kImportDataSet;
    archives = root / "archives";
    restored = root / "restored";
    bare = root / "bare";
    stream_file = root / "BENCH.STR";
    if (!g_options.keep || !fs::exists(root / "made")) Make();
    Open();
  }
  ~Context() {
    state.reset();
    engine::IsamStop();
    if (!g_options.keep) fs::remove_all(root);
  }

  void Make() {
    fs::remove_all(root);
    fs::create_directories(root);
    std::fprintf(stderr, "long_work_bench: making a data set of about %d sightings in %s\n", wanted,
                 root.c_str());
    data::HomeSources sources;
    sources.taxonomy = g_options.public_data / "eBird_taxonomy_v2024.csv";
    sources.north_america = g_options.public_data / "NACC_list_species.csv";
    sources.banding = g_options.public_data / "IBP-AOS-LIST21.csv";
    sources.iso_codes = data::DefaultIsoCodesFolder();
    sources.data_set = kDataSet;
    sources.outings = std::max(1, static_cast<int>(wanted / kSightingsPerOuting + 0.5));
    sources.first_year = 1975;
    sources.last_year = 2024;
    data::HomeReport report;
    std::string error;
    if (!fs::exists(sources.taxonomy))
      Fail("no taxonomy at " + sources.taxonomy.string() + ": give --public-data=FOLDER");
    if (!data::MakeProgramFolder(home, sources, report, &error)) Fail(error);
    // The import's data set: the same names and places, no sightings yet.
    fs::create_directories(import_set);
    for (const auto& entry : fs::directory_iterator(data_set)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("SIGHTING", 0) == 0 || name.rfind("FNOTES", 0) == 0) continue;
      if (entry.is_regular_file()) fs::copy_file(entry.path(), import_set / name);
    }
    std::ofstream(root / "made") << report.sightings << "\n";
  }

  void Open() {
    engine::IsamStart(0, 24);
    state = LoadState(kDataSet);
    SightingFile file(ui, (data_set / file_names::kSightings).string());
    if (!file.OpenSF()) Fail("the sighting file does not open");
    const engine::IsamFile handle = file.SightFile();
    engine::ClearKey(handle, kDateKey);
    int32_t ref = 0;
    std::string key;
    for (engine::NextKey(handle, kDateKey, ref, key); engine::IsamOK;
         engine::NextKey(handle, kDateKey, ref, key))
      by_date.push_back(ref);
    file.CloseSF();
    sightings = static_cast<int>(by_date.size());
    if (!fs::exists(stream_file)) MakeStreamFile();
  }

  std::unique_ptr<AppState> LoadState(const std::string& data_set_name) {
    auto loaded = std::make_unique<AppState>();
    loaded->ProgDir = home;
    if (!LoadStartUpDataSet(*loaded, ui, jump, ChecklistServices{}).ok)
      Fail("the data set does not open");
    if (loaded->DataSetName != data_set_name) {
      loaded->DataSetName = data_set_name;
      loaded->DataDir = home / data_set_name;
    }
    return loaded;
  }

  // Every sighting as a stream record of this data set, one in a hundred
  // with a note of five lines.
  void MakeStreamFile() {
    SightingFile file(ui, (data_set / file_names::kSightings).string());
    file.OpenSF();
    std::vector<StreamRecType> records;
    std::string notes;
    records.reserve(by_date.size());
    std::array<uint8_t, kSightingRecSize> bytes{};
    for (size_t i = 0; i < by_date.size(); ++i) {
      engine::GetRec(file.SightFile(), by_date[i], bytes);
      SightingRecType record = UnpackSighting(bytes.data());
      record.note_number = 0;
      if (i % kNoteEvery == 0) {
        NoteRecType note;
        note.number = static_cast<int32_t>(i / kNoteEvery + 1);
        for (int line = 0; line < 5; ++line)
          note.lines[static_cast<size_t>(line)] = "Line " + std::to_string(line + 1) + " of a note";
        record.note_number = note.number;
        AppendStreamNoteBytes(notes, PackNote(note));
      }
      records.push_back(MakeStreamRecord(*state, record));
    }
    file.CloseSF();
    std::ofstream(stream_file, std::ios::binary) << PackStreamRecords(records);
    std::ofstream(StreamNoteFileFor(stream_file), std::ios::binary) << notes;
  }
};

std::unique_ptr<Context> g_context;

Context& ContextFor(int count) {
  if (!g_context || g_context->wanted != count) {
    g_context.reset();
    g_context = std::make_unique<Context>(count);
  }
  return *g_context;
}

void Count(benchmark::State& run, Context& c) {
  run.counters["sightings"] = c.sightings;
  run.counters["meter"] = c.ui.meters;
  run.counters["pumps"] = c.ui.pumps;
}

// ---- the listing -----------------------------------------------------------

void ListingProgram(benchmark::State& run, int count, bool key_word) {
  Context& c = ContextFor(count);
  AppState& state = *c.state;
  size_t listed = 0;
  for (auto _ : run) {
    run.PauseTiming();
    state.ListCrit = ListCritType{};
    state.ListSequence = kByDate;
    if (key_word) {
      state.ListCrit.key_word_set = true;
      state.ListCrit.key_word = "NO SUCH WORD";
    }
    c.ui.Reset();
    ListingHost host;
    host.ShowListing = [&listed](ListingResult result) { listed = result.records.size(); };
    Listings listings(state, c.ui, ListCriteriaHooks{}, host);
    ColdHeap();
    run.ResumeTiming();
    listings.BuildListing();
  }
  if (!key_word && listed != c.by_date.size()) run.SkipWithError("not every record was listed");
  Count(run, c);
}

void ListingFileWork(benchmark::State& run, int count, bool read) {
  Context& c = ContextFor(count);
  SightingFile file(c.ui, (c.data_set / file_names::kSightings).string());
  file.OpenSF();
  const engine::IsamFile handle = file.SightFile();
  std::array<uint8_t, kSightingRecSize> bytes{};
  size_t walked = 0;
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    walked = 0;
    engine::ClearKey(handle, kDateKey);
    int32_t ref = 0;
    std::string key;
    for (engine::NextKey(handle, kDateKey, ref, key); engine::IsamOK;
         engine::NextKey(handle, kDateKey, ref, key)) {
      if (read) engine::GetRec(handle, ref, bytes);
      ++walked;
    }
    benchmark::DoNotOptimize(bytes);
  }
  file.CloseSF();
  if (walked != c.by_date.size()) run.SkipWithError("the walk missed records");
  run.counters["sightings"] = c.sightings;
}

// ---- eBird -----------------------------------------------------------------

EBirdListingType AllRecords(const Context& c) {
  EBirdListingType listing;
  listing.records = c.by_date;
  return listing;
}

EBirdEditTexts Statements() {
  EBirdEditTexts texts;
  texts.all_species = EBirdStatement::kNo;
  texts.true_counts = EBirdStatement::kYes;
  return texts;
}

void RemoveEBirdFiles(Context& c) {
  std::error_code ignored;
  for (const auto& [file, bytes] : c.ebird_output) fs::remove(file, ignored);
  fs::remove(c.data_set / kEBirdCheckListing, ignored);
}

void EBirdOpening(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  SightingFile file(c.ui, (c.data_set / file_names::kSightings).string());
  const EBirdListingType listing = AllRecords(c);
  for (auto _ : run) {
    run.PauseTiming();
    c.ui.Reset();
    EBirdExportManager manager(*c.state, c.ui, file);
    ColdHeap();
    run.ResumeTiming();
    if (!manager.Prepare(listing)) run.SkipWithError("the listing was not read");
  }
  Count(run, c);
}

void EBirdProgram(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  SightingFile file(c.ui, (c.data_set / file_names::kSightings).string());
  const EBirdListingType listing = AllRecords(c);
  const fs::path csv = c.root / "UPLOAD.csv";
  EBirdExportResult result;
  for (auto _ : run) {
    run.PauseTiming();
    RemoveEBirdFiles(c);
    EBirdExportManager manager(*c.state, c.ui, file);
    manager.Prepare(listing);
    manager.CollectEBirdOuting(Statements(), false);
    c.ui.Reset();
    ColdHeap();
    run.ResumeTiming();
    if (!manager.Export(csv, false, result)) run.SkipWithError("the export failed");
  }
  // What the export wrote, for its file work (the backups remove the
  // check listing from the data set before they run).
  std::vector<fs::path> written = {c.data_set / kEBirdCheckListing};
  written.insert(written.end(), result.files.begin(), result.files.end());
  c.ebird_output.clear();
  for (const fs::path& file : written) {
    std::string bytes;
    ReadWholeFile(file, bytes);
    c.ebird_output.emplace_back(file, std::move(bytes));
  }
  Count(run, c);
  run.counters["files"] = static_cast<double>(result.files.size());
}

// GetRec of every listed record, then the export's files written as the
// program writes a file whole.
void EBirdFileWork(benchmark::State& run, int count, bool write) {
  Context& c = ContextFor(count);
  if (write && c.ebird_output.empty()) {
    run.SkipWithError("run the eBird export first");
    return;
  }
  SightingFile file(c.ui, (c.data_set / file_names::kSightings).string());
  std::array<uint8_t, kSightingRecSize> bytes{};
  ReplaceOptions no_backup;
  no_backup.keep_backup = false;
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    file.OpenSF();
    for (int32_t ref : c.by_date) engine::GetRec(file.SightFile(), ref, bytes);
    file.CloseSF();
    if (write)
      for (const auto& [path, contents] : c.ebird_output)
        ReplaceFileSafely(path, contents, nullptr, no_backup);
  }
  if (write) RemoveEBirdFiles(c);
}

// ---- backup and restore ----------------------------------------------------

void BackupProgram(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  RemoveEBirdFiles(c);
  Empty(c.archives);
  TBackupForm form(*c.state, c.ui);
  BackupDialog& logic = form.Logic();
  logic.from_folder = logic.base_folder = c.data_set;
  logic.archive_base_name = kDataSet;
  logic.to_folder = c.archives;
  logic.destination_class = DriveClass::kHardDrive;
  logic.entire = true;
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    c.ui.Reset();
    form.BackUpButtonClick();
    if (!logic.backed_up) run.SkipWithError("no archive was written");
  }
  Count(run, c);
  run.counters["bytes"] = static_cast<double>(FolderBytes(c.data_set));
}

void ArchiverProgram(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  RemoveEBirdFiles(c);
  Empty(c.archives);
  TZipper window(c.ui, c.home, c.data_set.string());
  Zipper& logic = window.Logic();
  logic.DataSetTreeFolderSelected(c.data_set);
  logic.to_folder = c.archives.string();
  logic.destination_class = DriveClass::kHardDrive;
  logic.entire = true;
  logic.new_default = false;
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    c.ui.Reset();
    window.BackUpBtnClick();
    if (!logic.backed_up) run.SkipWithError("no archive was written");
  }
  Count(run, c);
}

// libzip writes the folder at `level`, as the backup asks it to, without
// reading the archive back.
void BareZipWrite(const fs::path& folder, const fs::path& archive, int level) {
  int code = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) Fail("libzip cannot make " + archive.string());
  for (const auto& [file, name] : FolderFiles(folder)) {
    zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_GUESS);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level));
  }
  if (zip_close(zip) != 0) Fail("libzip cannot write " + archive.string());
}

void ZipFileWork(benchmark::State& run, int count, int level) {
  Context& c = ContextFor(count);
  RemoveEBirdFiles(c);
  Empty(c.bare);
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    BareZipWrite(c.data_set, c.bare / "BENCH.QLZ", level);
  }
  fs::remove_all(c.bare);
}

fs::path ArchiveToRestore(Context& c) {
  const fs::path archive = c.root / "RESTORE.QLZ";
  if (!fs::exists(archive)) {
    RemoveEBirdFiles(c);
    BareZipWrite(c.data_set, archive, 1);
  }
  return archive;
}

void RestorerProgram(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  const fs::path archive = ArchiveToRestore(c);
  Empty(c.restored);
  TUnZipper window(c.ui, c.home, c.restored.string());
  Unzipper& logic = window.Logic();
  for (auto _ : run) {
    run.PauseTiming();
    Empty(c.restored);
    logic.DataSetTreeFolderSelected(c.restored);
    logic.source = archive.string();
    logic.make_default = false;
    c.ui.Reset();
    ColdHeap();
    run.ResumeTiming();
    if (!window.RestoreBtnClick()) run.SkipWithError("the restore failed");
  }
  fs::remove_all(c.restored);
  Count(run, c);
}

// libzip extracts every entry, in stored order, into an empty folder.
void RestoreFileWork(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  const fs::path archive = ArchiveToRestore(c);
  std::vector<char> buffer(1 << 16);
  for (auto _ : run) {
    run.PauseTiming();
    Empty(c.bare);
    ColdHeap();
    run.ResumeTiming();
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
      const auto index = static_cast<zip_uint64_t>(i);
      const fs::path to = c.bare / zip_get_name(zip, index, 0);
      fs::create_directories(to.parent_path());
      zip_file_t* in = zip_fopen_index(zip, index, 0);
      std::FILE* out = std::fopen(to.c_str(), "wb");
      zip_int64_t got;
      while ((got = zip_fread(in, buffer.data(), buffer.size())) > 0)
        std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out);
      std::fclose(out);
      zip_fclose(in);
    }
    zip_discard(zip);
  }
  fs::remove_all(c.bare);
}

// ---- the stream ------------------------------------------------------------

void StreamReadProgram(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  AppState& state = *c.state;
  for (auto _ : run) {
    run.PauseTiming();
    ClearStream(state);
    c.ui.Reset();
    ColdHeap();
    run.ResumeTiming();
    if (!ReadStreamFromFile(state, c.ui, [&c] { return c.stream_file; }))
      run.SkipWithError("the stream was not read");
  }
  if (state.Stream.records.size() != c.by_date.size()) run.SkipWithError("records were lost");
  Count(run, c);
}

void StreamReadFileWork(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  // Both files read through, a megabyte at a time.
  auto read = [](const fs::path& file) {
    ReadFileInParts(file, 1 << 20, [](std::string_view part) {
      benchmark::DoNotOptimize(part.data());
      return true;
    });
  };
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    read(c.stream_file);
    read(StreamNoteFileFor(c.stream_file));
  }
}

// The import's data set with an empty sighting file and no note file.
void EmptyImportDataSet(Context& c) {
  for (const auto& entry : fs::directory_iterator(c.import_set)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SIGHTING", 0) == 0 || name.rfind("FNOTES", 0) == 0 ||
        name.rfind("JOURNAL", 0) == 0)
      fs::remove(entry.path());
  }
  SightingFile file(c.ui, (c.import_set / file_names::kSightings).string());
  file.CreateSightingFile();
}

void StreamImportProgram(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  QLabel info_panel;  // the main window's running number
  info_panel.show();
  StreamImportResult result;
  for (auto _ : run) {
    run.PauseTiming();
    EmptyImportDataSet(c);
    std::unique_ptr<AppState> state = c.LoadState(kImportDataSet);
    if (!ReadStreamFromFile(*state, c.ui, [&c] { return c.stream_file; }))
      Fail("the stream was not read");
    StreamImportHooks hooks;
    hooks.show_number = [&info_panel](int number) { info_panel.setText(QString::number(number)); };
    c.ui.Reset();
    ColdHeap();
    run.ResumeTiming();
    result = InsertRecordsFromStream(*state, c.ui, hooks);
    run.PauseTiming();
    state.reset();
    run.ResumeTiming();
  }
  if (result.added != c.sightings) run.SkipWithError("not every record was imported");
  Count(run, c);
}

// The records stored in blocks with their keys gathered for the close, and
// the notes, into the same empty data set.
void StreamImportFileWork(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  std::string bytes;
  ReadWholeFile(c.stream_file, bytes);
  std::vector<SightingRecType> records;
  for (size_t at = 0; at < bytes.size(); at += kStreamRecSize)
    records.push_back(
        UnpackStreamRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at)).sighting);
  std::string note_bytes;
  ReadWholeFile(StreamNoteFileFor(c.stream_file), note_bytes);
  std::vector<NoteRecType> notes;
  for (size_t at = 0; at < note_bytes.size(); at += kStreamNoteRecSize)
    notes.push_back(UnpackNote(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(note_bytes.data() + at), kStreamNoteRecSize)));
  for (auto _ : run) {
    run.PauseTiming();
    EmptyImportDataSet(c);
    ColdHeap();
    run.ResumeTiming();
    SightingFile file(c.ui, (c.import_set / file_names::kSightings).string());
    file.BeginSightingAdds(static_cast<int64_t>(records.size()));
    std::vector<int32_t> refs;
    constexpr size_t kBlock = 590;  // about 64 KB of records
    for (size_t at = 0; at < records.size(); at += kBlock) {
      const size_t n = std::min(kBlock, records.size() - at);
      file.AddOpenSightingRecords(std::span<const SightingRecType>(records.data() + at, n), refs);
    }
    NoteFile note_file(c.ui, c.import_set);
    note_file.CreateNoteFile();
    note_file.OpenNoteFile();
    note_file.StreamNoteImport = true;
    for (NoteRecType note : notes) note_file.WriteFieldNote(note);
    note_file.CloseNoteFile();
    file.CloseSF();
  }
  run.counters["sightings"] = c.sightings;
}

// ---- references ------------------------------------------------------------

// What a pass of the busy meter costs by itself: the busy window up, a meter
// pass of one step per sighting, the busy window down.
void BusyMeterReference(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    c.ui.Reset();
    c.ui.WaitOn("Working on the benchmark");
    {
      WaitMeterPass meter(c.ui, c.sightings);
      for (int64_t step = 1; step <= c.sightings; ++step) meter.Step(step);
    }
    c.ui.WaitOff();
  }
  Count(run, c);
}

// The stream file's records made into the packed block the stream in memory
// holds, without checks, meter or notes: what the read builds.
void StreamListReference(benchmark::State& run, int count) {
  Context& c = ContextFor(count);
  for (auto _ : run) {
    run.PauseTiming();
    ColdHeap();
    run.ResumeTiming();
    StreamRecords records;
    records.reserve(static_cast<size_t>(fs::file_size(c.stream_file) / kStreamRecSize));
    ReadFileInParts(c.stream_file, 5730 * kStreamRecSize, [&records](std::string_view part) {
      for (size_t at = 0; at + kStreamRecSize <= part.size(); at += kStreamRecSize)
        records.push_back(UnpackStreamRecord(reinterpret_cast<const uint8_t*>(part.data() + at)));
      return true;
    });
    benchmark::DoNotOptimize(records.size());
    run.PauseTiming();
    records.clear();
    run.ResumeTiming();
  }
}

// ---- the table -------------------------------------------------------------

struct Work {
  std::string name;
  std::string program;  // benchmark name stem of the program's path
  std::string file;     // of its file work
};

const std::vector<Work>& Works() {
  static const std::vector<Work> works = {
      {"listing, all records (by date)", "listing_all", "walk_keys"},
      {"listing, key word (every record read)", "listing_key_word", "walk_records"},
      {"eBird window opening (listing analysed)", "ebird_opening", "read_listed"},
      {"eBird export", "ebird_export", "read_listed_and_write"},
      {"backup in quillo (whole folder, level 1)", "backup", "zip_level_1"},
      {"archiver (whole folder, level 6)", "archiver", "zip_level_6"},
      {"restorer", "restorer", "unzip"},
      {"stream read", "stream_read", "read_stream_files"},
      {"stream import", "stream_import", "add_records_and_notes"},
  };
  return works;
}

class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      seconds_[run.run_name.function_name].push_back(run.GetAdjustedRealTime() / 1e3);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nLong work through the program's own path (seconds; median of the runs)\n\n");
    std::printf("| work |");
    for (int count : g_options.counts) std::printf(" %s |", Thousands(count).c_str());
    std::printf(" the file work alone |");
    std::printf(" factor |\n|---|");
    for (size_t i = 0; i < g_options.counts.size() + 2; ++i) std::printf("---|");
    std::printf("\n");
    for (const Work& work : Works()) {
      std::string program, file, factor;
      for (int count : g_options.counts) {
        const double p = Median("program/" + work.program + "/" + std::to_string(count));
        const double f = Median("file_work/" + work.file + "/" + std::to_string(count));
        program += " " + Seconds(p) + " |";
        file += std::string(file.empty() ? "" : " / ") + Seconds(f);
        factor += std::string(factor.empty() ? "" : " / ") +
                  (p > 0 && f > 0 ? Ratio(p / f) : std::string("-"));
      }
      std::printf("| %s |%s %s | %s |\n", work.name.c_str(), program.c_str(), file.c_str(),
                  factor.c_str());
    }
    std::printf("\n(file work and factor: one figure per count, in the order of the columns)\n");
    std::printf("\nReferences (seconds):\n\n");
    for (const auto& [name, text] : References()) {
      std::string figures;
      for (int count : g_options.counts)
        figures += std::string(figures.empty() ? "" : " / ") +
                   Seconds(Median("reference/" + name + "/" + std::to_string(count)));
      std::printf("- %s: %s\n", text, figures.c_str());
    }
  }
  static const std::vector<std::pair<std::string, const char*>>& References() {
    static const std::vector<std::pair<std::string, const char*>> references = {
        {"busy_meter_pass", "a busy-meter pass of one step per sighting, busy window up and down"},
        {"stream_into_list", "the stream file's records made into the stream's list nodes"},
    };
    return references;
  }

 private:
  static std::string Thousands(int value) {
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    return out;
  }
  static std::string Seconds(double seconds) {
    if (seconds <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, seconds < 10 ? "%.3f" : "%.1f", seconds);
    return text;
  }
  static std::string Ratio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fx", ratio);
    return text;
  }
  double Median(const std::string& name) {
    auto found = seconds_.find(name);
    if (found == seconds_.end() || found->second.empty()) return 0;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::map<std::string, std::vector<double>> seconds_;
};

void Register() {
  using Fn = std::function<void(benchmark::State&, int)>;
  const std::vector<std::pair<std::string, Fn>> benches = {
      {"program/listing_all", [](auto& run, int n) { ListingProgram(run, n, false); }},
      {"file_work/walk_keys", [](auto& run, int n) { ListingFileWork(run, n, false); }},
      {"program/listing_key_word", [](auto& run, int n) { ListingProgram(run, n, true); }},
      {"file_work/walk_records", [](auto& run, int n) { ListingFileWork(run, n, true); }},
      {"program/ebird_opening", EBirdOpening},
      {"file_work/read_listed", [](auto& run, int n) { EBirdFileWork(run, n, false); }},
      {"program/ebird_export", EBirdProgram},
      {"file_work/read_listed_and_write", [](auto& run, int n) { EBirdFileWork(run, n, true); }},
      {"program/backup", BackupProgram},
      {"file_work/zip_level_1", [](auto& run, int n) { ZipFileWork(run, n, 1); }},
      {"program/archiver", ArchiverProgram},
      {"file_work/zip_level_6", [](auto& run, int n) { ZipFileWork(run, n, 6); }},
      {"program/restorer", RestorerProgram},
      {"file_work/unzip", RestoreFileWork},
      {"program/stream_read", StreamReadProgram},
      {"file_work/read_stream_files", StreamReadFileWork},
      {"program/stream_import", StreamImportProgram},
      {"file_work/add_records_and_notes", StreamImportFileWork},
      {"reference/busy_meter_pass", BusyMeterReference},
      {"reference/stream_into_list", StreamListReference},
  };
  for (int count : g_options.counts)
    for (const auto& [name, fn] : benches)
      benchmark::RegisterBenchmark((name + "/" + std::to_string(count)).c_str(),
                                   [fn, count](benchmark::State& run) { fn(run, count); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
}

bool TakeOption(const char* arg) {
  auto value = [arg](const char* name) -> const char* {
    const size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 ? arg + length : nullptr;
  };
  if (const char* v = value("--sightings=")) {
    g_options.counts.clear();
    for (const char* at = v; *at;) {
      g_options.counts.push_back(std::atoi(at));
      const char* comma = std::strchr(at, ',');
      if (!comma) break;
      at = comma + 1;
    }
    return true;
  }
  if (const char* v = value("--public-data=")) {
    g_options.public_data = v;
    return true;
  }
  if (const char* v = value("--dir=")) {
    g_options.dir = v;
    return true;
  }
  if (std::strcmp(arg, "--keep") == 0) {
    g_options.keep = true;
    return true;
  }
  return false;
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
  using namespace quillo::bench;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i)
    if (!TakeOption(argv[i])) rest.push_back(argv[i]);
  if (g_options.dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    g_options.dir = tmp && *tmp ? tmp : "/tmp";
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  int bench_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&bench_argc, rest.data());
  Register();
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_context.reset();
  benchmark::Shutdown();
  return 0;
}
