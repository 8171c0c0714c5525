// A stream import killed while it adds its records, then quillo's next
// opening, then the same import again: every record of the stream is in the
// sighting file once, its notes in the note file once, and the opening says
// in one message what it found and did, naming the stream file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>
#include <map>

#include "core/files/sighting_file.h"
#include "core/rules/stream_list.h"
#include "entry/field_notes.h"
#include "exchange/stream_exchange.h"
#include "exchange/stream_import.h"
#include "tests/support/sample_home_opening.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 1200;  // two blocks and a key batch
constexpr int kNoteEvery = 50;

// Stops the program as a kill would when a chosen step is reached.
class KillingEngineCalls : public SightingEngineCalls {
 public:
  // The nth block of records, before it is written; the nth key; 0: never.
  KillingEngineCalls(int adds = 0, int key = 0) : kill_at_adds(adds), kill_at_key(key) {}
  int kill_at_adds;
  int kill_at_key;
  int32_t AddRecs(engine::IsamFile f, std::span<uint8_t> records,
                  std::span<int32_t> ref_nrs) override {
    if (++adds_ == kill_at_adds) ::raise(SIGKILL);
    return SightingEngineCalls::AddRecs(f, records, ref_nrs);
  }
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (++keys_ == kill_at_key) ::raise(SIGKILL);
    SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
  }

 private:
  int adds_ = 0;
  int keys_ = 0;
};

// The import's dialogs: import all, none confirmed; killed when
// the import has said it is complete, when asked.
class ImportUi : public test::ScriptedUi {
 public:
  bool kill_when_told = false;

 protected:
  void PresentMessage(const std::string& text) override {
    if (kill_when_told && text.rfind("Stream import complete", 0) == 0) ::raise(SIGKILL);
    ScriptedUi::PresentMessage(text);
  }
};

class ImportCutShort : public test::SampleHomeOpening {
 protected:
  // The stream file: kRecords records made from the data set's sightings,
  // each with a comment of its own, every kNoteEvery-th with a note.
  void WriteStreamFile() {
    ASSERT_TRUE(Start()) << ui.LastText();
    std::vector<SightingRecType> sightings = LiveSightings();
    ASSERT_FALSE(sightings.empty());
    for (int k = 0; k < kRecords; ++k) {
      SightingRecType record = sightings[static_cast<size_t>(k) % sightings.size()];
      record.link = 0;
      record.comment = "import " + std::to_string(k);
      record.note_number = k % kNoteEvery == 0 ? 5000 + k : 0;
      AppendSightingToStream(*state, record);
      if (record.note_number != 0) {
        NoteRecType note;
        note.number = record.note_number;
        note.lines[0] = "note of import " + std::to_string(k);
        AppendStreamNote(*state, PackNote(note));
      }
    }
    WriteStreamToFile(*state, ui, [this] { return stream_file; });
    ASSERT_TRUE(fs::exists(stream_file)) << ui.LastText();
    Stop();
  }

  // The live sighting records, read with the program gone.
  std::vector<SightingRecType> LiveSightings() {
    std::vector<SightingRecType> records;
    engine::IsamStart(0, 24);
    test::ScriptedUi quiet;
    SightingFile file(quiet, (data() / "SIGHTING").string());
    EXPECT_TRUE(file.OpenSF()) << engine::IsamError;
    std::array<uint8_t, kSightingRecSize> buffer{};
    for (int32_t ref = 1; file.IsOpen() && ref < engine::FileLen(file.SightFile()); ++ref) {
      engine::GetRec(file.SightFile(), ref, buffer);
      const SightingRecType record = UnpackSighting(buffer.data());
      if (record.link == 0) records.push_back(record);
    }
    file.CloseSF();
    return records;
  }

  // How often each comment is in the sighting file, and how many notes
  // the note file holds.
  std::map<std::string, int> Comments() {
    Stop();
    std::map<std::string, int> counts;
    for (const SightingRecType& record : LiveSightings()) ++counts[record.comment];
    engine::IsamStop();
    return counts;
  }
  int Notes() {
    Stop();
    if (!NoteFileExists(data())) return 0;
    engine::IsamStart(0, 24);
    test::ScriptedUi quiet;
    NoteFile notes(quiet, data());
    std::vector<int32_t> numbers;
    EXPECT_TRUE(notes.OpenNoteFile() && notes.NoteNumbersInUse(numbers));
    const auto count = static_cast<int>(numbers.size());
    notes.CloseNoteFile();
    engine::IsamStop();
    return count;
  }

  // The import as the menu runs it, on the stream read from its file.
  void Import(UiServices& dialogs, SightingEngineCalls* calls) {
    ASSERT_TRUE(ReadStreamFromFile(*state, dialogs, [this] { return stream_file; }));
    StreamImportHooks hooks;
    hooks.engine_calls = calls;
    InsertRecordsFromStream(*state, dialogs, hooks);
  }

  // Quillo started, then killed during the import at the step `calls` and
  // `ui` choose, or that `arm` sets up in the child.
  void ImportKilled(KillingEngineCalls calls, bool kill_when_told = false,
                    const std::function<void()>& arm = {}) {
    ASSERT_TRUE(Start()) << ui.LastText();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ImportUi dialogs;
      dialogs.FormsReady = true;
      dialogs.actions = {0};  // import all, none confirmed
      dialogs.kill_when_told = kill_when_told;
      if (arm) arm();
      Import(dialogs, &calls);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    Stop();
    SetProperExit(false);
  }

  fs::path stream_file = dir / "FROM TRIP.STR";
};

TEST_F(ImportCutShort, TheNextStartUndoesItAndTheImportAgainAddsEachRecordOnce) {
  const std::string power_off = "\n\rPower off only after exiting Quillo with File/Exit.";
  const struct {
    const char* step;
    KillingEngineCalls calls;
    bool rebuilt;  // the records had begun to go in
  } cases[] = {
      {"before the first record", KillingEngineCalls(1, 0), false},
      {"before the second block", KillingEngineCalls(3, 0), true},
      {"among the keys", KillingEngineCalls(0, 1500), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    FreshHome();
    ASSERT_NO_FATAL_FAILURE(WriteStreamFile());
    const std::map<std::string, int> before = Comments();
    const int notes_before = Notes();
    ASSERT_NO_FATAL_FAILURE(ImportKilled(c.calls));
    ASSERT_TRUE(fs::exists(data() / "IMPORT.RUN"));

    ASSERT_TRUE(Start()) << ui.LastText();
    EXPECT_EQ(OnlyMessage(),
              "Quillo was improperly terminated when last used.\n\rThe import of 1,200 records "
              "from the stream file " +
                  stream_file.string() +
                  " was cut short.\n\rIt has been undone: none of its records are in the "
                  "sighting file, and none of their field notes in the note file.\n\rTo import "
                  "them, read the stream file again (File > Sighting Record Streaming > Read "
                  "Stream from File), then use Import Records from Stream." +
                  (c.rebuilt ? "\n\rThe sighting file's indexes were rebuilt." : "") +
                  "\n\rThe field note file " + (data() / "FNOTES.DAT").string() +
                  " was not closed properly when Quillo last ran: its index was rebuilt." +
                  power_off);
    for (const char* gone : {"IMPORT.RUN", "REBUILD.NOW"})
      EXPECT_FALSE(fs::exists(data() / gone)) << gone;
    EXPECT_EQ(Comments(), before);
    EXPECT_EQ(Notes(), notes_before);

    // As the user would: read the stream file again and import it.
    ASSERT_TRUE(Start());
    ui.shown.clear();
    ui.actions = {0};  // import all
    Import(ui, nullptr);
    EXPECT_EQ(ui.LastText(), "Stream import complete:\n\r1,200 records added, 0 skipped.");
    std::map<std::string, int> expected = before;
    for (int k = 0; k < kRecords; ++k) ++expected["import " + std::to_string(k)];
    EXPECT_EQ(Comments(), expected);
    EXPECT_EQ(Notes(), notes_before + kRecords / kNoteEvery);
    EXPECT_FALSE(fs::exists(data() / "IMPORT.RUN"));
    if (HasFailure()) return;
  }
}

// Killed while the close wrote the gathered keys into the indexes: undone.
TEST_F(ImportCutShort, KilledWhileTheIndexesAreWrittenAtTheCloseItIsUndone) {
  ASSERT_NO_FATAL_FAILURE(WriteStreamFile());
  const std::map<std::string, int> before = Comments();
  ASSERT_NO_FATAL_FAILURE(ImportKilled({}, false, [] {
    engine::IsamProgressHook = [](uint16_t key_nr, int32_t placed, int32_t, std::span<uint8_t>,
                                  uint16_t) {
      if (key_nr == 2 && placed >= 200) ::raise(SIGKILL);
    };
  }));
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_NE(OnlyMessage().find("It has been undone"), std::string::npos);
  EXPECT_EQ(Comments(), before);
}

// Killed once every record was in and the import had closed its files, as
// it said so: the next start leaves the records, says so, and warns
// against importing the stream again.
TEST_F(ImportCutShort, KilledAsItToldTheEndTheImportStandsFinished) {
  ASSERT_NO_FATAL_FAILURE(WriteStreamFile());
  const std::map<std::string, int> before = Comments();
  const int notes_before = Notes();
  ASSERT_NO_FATAL_FAILURE(ImportKilled({}, true));
  ASSERT_TRUE(Start()) << ui.LastText();
  EXPECT_EQ(OnlyMessage(),
            "Quillo was improperly terminated when last used.\n\rThe import of 1,200 records from "
            "the stream file " +
                stream_file.string() +
                " was cut short after it had written every record.\n\rIt is finished: the 1,200 "
                "records it added are in the sighting file. Do not import the stream file " +
                stream_file.string() +
                " again, or its records will be there twice.\n\rPower off only after exiting "
                "Quillo with File/Exit.");
  std::map<std::string, int> expected = before;
  for (int k = 0; k < kRecords; ++k) ++expected["import " + std::to_string(k)];
  EXPECT_EQ(Comments(), expected);
  EXPECT_EQ(Notes(), notes_before + kRecords / kNoteEvery);
  EXPECT_FALSE(fs::exists(data() / "IMPORT.RUN"));
}

}  // namespace
}  // namespace quillo
