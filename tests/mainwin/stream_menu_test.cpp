// The record stream from the real menu: a stream of one builder-made data
// set written, read in another, imported with its notes and marks, and
// listed in its window.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "checklists/checklist_services_impl.h"
#include "core/files/sighting_file.h"
#include "core/rules/stream_list.h"
#include "data/home_builder.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "entry/windows/name_form.h"
#include "exchange/windows/stream_list_form.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/main_window.h"
#include "platform/window_helpers.h"
#include "tests/entry/window_steps.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// A message's lines ("\n\r" between them).
std::vector<std::string> Lines(const std::string& text) {
  // Splits on the two-character "\n\r" pair; for "a\n\rb" the pieces are "a" and "b". A text
  // without the pair gives one piece, the whole text.
  std::vector<std::string> split;
  for (size_t at = 0;;) {
    const size_t end = text.find("\n\r", at);
    // When end is npos, end - at is still larger than what is left, so substr takes the rest of
    // the text as the last piece.
    split.push_back(text.substr(at, end - at));
    if (end == std::string::npos) return split;
    at = end + 2;
  }
}

class StreamMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Stops the engine before the builder writes the homes, so nothing left open by another suite
    // holds the files.
    engine::IsamStop();
    made_ = new test::TempDir;
    data::HomeSources sources = test::SampleHomeSources(2);
    ASSERT_NO_FATAL_FAILURE(test::MakeHome(*made_ / "home", sources));
    // A second data set with the same checklist and places and no sightings.
    sources.outings = 0;
    sources.data_set = "OTHER";
    ASSERT_NO_FATAL_FAILURE(test::MakeHome(*made_ / "other", sources));
    // Copying OTHER's data set folder into the first home lets one program folder hold both SAMPLE
    // and OTHER for the data-set switch in the tests.
    fs::copy(*made_ / "other" / "OTHER", *made_ / "home" / "OTHER", fs::copy_options::recursive);
  }
  static void TearDownTestSuite() { delete made_; }

  void SetUp() override {
    // Each test works on its own copy of the suite's home, so sightings imported or files written
    // by one test never reach another.
    fs::copy(*made_ / "home", dir / "home", fs::copy_options::recursive);
    ui.FormsReady = true;
    state.ProgDir = dir / "home";
    // The main window reads and writes the same state and scripted UI that the tests check.
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    ASSERT_TRUE(window->OpenDataSet());
    // OpenDataSet opens the sample data set of the builder, which the tests read as their source
    // of sightings.
    ASSERT_EQ(state.DataSetName, "SAMPLE");
  }
  void TearDown() override {
    if (window) {
      // Answers yes to any questions asked while the stream is cleared and the window closes, so
      // teardown never waits on the UI.
      ui.answers = {true, true, true};
      ClearStream(state);
      window->close();
      window.reset();
    }
    // Stops the engine after the window is gone, releasing the data set files before the temporary
    // folder is deleted.
    engine::IsamStop();
  }

  // Every live sighting of the open data set, by record number.
  std::vector<SightingRecType> Sightings() {
    SightingFile file(ui, (state.DataDir / "SIGHTING").string());
    EXPECT_TRUE(file.OpenSF());
    std::vector<SightingRecType> records;
    // FileLen is taken from the open sighting file; the loop reads record numbers 1 up to but not
    // including it, so record 0 is never read.
    const int32_t last = engine::FileLen(file.SightFile());
    for (int32_t ref = 1; ref < last; ++ref) {
      uint8_t bytes[kSightingRecSize];
      engine::GetRec(file.SightFile(), ref, bytes);
      // A record counts only when the read succeeded and its first four bytes are all zero; every
      // other record is skipped.
      if (engine::IsamOK && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0)
        records.push_back(UnpackSighting(bytes));
    }
    file.CloseSF();
    return records;
  }
  SpeciesNode* WorldNode(int species) {
    // A linear search of the world list by species number; nullptr when no node has it.
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (node->record.species_number == species) return node;
    return nullptr;
  }

  // Creates the Qt application before any member widget or the main window is built.
  QApplication& app_ = test::EnsureQtApp();
  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  // Built once in SetUpTestSuite and shared by all tests of the suite as the source they copy
  // from.
  static test::TempDir* made_;
};

test::TempDir* StreamMenu::made_ = nullptr;

TEST_F(StreamMenu, AStreamOfOneDataSetIsWrittenReadAndImportedIntoAnother) {
  // Only Read can run while there is no stream.
  emit window->File1->findChild<QMenu*>("SightingRecordStreaming1")->aboutToShow();
  EXPECT_TRUE(window->ReadStreamfromFile1->isEnabled());
  EXPECT_FALSE(window->WriteStreamtoFile1->isEnabled());
  EXPECT_FALSE(window->InsertRecordsfromStream1->isEnabled());
  EXPECT_FALSE(window->ViewCurrentStreamInMemory1->isEnabled());

  // The sample's sightings streamed as they were recorded, one with a note.
  const std::vector<SightingRecType> sample = Sightings();
  ASSERT_GT(sample.size(), 10u);
  ASSERT_LT(sample.size(), 300u);
  // Starting the stream from the menu before appending makes the Write and View items available
  // afterward.
  window->StartSightingRecordStream1->trigger();
  for (size_t k = 0; k < sample.size(); ++k) {
    SightingRecType record = sample[k];
    // Only the first record is tied to note 77, the note number appended just below, so exactly
    // one field note is written with the stream.
    if (k == 0) record.note_number = 77;
    AppendSightingToStream(state, record);
  }
  NoteRecType note;
  note.number = 77;
  note.lines[0] = "Seen from the boardwalk";
  AppendStreamNote(state, PackNote(note));
  EXPECT_TRUE(window->WriteStreamtoFile1->isEnabled());
  EXPECT_TRUE(window->ViewCurrentStreamInMemory1->isEnabled());

  const fs::path file = dir / "carried.STR";
  // Replaces the file dialog so Write and Read use the given path without asking.
  window->PickStreamFile = [&file](bool) { return file; };
  window->WriteStreamtoFile1->trigger();
  // The message counts the records written and the notes, and names the .FNR file written beside
  // the .STR file with the same stem.
  EXPECT_EQ(ui.LastText(), "Stream saved - " + file.string() +
                               "\n\r57 records written, with 1 "
                               "field note in " +
                               (dir / "carried.FNR").string() + ".");
  EXPECT_TRUE(fs::exists(dir / "carried.FNR"));

  // Into the other data set: the stream read back replaces the one in memory.
  window->MClick("OTHER");
  ASSERT_EQ(state.DataSetName, "OTHER");
  ASSERT_TRUE(Sightings().empty());
  // A stream is already in memory, so Read asks whether to append or replace; choice 1 replaces
  // it.
  ui.choices = {1};  // Replace
  window->ReadStreamfromFile1->trigger();
  EXPECT_EQ(state.Stream.records.size(), sample.size());
  // A stream read from a file has no source data set, unlike one started in a data set.
  EXPECT_TRUE(state.Stream.StreamSource.empty());

  ui.shown.clear();
  // Action 0 imports every record of the stream without asking record by record.
  ui.actions = {0};  // import all
  window->InsertRecordsfromStream1->trigger();
  // Every question the import asked was answered from the script.
  EXPECT_EQ(ui.unanswered, 0);
  EXPECT_EQ(ui.LastText(), "Stream import complete:\n\r" + std::to_string(sample.size()) +
                               " records added, 0 skipped.");
  const std::vector<SightingRecType> imported = Sightings();
  ASSERT_EQ(imported.size(), sample.size());
  EXPECT_EQ(state.Journal.size(), sample.size());
  for (size_t k = 0; k < sample.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(imported[k].date, sample[k].date);
    EXPECT_EQ(imported[k].comment, sample[k].comment);
    EXPECT_EQ(imported[k].regions, sample[k].regions);
    SpeciesNode* node = WorldNode(imported[k].species);
    ASSERT_NE(node, nullptr);
    // Import also marks each imported species as seen in the world list, and as seen in the ABA
    // area when its regions include that area.
    EXPECT_EQ(node->record.seen_mark, '*');
    if (InSet(imported[k].regions, kAbaArea)) {
      EXPECT_EQ(node->record.aba_seen, 1);
    }
  }
  // The imported note gets a nonzero number in this data set's note file, which need not be the 77
  // it had in the stream.
  ASSERT_NE(imported[0].note_number, 0);
  NoteFile notes(ui, state.DataDir);
  ASSERT_TRUE(notes.OpenNoteFile());
  NoteRecType read;
  uint16_t lines = 0;
  ASSERT_TRUE(notes.ReadFieldNote(read, imported[0].note_number, lines));
  EXPECT_EQ(read.lines[0], "Seen from the boardwalk");
  notes.CloseNoteFile();

  // The stream's listing in its window, from F8.
  QString caption, first_line;
  // The handler is set up before F8 is pressed, so it runs on the modal stream listing that the
  // key opens and closes it with Return on Quit.
  test::WhenModalShows(
      [&](QWidget* modal) {
        auto* form = qobject_cast<TStreamListForm*>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        first_line = form->StreamMemo->toPlainText().section('\n', 0, 0);
        EXPECT_EQ(form->focusWidget(), form->QuitButton);
        // Saves a picture of the listing window only when QUILLO_SHOTS names a folder.
        if (const char* shots = std::getenv("QUILLO_SHOTS"))
          form->grab().save(QString::fromLocal8Bit(shots) + "/stream_list_form.png");
        QTest::keyClick(form->QuitButton, Qt::Key_Return);
      },
      window.get());
  QTest::keyClick(window.get(), Qt::Key_F8);
  // The caption carries the stream's record count, equal to the sample size after the replacing
  // read.
  EXPECT_EQ(caption, QString("Stream Listing - %1 records").arg(sample.size()));
  EXPECT_EQ(first_line, "This is a text representation of the current stream in memory.");
}

// Reading a stream file says in one message what was read and what to do
// next; a file that is no stream says in one message why and what to do.
TEST_F(StreamMenu, ReadingAFileSaysWhatWasReadInOneMessage) {
  const std::vector<SightingRecType> sample = Sightings();
  ASSERT_GE(sample.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SightingRecType record = sample[k];
    if (k == 1) record.note_number = 5;
    AppendSightingToStream(state, record);
  }
  NoteRecType note;
  note.number = 5;
  note.lines[0] = "Two together";
  AppendStreamNote(state, PackNote(note));
  const fs::path file = dir / "three.STR";
  const fs::path odd = dir / "odd.STR";
  // 200 bytes of 'x' are one whole 183-byte record and 17 bytes over, so this file fails the size
  // test before any record is checked.
  std::ofstream(odd, std::ios::binary) << std::string(200, 'x');
  fs::path chosen = file;
  window->PickStreamFile = [&chosen](bool) { return chosen; };
  window->WriteStreamtoFile1->trigger();
  // Checks only the start of the message, up to the record count of three.
  ASSERT_EQ(ui.LastText().rfind("Stream saved - " + chosen.string() + "\n\r3 records written", 0),
            0u)
      << ui.LastText();
  // With the stream in memory emptied, Read has nothing to append to and asks no question, so only
  // one message is shown.
  ClearStream(state);

  ui.shown.clear();
  window->ReadStreamfromFile1->trigger();
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  // The whole outcome of the read comes in a single message box of kind "mess".
  EXPECT_EQ(ui.shown[0].kind, "mess");
  EXPECT_EQ(
      Lines(ui.shown[0].text),
      (std::vector<std::string>{"This file passes the Version 6 Stream File test.",
                                "Stream File loaded into Sighting Stream.",
                                "3 records read from " + file.string() + ", with 1 field note.",
                                "That means it's just loaded into memory.",
                                "It has not been added to your sighting file.",
                                "To add these records to your sighting file",
                                "you must use \"Import Records From Stream\"."}));
  EXPECT_EQ(state.Stream.records.size(), 3u);
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR")) {
    TQloMess box;
    test::WhenModalShows([&](QWidget* modal) {
      modal->grab().save(QString(folder) + "/stream_read_message.png");
      box.accept();
    });
    box.Show(DisplayText(ui.shown[0].text), false);
  }

  // Read again, appended to the stream in memory.
  ui.shown.clear();
  // Choice 0 appends: the three records read join the three already in memory, giving six.
  ui.choices = {0};  // Append
  window->ReadStreamfromFile1->trigger();
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_EQ(Lines(ui.Texts("mess")[0])[2],
            "3 records read from " + file.string() + ", with 1 field note.");
  EXPECT_EQ(Lines(ui.Texts("mess")[0])[3], "The stream now holds 6 records.");

  ui.shown.clear();
  // The choice is asked before the file is checked, so it is still shown and answered even though
  // the file is refused.
  ui.choices = {1};  // Replace, which a file that is no stream never gets to
  chosen = odd;
  window->ReadStreamfromFile1->trigger();
  ASSERT_EQ(ui.shown.size(), 2u);  // the choice, then one message
  EXPECT_EQ(Lines(ui.shown[1].text),
            (std::vector<std::string>{
                "This is not a Version 6 Stream File.", odd.string(),
                "(200 bytes: not whole 183-byte stream records)",
                "Terminating Stream File Read operation.", "Nothing was added to the stream.",
                "Choose a stream file written by \"Write Stream to File\"."}));
  // The refused file leaves the six records in memory untouched.
  EXPECT_EQ(state.Stream.records.size(), 6u);
}

// Any file of whole 183-byte records passes the size test; a letter of
// that size, or a stream with one record that is no sighting, is refused
// whole with the bad file's message, and the stream stays as it was.
TEST_F(StreamMenu, AFileWhoseRecordsAreNoSightingsIsRefusedAndAddsNothing) {
  const std::vector<SightingRecType> sample = Sightings();
  ASSERT_GE(sample.size(), 2u);
  // The stream in memory holds this one record before each refused read, so a read that added
  // anything would change its size.
  AppendSightingToStream(state, sample[0]);
  const fs::path two = dir / "two.STR";
  {
    // Two stream records packed back to back make a file of exactly two whole records, which
    // passes the size test.
    std::string bytes(2 * kStreamRecSize, '\0');
    for (size_t k = 0; k < 2; ++k)
      PackStreamRecord(MakeStreamRecord(state, sample[k]),
                       reinterpret_cast<uint8_t*>(bytes.data() + k * kStreamRecSize));
    const int32_t month_13 = 951312;  // the second record's date code (offset 10)
    // Overwrites the four bytes of the second record's date code in host byte order, leaving the
    // first record valid.
    std::memcpy(bytes.data() + kStreamRecSize + 10, &month_13, sizeof month_13);
    std::ofstream(two, std::ios::binary) << bytes;
  }
  const fs::path letter = dir / "letter.STR";
  std::string text =
      "Dear birder, thank you for the list of the spring count. We saw 86 species on the "
      "marsh walk, two more than in 1956. See you at the next meeting of the club. Ann";
  // Padding the letter with spaces to exactly one record's size gets it past the size test, so it
  // is refused by the record check instead.
  text.resize(kStreamRecSize, ' ');
  std::ofstream(letter, std::ios::binary) << text;

  struct Case {
    fs::path file;
    std::string fault;
  } cases[] = {
      {letter, "(record 1 of 1 is not a sighting record: its texts run past their fields)"},
      {two, "(record 2 of 2 is not a sighting record: its date is not a day of 1930 to 2029)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    fs::path chosen = c.file;
    window->PickStreamFile = [&chosen](bool) { return chosen; };
    ui.shown.clear();
    ui.choices = {0};  // Append
    window->ReadStreamfromFile1->trigger();
    ASSERT_EQ(ui.Texts("mess").size(), 1u);
    EXPECT_EQ(Lines(ui.Texts("mess")[0]),
              (std::vector<std::string>{
                  "This is not a Version 6 Stream File.", c.file.string(), c.fault,
                  "Terminating Stream File Read operation.", "Nothing was added to the stream.",
                  "Choose a stream file written by \"Write Stream to File\"."}));
    // Though the first record of two.STR is valid, nothing of either file is added: a file with
    // any bad record is refused whole.
    ASSERT_EQ(state.Stream.records.size(), 1u);
    EXPECT_EQ(state.Stream.records.front().sighting, sample[0]);
  }
}

}  // namespace
}  // namespace quillo
