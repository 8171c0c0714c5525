// Records of an older data set or a record stream may hold tabs, line
// breaks and control codes in their comments, names and note lines. Every
// text output and window shows each record on its own line(s), with a blank
// where such a byte stands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/io/file_names.h"
#include "core/rules/journal.h"
#include "core/text/text_helpers.h"
#include "exchange/listing_export.h"
#include "mainwin/running_journal.h"
#include "reports/listing_window.h"
#include "reports/listings.h"
#include "reports/page_frame.h"
#include "reports/page_listing.h"
#include "reports/page_sink.h"
#include "reports/report_text_files.h"
#include "tests/exchange/stream_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// What was pasted into an older version's comment: a tab, a line break,
// SOH, BEL, an escape code that turns a terminal red, DEL and a CR.
const std::string kComment = "Pasted\tfrom\r\nmail\x01\x07\x1B[31mred\x7F end\r";
const std::string kCommentOut = "Pasted from  mail   [31mred  end";
const std::string kPlace = "Back\tyard\n";  // a place name of such a data set
const std::string kPlaceOut = "Back yard";
const std::string kSpecies = "Mal\nlard";
const std::string kSpeciesOut = "Mal lard";
const std::vector<std::string> kNote = {"First\tline\x1B", "second\rline"};
const std::vector<std::string> kNoteOut = {"First line", "second line"};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StoredControlBytes : public test::StreamFixture {
 protected:
  void SetUp() override {
    test::EnsureQtApp();
    StreamFixture::SetUp();
    state.DataSetName = "FIELD";
    state.Places[1].name = kPlace;
    WorldNode(10)->record.english_name = kSpecies;
    SetWorldMode(state);
    // The note and the records written with the engine, bytes and all.
    NoteFile notes(ui, state.DataDir);
    ASSERT_TRUE(notes.CreateNoteFile() && notes.OpenNoteFile());
    notes.ConvertingNotes = true;
    NoteRecType note;
    note.number = 7;
    for (size_t k = 0; k < kNote.size(); ++k) note.lines[k] = kNote[k];
    ASSERT_TRUE(notes.WriteFieldNote(note));
    ASSERT_TRUE(notes.CloseNoteFile());
    for (const SightingRecType& record :
         {Sighting(10, kBackyard, kComment, 7), Sighting(40, kCancun, "plain")}) {
      int32_t ref = 0;
      ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
      refs.push_back(ref);
      AppendToJournal(state, ref, record);
      AppendSightingToStream(state, record);
    }
    sightings.CloseSF();
    run.kind = kSightingRecords;
    run.work_date = MakeDateRec(2026, 12, 12);
    run.data_set_name = "FIELD";
    run.title1 = "LISTING";
    run.count = 2;
    run.opts.field_notes = true;
  }

  std::vector<std::string> ListingFile() {
    NoteFile notes(ui, state.DataDir);
    EXPECT_TRUE(notes.OpenNoteFile() && sightings.OpenSF());
    const fs::path file = dir / "list.txt";
    EXPECT_TRUE(WriteListingFile(state, ui, run, sightings, refs, &notes, false, file));
    sightings.CloseSF();
    notes.CloseNoteFile();
    return SplitLines(ReadAll(file));
  }
  // The listing as printed, previewed, or made a PDF, RTF or HTML file: the
  // texts of its pages, one line to a baseline.
  std::vector<std::string> PrintedListing() {
    NoteFile notes(ui, state.DataDir);
    EXPECT_TRUE(notes.OpenNoteFile() && sightings.OpenSF());
    ListingPages body(state, run, sightings, refs, &notes, false);
    CollectedPages pages;
    EXPECT_TRUE(RunReport(run, body, PageSelection(), pages).ok);
    sightings.CloseSF();
    notes.CloseNoteFile();
    std::vector<std::string> lines;
    for (const PageImage& page : pages.pages) {
      for (const TextItem& item : page.texts) items.push_back(item.text);
      for (const std::string& line : page.TextLines()) lines.push_back(line);
    }
    return lines;
  }
  // The listing and Journal windows: each record's texts on its row.
  std::vector<std::string> ListingWindowRows() {
    Listings listings(state, ui);
    ListingWindowLogic logic(state, ui, listings);
    listings.Host().ShowListing = [&logic](ListingResult result) { logic.Show(std::move(result)); };
    state.ListSequence = kByDate;
    listings.BuildListing();
    EXPECT_TRUE(logic.IsOpen());
    std::vector<std::string> rows;
    for (int k = 0; k < logic.ListingCount(); ++k) {
      const ListingWindowLogic::SlotTexts t = logic.Texts(k, false);
      for (const std::string* text : {&t.species, &t.place, &t.nation, &t.comment, &t.latin})
        items.push_back(*text);
      rows.push_back(t.species + "|" + t.place + "|" + t.comment);
    }
    logic.Close();
    return rows;
  }
  std::vector<std::string> RunningJournalFile() {
    state.Options.WriteJournalOnClose = true;
    EXPECT_TRUE(WriteRunningJournal(state, ui, sightings, "12/12/26"));
    return SplitLines(ReadAll(state.DataDir / file_names::kRunningJournal));
  }
  std::vector<std::string> StreamListing() {
    fs::path file;
    std::string error;
    EXPECT_TRUE(WriteStreamListing(state, file, error)) << error;
    return SplitLines(ReadAll(file));
  }
  std::vector<std::string> CsvExport() {
    EXPECT_TRUE(sightings.OpenSF());
    int unreadable = 0;
    const std::string text = BuildExportText(state, sightings, refs, {}, unreadable);
    sightings.CloseSF();
    return SplitLines(text);
  }

  ReportRun run;
  std::vector<int32_t> refs;
  std::vector<std::string> items;  // texts drawn apart from lines (page items, window cells)
};

bool HasLineWith(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Runs of blanks as one: a printed note's tab goes to the next tab stop.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char ch : text)
    if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
  return out;
}

std::string ControlByteIn(const std::string& text) {
  for (char ch : text)
    if (IsControlByte(static_cast<unsigned char>(ch))) return text;
  return {};
}

TEST_F(StoredControlBytes, EveryOutputShowsEachRecordOnItsLineWithBlanks) {
  struct Output {
    const char* name;
    std::function<std::vector<std::string>()> lines;
    bool names = true;   // shows the species and place names
    bool notes = false;  // shows the field note's lines
  } outputs[] = {
      {"listing text file", [this] { return ListingFile(); }, true, true},
      {"printed listing", [this] { return PrintedListing(); }, true, true},
      {"listing and Journal windows", [this] { return ListingWindowRows(); }},
      {"running journal file", [this] { return RunningJournalFile(); }, true, true},
      {"stream listing", [this] { return StreamListing(); }, false},
      {"comma-separated export", [this] { return CsvExport(); }},
  };
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.name);
    items.clear();
    const std::vector<std::string> lines = output.lines();
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    for (const std::string& text : lines) EXPECT_EQ(ControlByteIn(text), "") << all;
    for (const std::string& text : items) EXPECT_EQ(ControlByteIn(text), "") << text;
    EXPECT_TRUE(HasLineWith(lines, kCommentOut)) << all;
    if (output.names) {
      EXPECT_TRUE(HasLineWith(lines, kSpeciesOut)) << all;
      EXPECT_TRUE(HasLineWith(lines, kPlaceOut)) << all;
    }
    // The field note keeps its lines: one line of the output each.
    if (output.notes) {
      std::vector<std::string> squeezed;
      for (const std::string& line : lines) squeezed.push_back(Squeezed(line));
      for (const std::string& note : kNoteOut) EXPECT_TRUE(HasLineWith(squeezed, note)) << all;
    }
  }
}

// The species name, place and date of a record stay on one line of the
// listing's text file and the running journal: nothing in the stored texts
// splits that line or moves its columns.
TEST_F(StoredControlBytes, ARecordsFirstLineKeepsItsColumns) {
  const std::vector<std::string> listing = ListingFile();
  bool found = false;
  for (const std::string& line : listing) {
    if (line.find(kSpeciesOut) == std::string::npos) continue;
    found = true;
    EXPECT_EQ(line, ListingFileLine(kSpeciesOut, kPlaceOut, "TX", "US", " ", "Mar 12, 2025"));
  }
  EXPECT_TRUE(found);
  const std::vector<std::string> journal = RunningJournalFile();
  found = false;
  for (const std::string& line : journal) {
    if (line.find(kSpeciesOut) != 0) continue;
    found = true;
    EXPECT_NE(line.find(kPlaceOut + " "), std::string::npos) << line;
    EXPECT_NE(line.find("TX US  Mar 12, 2025"), std::string::npos) << line;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quillo
