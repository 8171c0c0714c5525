// A listing of sighting records through the engine: its pages, its note
// flow, the destinations, and the PDF read back by an outside reader.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/ui/wait_stages.h"
#include "reports/page_documents.h"
#include "reports/page_file.h"
#include "reports/page_listing.h"
#include "reports/page_painter.h"
#include "reports/report_file_names.h"
#include "reports/report_output.h"
#include "tests/reports/document_readers.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

// Drops only the leading blanks of each line of the page's text, so tests match text regardless of
// indentation; a line of blanks becomes empty and trailing blanks stay.
std::vector<std::string> Trimmed(const PageImage& page) {
  std::vector<std::string> lines;
  for (std::string line : page.TextLines()) {
    const size_t first = line.find_first_not_of(' ');
    lines.push_back(first == std::string::npos ? "" : line.substr(first));
  }
  return lines;
}

// True when any line holds the text anywhere in it, not only at its start.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Index of the first line holding the text, or -1 when none does; tests use it to check where on a
// page a text stands.
int IndexOf(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

class ListingOutput : public test::EntryRoadFixture {
 protected:
  // The run set here gives every listing the same footer: work date December 12, 2026 and data set
  // FIELD.
  void SetUp() override {
    test::EnsureQtApp();
    EntryRoadFixture::SetUp();
    state.DataSetName = "FIELD";
    run.kind = kSightingRecords;
    run.work_date = MakeDateRec(2026, 12, 12);
    run.data_set_name = "FIELD";
  }

  // Every record gets the date March 12, 2025 and nation US; its number is appended to `records`,
  // the order Print lists them in.
  int32_t Add(int16_t species, int16_t place, const std::string& comment, uint16_t quantity = 1,
              int32_t note = 0) {
    SightingRecType record;
    record.species = species;
    record.place = place;
    record.date = MakeDateRec(2025, 3, 12).date_code;
    record.nation = "US";
    record.comment = comment;
    record.quantity = quantity;
    record.note_number = note;
    int32_t ref = 0;
    EXPECT_TRUE(sightings.AddSightingRecord(record, ref));
    records.push_back(ref);
    return ref;
  }

  int32_t Note(int lines) {
    NoteFile notes(ui, state.DataDir);
    if (!NoteFileExists(state.DataDir)) notes.CreateNoteFile();
    EXPECT_TRUE(notes.OpenNoteFile());
    NoteRecType note;
    for (int i = 0; i < lines; ++i)
      note.lines[static_cast<size_t>(i)] = "note line " + std::to_string(i + 1);
    EXPECT_TRUE(notes.WriteFieldNote(note));
    notes.CloseNoteFile();
    return note.number;
  }

  // Runs the listing body over `records` through RunReport into collected pages; the note file is
  // opened and handed to the body only when field notes are asked, otherwise the body gets a null
  // pointer.
  std::vector<PageImage> Print() {
    std::unique_ptr<NoteFile> notes;
    if (run.opts.field_notes) {
      notes = std::make_unique<NoteFile>(ui, state.DataDir);
      EXPECT_TRUE(notes->OpenNoteFile());
    }
    EXPECT_TRUE(sightings.OpenSF());
    ListingPages body(state, run, sightings, records, notes.get(), run.list_quantities);
    CollectedPages pages;
    const RunOutcome outcome = RunReport(run, body, PageSelection(), pages);
    // The run's error text is streamed when it fails.
    EXPECT_TRUE(outcome.ok) << outcome.error;
    sightings.CloseSF();
    if (notes) notes->CloseNoteFile();
    return pages.pages;
  }

  // The count of lines in a column for the current run options, so tests can size their data to
  // the page; a larger font size lowers it.
  int LinesPerPage() {
    ReportCanvas canvas;
    SetUpCanvas(canvas, run);
    return canvas.LinesPerColumn();
  }

  ReportRun run;
  std::vector<int32_t> records;
};

TEST_F(ListingOutput, RecordLinesCommentsAndQuantities) {
  // Blanks on both sides and a quantity of 2, to show what trimming and the quantity column do.
  Add(10, kBackyard, "  pair on the pond ", 2);
  Add(40, kCancun, "");
  run.title1 = "MY LISTING";
  run.count = 2;
  auto pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  auto lines = Trimmed(pages[0]);
  EXPECT_EQ(lines[0], "MY LISTING");
  // Species, place, state code, nation and date share one line; the date follows after three
  // blanks.
  EXPECT_TRUE(Contains(lines, "Mallard Backyard TX US   Mar 12, 2025"));
  EXPECT_TRUE(Contains(lines, "pair on the pond"));
  // Cancun shows ".." where a state code would stand.
  EXPECT_TRUE(Contains(lines, "Bald Eagle Cancun .. US   Mar 12, 2025"));
  EXPECT_TRUE(Contains(lines, "----"));
  // The footer takes the work date, the data set name and run.count.
  EXPECT_TRUE(Contains(lines, "Printed December 12, 2026 ~ FIELD data set ~ 2 records"));

  // With quantities on, each comment line starts with the quantity between equals signs.
  run.list_quantities = true;
  lines = Trimmed(Print()[0]);
  // Only the blanks around the whole text go.
  EXPECT_TRUE(Contains(lines, "= 2 =   pair on the pond"));
  // A record without a comment still prints its quantity.
  EXPECT_TRUE(Contains(lines, "= 1 ="));
}

TEST_F(ListingOutput, LatinNamesAndThePlaceChain) {
  Add(10, kBackyard, "seen");
  run.opts.latin = true;
  const auto lines = Trimmed(Print()[0]);
  // The backyard's chain shows an empty level as "[]" and "Harris" between it and Texas.
  EXPECT_TRUE(Contains(lines, "Genus epithet   |  Backyard - [] - Harris - Texas"));
  // For Texas itself each level below it comes out as " []"; for place 0 every level is empty.
  EXPECT_EQ(ListingPages::PlaceChainText(state, FindPlace(state.Places, kTexas)),
            " [] -  [] -  [] - Texas");
  EXPECT_EQ(ListingPages::PlaceChainText(state, 0), " [] -  [] -  [] -  [] - ");
}

std::string ReadAll(const std::filesystem::path& file) {
  // Read in binary mode, so the converters' bytes, line ends included, reach the readers
  // unchanged.
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The listing as RTF and HTML: each record line has its columns at the
// page's tab positions, the Latin name keeps its italics beside the plain
// place chain, the comment stands at its own tab, the titles are bold.
TEST_F(ListingOutput, RtfAndHtmlFilesKeepTheColumnsAndTheItalics) {
  Add(10, kBackyard, "pair on the pond");
  Add(40, kCancun, "");
  run.title1 = "MY LISTING";
  run.title2 = "Spring";
  run.count = 2;
  run.opts.latin = true;
  run.opts.italics = true;
  const std::vector<PageImage> pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  // The collected page goes into a page file of 8.5 by 11 first, which the converters then read to
  // write the RTF and HTML.
  PageFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(dir / "RPTFILE.TMP", 8.5, 11, error)) << error;
  ASSERT_TRUE(writer.AddPage(pages[0], error)) << error;
  ASSERT_TRUE(writer.Finish(error)) << error;
  ASSERT_TRUE(PageFileToRtf(dir / "RPTFILE.TMP", dir / "listing.rtf", error)) << error;
  ASSERT_TRUE(PageFileToHtml(dir / "RPTFILE.TMP", dir / "listing.htm", error)) << error;
  // When QUILLO_RENDER_DIR is set, both files are copied there, replacing older copies, so they
  // can be opened by hand.
  if (const char* folder = std::getenv("QUILLO_RENDER_DIR"))
    for (const char* name : {"listing.rtf", "listing.htm"})
      std::filesystem::copy_file(dir / name, std::filesystem::path(folder) / name,
                                 std::filesystem::copy_options::overwrite_existing);

  // Where the page printed each text of the Mallard record.
  auto x_of = [&](const std::string& text) {
    // Answers the x of the first page text equal to the given text; with no match it records a
    // failure and answers 0.
    for (const TextItem& item : pages[0].texts)
      if (item.text == text) return item.x;
    ADD_FAILURE() << "no " << text << " on the page";
    return 0.0;
  };
  std::string html_error;
  const test::DocPages rtf = test::ReadRtf(ReadAll(dir / "listing.rtf"));
  const test::DocPages html = test::ReadHtml(ReadAll(dir / "listing.htm"), &html_error);
  // The HTML reader reports what it could not parse through html_error.
  EXPECT_TRUE(html_error.empty()) << html_error;
  // Both documents get the same checks; SCOPED_TRACE tags each failure with the format's name.
  for (const auto& [name, doc] : {std::pair{"RTF", &rtf}, std::pair{"HTML", &html}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(doc->size(), 1u);
    const std::vector<test::DocLine>& page = doc->front();
    for (const char* title : {"MY LISTING", "Spring"}) {
      const test::DocLine* line = test::LineStarting(page, title);
      ASSERT_NE(line, nullptr) << title;
      // Each title must be bold throughout.
      EXPECT_TRUE(test::CellReading(*line, title)->AllBold()) << title;
    }
    const test::DocLine* mallard = test::LineStarting(page, "Mallard");
    ASSERT_NE(mallard, nullptr);
    // Filled lists the non-empty cells: the Mallard line must have exactly these five, in this
    // order.
    EXPECT_EQ(test::Filled(*mallard),
              (std::vector<std::string>{"Mallard", "Backyard", "TX", "US", "Mar 12, 2025"}));
    for (const char* text : {"Mallard", "Backyard", "TX", "US", "Mar 12, 2025"}) {
      const test::DocCell* cell = test::CellReading(*mallard, text);
      EXPECT_EQ(cell->align, 'l') << text;
      // Each cell must start within 0.002 of the x where the page printed that text, so the tab
      // positions match the page.
      EXPECT_NEAR(cell->at, x_of(text), 0.002) << text;
      // The record columns are neither bold nor italic.
      EXPECT_FALSE(cell->runs.front().bold || cell->runs.front().italic) << text;
    }
    // The Cancun record keeps five cells too, its ".." included.
    EXPECT_EQ(test::FilledLine(page, "Bald Eagle").size(), 5u);

    // The Latin line is one cell, looked up by its whole text.
    const test::DocLine* latin =
        test::LineStarting(page, "Genus epithet  |  Backyard - [] - Harris - Texas");
    ASSERT_NE(latin, nullptr);
    const test::DocCell& chain =
        *test::CellReading(*latin, "Genus epithet  |  Backyard - [] - Harris - Texas");
    // At least two runs: the Latin name in italics first, the place chain plain last.
    ASSERT_GE(chain.runs.size(), 2u);
    EXPECT_EQ(chain.runs.front().text, "Genus epithet");
    EXPECT_TRUE(chain.runs.front().italic);
    EXPECT_FALSE(chain.runs.back().italic);
    EXPECT_NEAR(chain.at, x_of("Genus epithet"), 0.002);

    const test::DocLine* comment = test::LineStarting(page, "pair on the pond");
    ASSERT_NE(comment, nullptr);
    EXPECT_NEAR(test::CellReading(*comment, "pair on the pond")->at, x_of("pair on the pond"),
                0.002);
    // The dashed separator line is carried over as well.
    EXPECT_NE(test::LineStarting(page, "----"), nullptr);
  }
}

TEST_F(ListingOutput, UnreadableRecordPrintsAMarkerNotThePreviousRecord) {
  Add(10, kBackyard, "first");
  // A record number the file does not hold, listed between two readable ones.
  records.push_back(9999);
  Add(20, kBackyard, "third");
  const auto lines = Trimmed(Print()[0]);
  EXPECT_TRUE(Contains(lines, "** Record 9999 could not be read **"));
  int mallards = 0;
  for (const std::string& line : lines)
    if (line.find("Mallard") != std::string::npos) ++mallards;
  // Only one Mallard line: the unreadable record does not reprint the record read before it.
  EXPECT_EQ(mallards, 1);
}

TEST_F(ListingOutput, NoteThatDoesNotFitWithSevenLinesLeftStartsOnTheNextPage) {
  // A record with a two-line note takes 5 lines, each plain record 2: 7 are
  // left for the long note's record.
  const int per_page = LinesPerPage();
  // The arithmetic below needs an even count so plain records fill the page exactly: with 60
  // lines, 24 plain records take 48 and the note record 5, leaving 7.
  ASSERT_EQ(per_page % 2, 0);
  Add(20, kBackyard, "short note", 1, Note(2));
  for (int i = 0; i < (per_page - 5 - 7) / 2; ++i) Add(10, kBackyard, "plain " + std::to_string(i));
  // The 20-line note's record must not begin in those last 7 lines.
  Add(40, kBackyard, "long note", 1, Note(20));
  run.opts.field_notes = true;
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  // Bald Eagle, the long note's species, does not appear on the first page.
  EXPECT_FALSE(Contains(Trimmed(pages[0]), "Bald Eagle"));
  const auto second = Trimmed(pages[1]);
  EXPECT_TRUE(Contains(second, "Bald Eagle"));
  // The whole note follows on the second page, its last line included.
  EXPECT_TRUE(Contains(second, "note line 20"));
}

TEST_F(ListingOutput, NoteWithEightLinesLeftStartsAtOnceAndLosesNoLine) {
  const int per_page = LinesPerPage();
  Add(20, kBackyard, "short note", 1, Note(1));  // 4 lines
  for (int i = 0; i < (per_page - 4 - 8) / 2; ++i) Add(10, kBackyard, "plain " + std::to_string(i));
  Add(40, kBackyard, "long note", 1, Note(20));
  run.opts.field_notes = true;
  const auto pages = Print();
  ASSERT_EQ(pages.size(), 2u);
  const auto first = Trimmed(pages[0]);
  EXPECT_TRUE(Contains(first, "Bald Eagle"));
  EXPECT_TRUE(Contains(first, "note line 6"));
  EXPECT_FALSE(Contains(first, "note line 7"));
  const auto second = Trimmed(pages[1]);
  EXPECT_EQ(IndexOf(second, "note line 7"), 0);  // the page's first line (empty titles)
  EXPECT_TRUE(Contains(second, "note line 20"));
}

TEST_F(ListingOutput, NoteLongerThanAPageContinuesAfterTheLastRecord) {
  // One record whose note has 60 lines.
  Add(10, kBackyard, "the only record", 1, Note(60));
  run.opts.field_notes = true;
  run.opts.font_size = 16;  // fewer lines than the note has
  // The page must be shorter than the note, so the note crosses at least one page break.
  ASSERT_LT(LinesPerPage(), 60);
  const auto pages = Print();
  ASSERT_GE(pages.size(), 2u);
  std::vector<int> seen;
  for (const PageImage& page : pages)
    for (const std::string& line : Trimmed(page))
      if (line.rfind("note line ", 0) == 0) seen.push_back(std::stoi(line.substr(10)));
  ASSERT_EQ(seen.size(), 60u);
  // All sixty lines, each once and in order across the pages.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i + 1);
}

// The engine's devices scripted: no printer unless a test says so.
struct ScriptedDevices {
  // The callbacks handed to PrintReport; the constructor fills them.
  ReportDevices devices;
  bool has_printer = false;
  // What ShowPreview answers; the tests that set it true expect a printer call after the preview.
  bool print_from_preview = false;
  // What ChoosePrintFile answers; left empty, PrintReport answers false, as
  // PrintFileCancelledAnswersFalse checks.
  std::filesystem::path print_file;
  // Each device callback appends its name, so tests check which devices ran and in what order.
  std::vector<std::string> calls;
  // Runs as the preview opens, before it shows.
  std::function<void(const PreviewOpening&)> on_preview;
  // Shared so the sink handed to the run and the test see the same pages; the test still reads
  // them after the run has dropped its sink.
  std::shared_ptr<CollectedPages> printed = std::make_shared<CollectedPages>();
  int printer_copies = 0;
  // The page count of the file the preview was handed.
  int preview_pages = 0;

  // The callbacks capture `this`, so a ScriptedDevices must not be copied or moved while its
  // devices are in use.
  ScriptedDevices() {
    devices.HasPrinter = [this] { return has_printer; };
    devices.PrinterSink = [this](const ReportRun&, int copies) -> std::unique_ptr<PageSink> {
      calls.push_back("printer");
      printer_copies = copies;
      // Passes each sink call on to the shared CollectedPages, whose pages and finished and
      // abandoned flags the tests then read.
      struct Forward : PageSink {
        std::shared_ptr<CollectedPages> to;
        bool Begin(double w, double h, std::string& e) override { return to->Begin(w, h, e); }
        bool Page(const PageImage& p, std::string& e) override { return to->Page(p, e); }
        bool Finish(std::string& e) override { return to->Finish(e); }
        void Abandon() override { to->Abandon(); }
      };
      auto sink = std::make_unique<Forward>();
      sink->to = printed;
      return sink;
    };
    devices.ShowPreview = [this](const std::filesystem::path& file, const ReportRun&,
                                 const PreviewOpening& opening) {
      calls.push_back("preview");
      // Reads the page file back to count its pages before the hook runs.
      PageFileReader reader;
      std::string error;
      EXPECT_TRUE(reader.Open(file, error)) << error;
      preview_pages = reader.PageCount();
      if (on_preview) on_preview(opening);
      return print_from_preview;
    };
    devices.ChoosePrintFile = [this](const std::filesystem::path&) {
      calls.push_back("print file");
      return print_file;
    };
  }
};

// The preview opens as the last step of its run: until it shows, the busy
// window stays up and offers Cancel, which stops the opening as it stops the
// run (nothing shown, the page file gone, one message); once it shows, the
// busy window is down.
TEST_F(ListingOutput, ThePreviewOpensUnderTheRunsBusyWindowAndItsCancel) {
  // Three pages' worth of records, so the preview has more than one page.
  for (int i = 0; i < 3 * LinesPerPage(); ++i) Add(10, kBackyard, "row " + std::to_string(i));
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  // One pass lets the preview show; the other presses Cancel as it opens.
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped as it opens" : "shown");
    ScriptedDevices devices;
    devices.has_printer = true;
    devices.print_from_preview = true;
    bool busy_as_it_opens = false, cancel_as_it_opens = false;
    bool busy_once_shown = true, cancel_once_shown = true;
    devices.on_preview = [&](const PreviewOpening& opening) {
      busy_as_it_opens = ui.BusyShown();
      cancel_as_it_opens = ui.WaitCancelOffered();
      // From here on every cancel check answers true, as if Cancel were pressed before the preview
      // shows.
      if (stop) ui.cancel = [](int, int) { return true; };
      // Stopped must reflect that press at once.
      EXPECT_EQ(opening.Stopped(), stop);
      if (stop) return;
      // Tells the run the preview is up; after it the busy window and its Cancel must be gone.
      opening.Showing();
      busy_once_shown = ui.BusyShown();
      cancel_once_shown = ui.WaitCancelOffered();
    };
    PrintOptType options;
    options.destination = kToPreview;
    ui.shown.clear();
    // PrintReport answers true in both passes; a stop is told by its own message, not by false.
    EXPECT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options,
                            static_cast<int32_t>(records.size()), "T", ""));
    // Cleared so the next pass and later tests are not stopped.
    ui.cancel = {};
    EXPECT_TRUE(busy_as_it_opens);
    EXPECT_TRUE(cancel_as_it_opens);
    EXPECT_GT(devices.preview_pages, 1);
    if (stop) {
      EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Report stopped - nothing is shown."});
      EXPECT_FALSE(std::filesystem::exists(state.DataDir / "RPTFILE.TMP"));
      // Though the preview answers Print, a stopped opening sends nothing to the printer.
      EXPECT_EQ(std::count(devices.calls.begin(), devices.calls.end(), "printer"), 0)
          << "a stopped preview's Print is not carried out";
    } else {
      EXPECT_FALSE(busy_once_shown);
      EXPECT_FALSE(cancel_once_shown);
      EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
      EXPECT_EQ(std::count(devices.calls.begin(), devices.calls.end(), "printer"), 1);
    }
    // Either way the busy window is down once PrintReport returns.
    EXPECT_FALSE(ui.BusyShown());
    EXPECT_FALSE(ui.WaitCancelOffered());
  }
}

TEST_F(ListingOutput, KindsAndDestinationsRefused) {
  struct Case {
    int kind;
    uint8_t destination;
    const char* message;
  };
  // Each pair of report kind and destination is refused with its message before any device is
  // called, and PrintReport still answers true.
  for (const Case& c : {Case{1, kToViewer, "Records are already listed to screen"},
                        Case{17, kToViewer, "Note is already shown on screen"},
                        Case{18, kToViewer, "Range already listed to screen"},
                        Case{12, kToViewer, "Duplicate recs can go only to Printer, or Preview"},
                        Case{19, kToViewer, "Trip Log can go only to Printer, or Preview"},
                        Case{12, kToTextFile, "Duplicate recs can go only to Printer, or Preview"},
                        Case{19, kToTextFile, "Trip Log can go only to Printer, or Preview"}}) {
    ScriptedDevices devices;
    PrintOptType options;
    options.destination = c.destination;
    ui.shown.clear();
    EXPECT_TRUE(PrintReport(state, ui, devices.devices, c.kind, ReportInput{}, options, 0, "", ""));
    EXPECT_EQ(ui.LastText(), c.message) << c.kind;
    EXPECT_TRUE(devices.calls.empty());
  }
}

// No printer: one box that says so and how to get round it; the run counts
// as told, so its caller adds no cancel message of its own.
TEST_F(ListingOutput, PrinterDestinationWithoutAPrinterSaysSoInOneBox) {
  Add(10, kBackyard, "x");
  ScriptedDevices devices;
  PrintOptType options;
  options.destination = kToPrinter;
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  EXPECT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options, 1, "T", ""));
  // Exactly one box is shown, the no-printer box.
  ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(ui.shown[0].kind, "info");
  // rfind at 0 checks that the text starts with this sentence.
  EXPECT_EQ(ui.shown[0].text.rfind("No printer is set up on this system", 0), 0u);
  EXPECT_NE(ui.shown[0].text.find("choose Print Preview in the print options"), std::string::npos);
  EXPECT_NE(ui.shown[0].text.find("PDF button"), std::string::npos);
  // Words of this system, not of another.
  EXPECT_EQ(ui.shown[0].text.find("Windows"), std::string::npos);
  EXPECT_TRUE(devices.calls.empty());
  // The preview needs none.
  options.destination = kToPreview;
  EXPECT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options, 1, "T", ""));
  // The preview needs no printer and leaves its page file in the data folder.
  EXPECT_EQ(devices.calls, std::vector<std::string>{"preview"});
  EXPECT_TRUE(std::filesystem::exists(state.DataDir / "RPTFILE.TMP"));
}

TEST_F(ListingOutput, PrintFromThePreviewPrintsThePagesAsPreviewedWithTheCopiesAsked) {
  const int per_page = LinesPerPage();
  for (int i = 0; i < per_page; ++i) Add(10, kBackyard, "row " + std::to_string(i));  // 2 pages
  ScriptedDevices devices;
  devices.has_printer = true;
  devices.print_from_preview = true;
  PrintOptType options;
  options.destination = kToPreview;
  options.copies = 3;
  options.page_set = 2;  // even pages
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  EXPECT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options,
                          static_cast<int32_t>(records.size()), "T", ""));
  EXPECT_EQ(devices.calls, (std::vector<std::string>{"preview", "printer"}));
  // The page set applies to the preview too: of two pages it gets only page 2.
  EXPECT_EQ(devices.preview_pages, 1);
  ASSERT_EQ(devices.printed->pages.size(), 1u);
  // The printed page keeps its number 2.
  EXPECT_EQ(devices.printed->pages[0].number, 2);
  // The copies asked are passed on to the printer sink.
  EXPECT_EQ(devices.printer_copies, 3);
}

TEST_F(ListingOutput, PageSetsFollowThePrinterAndPreviewRules) {
  PrintOptType opts;
  opts.page_set = 3;
  opts.defined_pages = "";
  // With page set 3 and no pages typed, true gives "a" silently; false gives an empty selection
  // and a message.
  EXPECT_EQ(PageSetSelection(opts, true, ui), "a");
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(PageSetSelection(opts, false, ui), "");
  EXPECT_EQ(ui.LastText(), "Defined pages selected, but not entered -- all pages reported.");
  // A valid list passes through as typed.
  opts.defined_pages = "1,2,5-6";
  EXPECT_EQ(PageSetSelection(opts, false, ui), "1,2,5-6");
  // A semicolon makes the list invalid: an empty selection and a message.
  opts.defined_pages = "1;2";
  EXPECT_EQ(PageSetSelection(opts, true, ui), "");
  EXPECT_EQ(ui.LastText(), "Invalid defined pages -- all pages will be printed");
  opts.page_set = 1;
  // Page set 1 gives "o"; page set 4 gives an empty selection.
  EXPECT_EQ(PageSetSelection(opts, false, ui), "o");
  opts.page_set = 4;
  EXPECT_EQ(PageSetSelection(opts, false, ui), "");
}

// Cancel (or Esc) on the busy window while the pages are made: the preview
// is not shown and its page file is gone, the PDF file is not made (an
// earlier one of that name stays), the printer is told to drop the job;
// one message says so, and the engine answers true (the caller adds none).
TEST_F(ListingOutput, AStoppedRunLeavesNothingMadeAndSaysSo) {
  const int per_page = LinesPerPage();
  for (int i = 0; i < 3 * per_page; ++i) Add(10, kBackyard, "row " + std::to_string(i));
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  const std::filesystem::path pdf = dir / "listing.pdf";
  struct Case {
    uint8_t destination;
    std::string said;
  } cases[] = {{kToPreview, "Report stopped - nothing is shown."},
               {kToPrintFile, "Report stopped - " + pdf.string() + " was not written."},
               {kToPrinter, "Report stopped - nothing was printed."}};
  for (const Case& c : cases) {
    // poll 1 stops at the first cancel check, poll 2 at the second, so the printer may have been
    // sent one page.
    for (int poll : {1, 2}) {
      SCOPED_TRACE(std::to_string(c.destination) + ", stopped before page " + std::to_string(poll));
      // An earlier file of the same name, which a stopped run must leave as it was.
      std::ofstream(pdf) << "an earlier report";
      ScriptedDevices devices;
      devices.has_printer = true;
      devices.print_file = pdf;
      PrintOptType options;
      options.destination = c.destination;
      ui.shown.clear();
      // The second argument counts the checks; cancel answers true from the poll-th on.
      ui.cancel = [poll](int, int at) { return at >= poll; };
      EXPECT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options,
                              static_cast<int32_t>(records.size()), "T", ""));
      EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{c.said});
      EXPECT_EQ(std::count(devices.calls.begin(), devices.calls.end(), "preview"), 0);
      EXPECT_FALSE(std::filesystem::exists(state.DataDir / "RPTFILE.TMP"));
      std::ifstream earlier(pdf);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier report");
      EXPECT_FALSE(devices.printed->finished);
      // Only the printer sink is told to drop the job.
      EXPECT_EQ(devices.printed->abandoned, c.destination == kToPrinter);
      // The printer received the pages made before the stop: none with poll 1, one with poll 2.
      EXPECT_EQ(devices.printed->pages.size(),
                c.destination == kToPrinter ? static_cast<size_t>(poll - 1) : 0u);
      EXPECT_FALSE(ui.BusyShown());
    }
  }
  // Cleared so later tests are not stopped.
  ui.cancel = {};
}

// The busy window of a listing's run says what the run makes, with the
// count of records as it goes, wherever the pages go.
TEST_F(ListingOutput, TheRunsBusyWindowSaysWhatItMakesWithItsCount) {
  // 1,200 records, so the count is printed with a thousands separator and the run has several
  // pages to count.
  for (int i = 0; i < 1200; ++i) Add(10, kBackyard, "row " + std::to_string(i));
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  const struct {
    uint8_t destination;
    std::string said;
  } cases[] = {{kToPreview, wait_stages::kMakePreview},
               {kToPrintFile, wait_stages::kWritePdfFile},
               {kToPrinter, wait_stages::kPrintReport}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    ScriptedDevices devices;
    devices.has_printer = true;
    devices.print_file = dir / "listing.pdf";
    PrintOptType options;
    options.destination = c.destination;
    // Both records are cleared so each destination is checked on its own words.
    ui.busy_words.clear();
    ui.stage_history.clear();
    EXPECT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options,
                            static_cast<int32_t>(records.size()), "T", ""));
    ASSERT_FALSE(ui.busy_words.empty());
    // The first busy words name what this destination makes.
    EXPECT_EQ(ui.busy_words.front(), c.said);
    // Named with its count from the start, the count moving as pages go.
    std::vector<std::string> counted;
    // Only stages naming this run with its count of 1,200 are kept.
    for (const std::string& stage : ui.stage_history)
      if (stage.starts_with(c.said + ": ") && stage.ends_with(" of 1,200 records"))
        counted.push_back(stage);
    // At least the start, one step between, and the end.
    ASSERT_GE(counted.size(), 3u) << ::testing::PrintToString(ui.stage_history);
    EXPECT_EQ(counted.front(), c.said + ": 0 of 1,200 records");
    EXPECT_EQ(counted.back(), c.said + ": 1,200 of 1,200 records");
    EXPECT_FALSE(ui.BusyShown());
  }
}

// A print file's name that does not end in .pdf gets it: a period inside a
// name is part of it.
TEST_F(ListingOutput, APrintFileNamedWithoutPdfGetsIt) {
  Add(10, kBackyard, "one");
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  // Names with a period inside, one ending in .txt and one with a leading blank; each gets .pdf
  // added rather than a part replaced.
  for (const char* typed : {"Mr. Smith list", "ss.txt", " Birds 2024.v2"}) {
    SCOPED_TRACE(typed);
    ScriptedDevices devices;
    devices.print_file = dir / typed;
    PrintOptType options;
    options.destination = kToPrintFile;
    EXPECT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options, 1, "T", ""));
    // ReportFileName gives the name the run is expected to write.
    const std::filesystem::path written = ReportFileName(dir / typed, {".pdf"});
    EXPECT_EQ(written.filename().string().back(), 'f');
    EXPECT_TRUE(std::filesystem::exists(written)) << written;
    // No file is made under the name as typed.
    EXPECT_FALSE(std::filesystem::exists(dir / typed));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "Mr. Smith list.pdf"));
  EXPECT_TRUE(std::filesystem::exists(dir / "ss.txt.pdf"));
  // For the third name a file without the typed leading blank exists.
  EXPECT_TRUE(std::filesystem::exists(dir / "Birds 2024.v2.pdf"));
}

TEST_F(ListingOutput, PrintFileCancelledAnswersFalse) {
  ScriptedDevices devices;
  PrintOptType options;
  options.destination = kToPrintFile;
  // print_file is left empty, so the chooser answers an empty path and PrintReport answers false
  // after only that call.
  EXPECT_FALSE(PrintReport(state, ui, devices.devices, 17, ReportInput{}, options, 0, "", ""));
  EXPECT_EQ(devices.calls, std::vector<std::string>{"print file"});
}

TEST_F(ListingOutput, QtyTitleAsksForQuantitiesAndPrintsAnEmptySecondTitle) {
  Add(10, kBackyard, "flock", 40);
  ScriptedDevices devices;
  PrintOptType options;
  options.destination = kToPreview;
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  // "QTY" as the second title turns quantities on and is itself not printed.
  ASSERT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options, 1, "TITLE", "QTY"));
  PageFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(state.DataDir / "RPTFILE.TMP", error));
  PageImage page;
  ASSERT_TRUE(reader.ReadPage(0, page, error));
  const auto lines = Trimmed(page);
  EXPECT_FALSE(Contains(lines, "QTY"));
  EXPECT_TRUE(Contains(lines, "= 40 = flock"));
  EXPECT_EQ(IndexOf(lines, "Mallard"), 1);  // the empty second title prints nothing
}

TEST_F(ListingOutput, CountOfNineThousandNineHundredNinetyNineStartsAStateSummaryPlain) {
  // Summary input with CRLF line ends: three lines, then the heading lines "HEAD A" and "HEAD B",
  // then a body line.
  std::ofstream(state.DataDir / "SUMTEMP.TXT", std::ios::binary)
      << "1\r\n2\r\n3\r\nHEAD A\r\nHEAD B\r\nline one\r\n";
  ScriptedDevices devices;
  PrintOptType options;
  options.destination = kToPreview;
  options.font_name = "Courier New";
  options.font_size = 9;
  // The same input is run with count 9999 and with 5; only with 5 does the first page show "HEAD
  // A".
  for (int32_t count : {9999, 5}) {
    ASSERT_TRUE(
        PrintReport(state, ui, devices.devices, 14, ReportInput{}, options, count, "S", ""));
    PageFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(state.DataDir / "RPTFILE.TMP", error));
    PageImage page;
    ASSERT_TRUE(reader.ReadPage(0, page, error));
    EXPECT_EQ(Contains(Trimmed(page), "HEAD A"), count != 9999) << count;
  }
}

TEST_F(ListingOutput, UnreadableInputEndsThePreviewRunWithNoPageFile) {
  // A page file left from an earlier run, which must be gone afterwards.
  std::ofstream(state.DataDir / "RPTFILE.TMP") << "an old page file";
  ScriptedDevices devices;
  PrintOptType options;
  options.destination = kToPreview;
  // Kind 12 gets no input; the message names DUPLICAT.TXT and no device is called.
  EXPECT_TRUE(PrintReport(state, ui, devices.devices, 12, ReportInput{}, options, 0,
                          "DUPLICATE RECORDS", ""));
  EXPECT_NE(ui.LastText().find("DUPLICAT.TXT"), std::string::npos) << ui.LastText();
  EXPECT_TRUE(devices.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / "RPTFILE.TMP"));
  EXPECT_FALSE(ui.BusyShown());
}

TEST_F(ListingOutput, StateSummaryAsksForAFixedPitchFont) {
  std::ofstream(state.DataDir / "SUMTEMP.TXT", std::ios::binary)
      << "1\r\n2\r\n3\r\nA\r\nB\r\nx\r\n";
  ScriptedDevices devices;
  PrintOptType options;
  options.destination = kToPreview;
  options.font_size = 9;
  // The one confirm is answered No.
  ui.answers = {false};
  ASSERT_TRUE(PrintReport(state, ui, devices.devices, 13, ReportInput{}, options, 0, "S", ""));
  EXPECT_EQ(
      ui.Texts("confirm"),
      std::vector<std::string>{
          "This report requires a fixed-pitch font.\n\rMay I change the font to Courier New now?"});
  ui.shown.clear();
  options.font_name = "Courier New";  // fixed already: not asked
  ASSERT_TRUE(PrintReport(state, ui, devices.devices, 13, ReportInput{}, options, 0, "S", ""));
  EXPECT_TRUE(ui.Texts("confirm").empty());
}

TEST_F(ListingOutput, ViewerPrintsGoToThePrinterAfterTheNotationChoice) {
  ScriptedDevices devices;
  std::vector<int> viewed;
  // Records the kinds sent to the viewer.
  devices.devices.ShowViewer = [&](int kind, const ReportRun&, const ReportInput&) {
    viewed.push_back(kind);
    return true;  // the user chose Print in the viewer
  };
  PrintOptType options;
  options.destination = kToViewer;
  // No printer: the viewer's print needs one, and says so in one box.
  EXPECT_TRUE(PrintReport(state, ui, devices.devices, 16, ReportInput{}, options, 0, "W", ""));
  EXPECT_EQ(viewed, std::vector<int>{16});
  EXPECT_TRUE(devices.calls.empty());
  // Exactly one info box, the no-printer one.
  EXPECT_EQ(ui.Texts("info").size(), 1u);
  // A checklist viewer asks the notation first; cancelling it prints nothing.
  devices.has_printer = true;
  // -1 answers the notation choice as cancelled.
  ui.choices = {-1};
  EXPECT_TRUE(PrintReport(state, ui, devices.devices, 3, ReportInput{}, options, 0, "W", ""));
  EXPECT_EQ(ui.Texts("choice").size(), 1u);
  EXPECT_TRUE(devices.calls.empty());
  // Without a viewer yet, destination 0 says so.
  devices.devices.ShowViewer = nullptr;
  ui.shown.clear();
  EXPECT_TRUE(PrintReport(state, ui, devices.devices, 8, ReportInput{}, options, 0, "C", ""));
  EXPECT_NE(ui.LastText().find("no viewer window yet"), std::string::npos);
}

TEST_F(ListingOutput, CensusAdvisesNinePointsAndPrintFileWritesAPdf) {
  CensusRowType totals;
  totals.type = 2;
  // DIST.TMP holds one packed row, a totals row of type 2.
  std::ofstream out(state.DataDir / "DIST.TMP", std::ios::binary);
  uint8_t bytes[kCensusRowSize];
  PackCensusRow(totals, bytes);
  out.write(reinterpret_cast<const char*>(bytes), kCensusRowSize);
  out.close();
  ScriptedDevices devices;
  devices.print_file = dir / "census.pdf";
  PrintOptType options;
  options.destination = kToPrintFile;
  options.font_size = 12;
  // The font-size question is answered Yes.
  ui.answers = {true};
  ASSERT_TRUE(PrintReport(state, ui, devices.devices, 9, ReportInput{}, options, 0, "CENSUS", ""));
  EXPECT_EQ(
      ui.Texts("confirm"),
      std::vector<std::string>{
          "Recommend font size 9 pts or smaller\n\rShould I change the font to 9 points now?"});
  EXPECT_TRUE(std::filesystem::exists(devices.print_file));
  // No file with ".part" added to the name is left beside the PDF.
  EXPECT_FALSE(std::filesystem::exists(dir / "census.pdf.part"));
}

std::string RunCommand(const std::string& command) {
  std::string out;
  // Runs the command through the shell and collects all of its standard output; an empty string
  // when the pipe cannot be opened.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(ListingOutput, ListingToPdfReadsBackWithAnOutsideReader) {
  // command -v prints the path of each tool it finds; empty output means neither was found, and
  // the test is skipped.
  if (RunCommand("command -v pdfinfo pdftotext").empty())
    GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh adds it)";
  const int per_page = LinesPerPage();
  Add(20, kBackyard, "a note follows", 1, Note(3));
  // The note record plus one page's worth of plain records, which runs to three pages as checked
  // below.
  for (int i = 0; i < per_page; ++i) Add(10, kCancun, "flock " + std::to_string(i));
  ScriptedDevices devices;
  devices.print_file = dir / "listing.pdf";
  PrintOptType options;
  options.destination = kToPrintFile;
  options.field_notes = true;
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  ASSERT_TRUE(PrintReport(state, ui, devices.devices, 1, input, options,
                          static_cast<int32_t>(records.size()), "FIELD LISTING", "Spring"));
  ASSERT_TRUE(std::filesystem::exists(devices.print_file));
  // The quotes keep a folder name with blanks one argument; the name is ours.
  const std::string info = RunCommand("pdfinfo '" + devices.print_file.string() + "'");
  const size_t pages_at = info.find("Pages:");
  ASSERT_NE(pages_at, std::string::npos) << info;
  // The number follows the six characters of "Pages:"; stoi skips the blanks before it.
  EXPECT_EQ(std::stoi(info.substr(pages_at + 6)), 3) << info;
  // 612 by 792 points is a page of 8.5 by 11 inches.
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  // pdfinfo's output must name the document Quillo Listing.
  EXPECT_NE(info.find("Quillo Listing"), std::string::npos) << info;
  // -layout keeps the columns in place, and "-" sends the text to standard output.
  const std::string text = RunCommand("pdftotext -layout '" + devices.print_file.string() + "' -");
  for (const char* want :
       {"FIELD LISTING", "Spring", "Gadwall", "Backyard", "Mar 12, 2025", "a note follows",
        "note line 3", "Printed December", "FIELD data set", "records", "Page 1", "Page 3"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
}

}  // namespace
}  // namespace quillo
