// The report text files: the listing file, the columnar checklist files and
// checklist backups, the handheld checklist and its information file, the
// census spreadsheet file and the copies.
#include "reports/report_text_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"
#include "platform/window_helpers.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so CR LF pairs reach the checks byte for byte. A file that
// cannot be opened gives an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file's lines; every line must end in CR LF.
std::vector<std::string> Lines(const fs::path& file) {
  // Splits the file on CR LF pairs. Any bytes after the last pair fail the check below and are
  // dropped. For example, "a\r\nb" yields {"a"} and one failed expectation.
  const std::string bytes = Bytes(file);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "line without CR LF in " << file;
    // The loop must stop here. If it went on with npos, at = end + 2 would wrap around to 1 and
    // the scan would start over near the front of the file.
    if (end == std::string::npos) break;
    const std::string line = bytes.substr(at, end - at);
    // Only a bare LF is flagged. A lone CR inside a line stays part of that line.
    EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in " << file;
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

// The match is on the whole line: a line that only contains `line` does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The cleaning the checklist backup reader applies to a line: blanks and
// tabs trimmed, typographic apostrophes made plain, capitalised lines
// dropped, the rest cut at a separator.
std::string CleanBackupLine(std::string line) {
  // The reader looks at no more than the first 50 characters of a line.
  line = line.substr(0, 50);
  const size_t first = line.find_first_not_of(" \t");
  // A line of only blanks and tabs cleans to the empty string.
  if (first == std::string::npos) return "";
  // This trims both ends. For example, " \tMallard  " becomes "Mallard".
  line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
  for (char& c : line)
    if (static_cast<unsigned char>(c) == 146) c = '\'';
  // The title must be kept before the capital test below. Its second letter 'H' would otherwise
  // make the reader drop it.
  if (line == "CHECKLIST") return line;
  // A line whose second character is a capital letter is dropped, as "ANSERIFORMES Anatidae" would
  // be. "Gadwall" survives because its second letter 'a' is lower case.
  if (line.size() >= 2 && line[1] >= 'A' && line[1] <= 'Z') return "";
  // The line is cut at the first separator; with none, the whole line stays. A family line such as
  // "Ducks, Geese and Swans" would come back as "Ducks". So a backup that kept family lines would
  // not read back as written.
  return line.substr(0, line.find_first_of(",/:;|"));
}

// Each test gets a fresh temporary folder with program and data-set subfolders, plus a world list
// the checklist walk starts from. Only the family header and the first three species are marked
// for the checklist. "Unmarked Teal" never appears, and "Vagrant Duck" appears only as an
// accidental.
class ChecklistFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = dir / "PROG";
    state.DataDir = dir / "SET";
    fs::create_directories(state.ProgDir);
    fs::create_directories(state.DataDir);
    state.DataSetName = "FIELD";
    // Species number 0 makes a family header, with the order and family names in the genus and
    // epithet fields. Every other number gets "Anas platy". `marked` sets checklist bit 1, and
    // `seen` sets the '*' seen mark.
    auto add = [this](int16_t number, const char* name, bool marked, bool seen) {
      MasterRecType r;
      r.species_number = number;
      r.english_name = name;
      r.genus = number ? "Anas" : "ANSERIFORMES";
      r.epithet = number ? "platy" : "Anatidae";
      r.checklist_bits = marked ? 1 : 0;
      r.seen_mark = seen ? '*' : ' ';
      return state.WorldList.Append(r, 0);
    };
    // The walk starts at the family header, so family lines come first when they are asked for.
    input.first = add(0, "Ducks, Geese and Swans", true, false);
    add(10, "Mallard", true, true);
    add(20, "Gadwall", true, false);
    add(25, "Cook's \"Petrel\"", true, false);
    add(30, "Unmarked Teal", false, false);
    add(40, "Vagrant Duck", false, true);
    // These counts feed the statistics lines. Two species seen out of four in the checklist gives
    // "Percent seen - 50.00%", and 4 - 2 gives "Species not seen - 2".
    input.accidentals = {40};
    input.checklist_species = 4;
    input.report_species = 2;
    input.accidental_count = 1;
    input.criteria_checklist = true;
    // `cl_bit` 2 picks bit 1 << 2. Only Gadwall carries that bit, so only Gadwall gets the '!'
    // endemic character and the area marks in the cases below.
    input.cl_bit = 2;
    input.endemics_char = '!';
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (node->record.species_number == 20) {
        node->record.seen_in_checklist = 1 << 2;
        node->record.endemic_bits = 1 << 2;
      }
    // These two titles are the first two lines of every columnar file.
    run.title1 = "CHECKLIST";
    run.title2 = "Texas";
  }

  // Every call writes the same out.txt, replacing the file from the call before. It also checks
  // that the success message names that file.
  std::vector<std::string> Write(int kind, const ColumnarOptions& options = {}) {
    run.kind = kind;
    const fs::path file = dir / "out.txt";
    EXPECT_TRUE(WriteColumnarFile(state, ui, run, input, options, file));
    EXPECT_EQ(ui.LastText(), "File " + file.string() + " written");
    return Lines(file);
  }

  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
  ChecklistInput input;
  ReportRun run;
};

// Each case is one set of run flags and the lines expected after the two titles. The marker
// columns show how boxes, underlines, sighted, area and endemic markers combine. Latin and family
// lines move between one line and an indented line of their own.
TEST_F(ChecklistFiles, ColumnarKindsAsATable) {
  struct Case {
    int kind;
    bool boxes, underline, sighted, area, endemic, latin, apart, family;
    std::vector<std::string> want;  // lines after the two title lines
  };
  const std::vector<Case> cases = {
      {3,
       false,
       false,
       false,
       false,
       false,
       false,
       false,
       false,
       {"   Mallard", "   Gadwall", "   Cook's \"Petrel\""}},
      {5,
       true,
       false,
       true,
       true,
       true,
       false,
       false,
       false,
       {"[ ][ ] '  Mallard", "[ ][ ]!'' Gadwall", "[ ][ ]    Cook's \"Petrel\""}},
      {5,
       true,
       true,
       true,
       false,
       false,
       false,
       false,
       false,
       {"______ '  Mallard", "______    Gadwall", "______    Cook's \"Petrel\""}},
      {5,
       false,
       false,
       false,
       false,
       true,
       false,
       false,
       true,
       {"Ducks, Geese and Swans", "    Mallard", "!   Gadwall", "    Cook's \"Petrel\""}},
      {4,
       false,
       false,
       false,
       false,
       false,
       true,
       false,
       false,
       {"   Mallard (Anas platy)", "   Gadwall (Anas platy)", "   Cook's \"Petrel\" (Anas platy)"}},
      {4,
       true,
       false,
       false,
       false,
       false,
       true,
       true,
       true,
       {"Ducks, Geese and Swans", "   ANSERIFORMES Anatidae", "[ ][ ]    Mallard",
        "             Anas platy", "[ ][ ]    Gadwall", "             Anas platy",
        "[ ][ ]    Cook's \"Petrel\"", "             Anas platy"}},
      {7,
       false,
       false,
       false,
       false,
       false,
       true,
       true,
       false,
       {"Mallard", "  Anas platy", "Gadwall", "  Anas platy", "Cook's \"Petrel\"", "  Anas platy",
        "Species not seen - 2", "Percent not seen - 50.00%"}},
      {6,
       false,
       false,
       false,
       false,
       false,
       true,
       false,
       true,
       {"Ducks, Geese and Swans (ANSERIFORMES Anatidae)", "Mallard (Anas platy)",
        "Gadwall (Anas platy)", "Cook's \"Petrel\" (Anas platy)", "-------- ACCIDENTALS --------",
        "Vagrant Duck", "-------- STATISTICS --------", "Species in checklist - 4",
        "Species seen w/o acc. - 2", "Percent seen - 50.00%"}},
  };
  // Every flag is set again for each case, so no case inherits the one before. Only the titles and
  // the input stay the same across cases.
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.latin ? " latin" : "") +
                 (c.apart ? " apart" : ""));
    run.check_boxes = c.boxes;
    run.underline_boxes = c.underline;
    run.sighted_markers = c.sighted;
    run.area_markers = c.area;
    run.endemic_markers = c.endemic;
    run.opts.latin = c.latin;
    run.opts.family = c.family;
    ColumnarOptions options;
    options.latin_apart = c.apart;
    auto lines = Write(c.kind, options);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CHECKLIST");
    EXPECT_EQ(lines[1], "Texas");
    // Index 2 skips the two title lines, which were checked just above.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.want);
  }
}

TEST_F(ChecklistFiles, PercentLinesOnlyForTheSeenKinds) {
  // Kinds 3, 4 and 5 never write a Percent line, whatever the counts are.
  for (int kind : {3, 4, 5}) {
    const auto lines = Write(kind);
    for (const std::string& line : lines) EXPECT_EQ(line.find("Percent"), std::string::npos);
  }
  // In the table above, kind 6 writes "Percent seen" when `criteria_checklist` is true. With it
  // false, that line is absent.
  input.criteria_checklist = false;
  EXPECT_FALSE(Has(Write(6), "Percent seen - 50.00%"));
}

// Markers, Latin and family lines are all turned on, yet the backup holds only the titles and the
// species names.
TEST_F(ChecklistFiles, BackupHoldsOnlyTheSpeciesNamesTheReaderTakesBack) {
  run.endemic_markers = true;
  run.opts.latin = true;
  run.opts.family = true;
  ColumnarOptions options;
  options.backup = true;
  options.latin_apart = false;
  const auto lines = Write(5, options);
  const std::vector<std::string> want = {"CHECKLIST", "Texas", "Mallard", "Gadwall",
                                         "Cook's \"Petrel\""};
  EXPECT_EQ(lines, want);
  // Every species line must come back unchanged through the reader's cleaning. This proves no name
  // is cut or dropped when the backup is read.
  for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(CleanBackupLine(lines[i]), lines[i]);
}

// A missing folder must fail before anything is written. The message starts with the writer's tag
// FileColumnar and names the chosen file. No "written" message appears, and no file is left
// behind.
TEST_F(ChecklistFiles, UnwritableFolderSaysSoAndFails) {
  run.kind = 3;
  const fs::path file = dir / "missing" / "out.txt";
  EXPECT_FALSE(WriteColumnarFile(state, ui, run, input, {}, file));
  const auto messages = ui.Texts("mess");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().rfind("Failed to open text file, FileColumnar -- ", 0), 0u);
  EXPECT_NE(messages.back().find(file.string()), std::string::npos);
  for (const std::string& text : messages) EXPECT_EQ(text.find("written"), std::string::npos);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ChecklistFiles, InformationFileLines) {
  // Without Latin there are 14 lines: two rows of 15 column numbers, fixed values, and three popup
  // headers, each followed by "[Empty]".
  const std::vector<std::string> plain = {"JFile5",
                                          "2 2 2 1 1 1 1 4 4 4 64 64 64 1 8",
                                          "11 11 13 111 20 20 20 50 50 50 65 65 65 25 25",
                                          "80",
                                          "0",
                                          "2049",
                                          "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                                          "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                                          "popupk",
                                          "[Empty]",
                                          "popupl",
                                          "[Empty]",
                                          "popupm",
                                          "[Empty]"};
  EXPECT_EQ(PalmInfoLines(false, {}), plain);
  // With Latin and two entries there are 17 lines: 8 fixed lines, 3 popup headers and 2 entries
  // under each header. Each column row gains two columns, and each entry is written as "name
  // %number".
  const auto latin = PalmInfoLines(true, {{"Texas", 1351}, {"Mexico", 1802}});
  ASSERT_EQ(latin.size(), 17u);
  EXPECT_EQ(latin[1], "2 2 2 1 1 1 1 4 4 4 64 64 64 1 1 1 8");
  EXPECT_EQ(latin[2], "11 11 13 111 20 20 20 50 50 50 65 65 65 25 100 100 25");
  EXPECT_EQ(latin[6], "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(
      std::vector<std::string>(latin.begin() + 8, latin.end()),
      (std::vector<std::string>{"popupk", "Texas %1351", "Mexico %1802", "popupl", "Texas %1351",
                                "Mexico %1802", "popupm", "Texas %1351", "Mexico %1802"}));
}

// Blanks and tabs around the name are trimmed, and any extension is replaced by .CSV, with the
// .IFO beside it. A blank in the folder is allowed. A blank in the file's own name is refused, and
// the refusal quotes that name, "tex as".
TEST(PalmNames, BlankRefusedExtensionAddedOrReplaced) {
  struct Case {
    std::string chosen;
    bool ok;
    std::string csv, ifo;
  };
  for (const Case& c : std::vector<Case>{
           {"/p/PALM/texas", true, "/p/PALM/texas.CSV", "/p/PALM/texas.IFO"},
           {" /p/PALM/texas.txt\t", true, "/p/PALM/texas.CSV", "/p/PALM/texas.IFO"},
           {"/p/my folder/texas.csv", true, "/p/my folder/texas.CSV", "/p/my folder/texas.IFO"},
           {"/p/PALM/tex as.csv", false, "", ""},
       }) {
    SCOPED_TRACE(c.chosen);
    fs::path csv, ifo;
    std::string refusal;
    EXPECT_EQ(PalmFileNames(c.chosen, csv, ifo, refusal), c.ok);
    if (c.ok) {
      EXPECT_EQ(csv, fs::path(c.csv));
      EXPECT_EQ(ifo, fs::path(c.ifo));
    } else {
      EXPECT_EQ(refusal, "Spaces not allowed in file name -- please try again.\ntex as");
    }
  }
}

// The save dialog asks about the name as typed; the handheld file gets its
// extension afterwards, so the file actually written is asked about when it
// exists under a name the dialog did not see. No shows the dialog again.
TEST_F(ChecklistFiles, AnExistingHandheldFileIsAskedAboutUnderItsWrittenName) {
  // Each case below starts from a PALM folder that already holds a BIRDS.CSV and BIRDS.IFO pair.
  const fs::path palm = state.ProgDir / "PALM";
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // one name a showing of the dialog
    std::vector<bool> answers;       // to the replace questions
    size_t questions;
    const char* written;  // the file that holds the checklist afterwards
  };
  const Case cases[] = {
      {"typed without extension, replace", {"BIRDS"}, {true}, 1, "BIRDS.CSV"},
      {"typed without extension, keep", {"BIRDS", "OTHER"}, {false}, 1, "OTHER.CSV"},
      {"typed with another extension", {"BIRDS.txt"}, {true}, 1, "BIRDS.CSV"},
      {"typed with the other case", {"BIRDS.csv", "NEW"}, {false}, 1, "NEW.CSV"},
      {"typed exactly as written: the dialog asked", {"BIRDS.CSV"}, {}, 0, "BIRDS.CSV"},
      {"a new name", {"FRESH"}, {}, 0, "FRESH.CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is removed and made again, so files written by the case before cannot satisfy
    // this one.
    fs::remove_all(palm);
    fs::create_directories(palm);
    std::ofstream(palm / "BIRDS.CSV") << "the old checklist";
    std::ofstream(palm / "BIRDS.IFO") << "the old information";
    test::ScriptedUi case_ui;
    case_ui.FormsReady = true;
    // The first three answers go to the handheld, Latin and markers questions. The case's answers
    // to the replace questions follow.
    case_ui.answers = {true, false, false};  // handheld file, no Latin, no markers
    for (bool answer : c.answers) case_ui.answers.push_back(answer);
    TextFileDevices devices;
    size_t shown = 0;
    devices.choose = [&](const TextFileDialogSetup& setup) {
      EXPECT_EQ(setup.folder, palm);
      // The typed names are handed out in order, then an empty string once they run out. The test
      // then checks that the dialog was shown exactly as many times as names were listed.
      return shown < c.typed.size() ? (palm / c.typed[shown++]).string() : std::string();
    };
    run.kind = 3;
    ReportInput report;
    report.checklist = input;
    EXPECT_TRUE(WriteReportTextFile(state, case_ui, devices, run, report));
    EXPECT_EQ(shown, c.typed.size());
    std::vector<std::string> questions;
    // Only the replace questions are counted. Each must be asked with No as the default.
    for (const auto& asked : case_ui.shown)
      if (asked.kind == "confirm" && asked.text.find("already exists") != std::string::npos) {
        questions.push_back(asked.text);
        EXPECT_TRUE(asked.no_default);  // replacing is never the default
      }
    ASSERT_EQ(questions.size(), c.questions);
    // When one question is asked, it always names the .CSV file as it is written, not the name as
    // typed.
    if (c.questions == 1) {
      EXPECT_EQ(questions[0],
                (palm / "BIRDS.CSV").string() + " already exists.\n\rDo you want to replace it?");
    }
    EXPECT_NE(Bytes(palm / c.written).find("FIRST OUTING INFO"), std::string::npos);
    // When the checklist went to another name, the old pair must still hold its old contents.
    if (std::string(c.written) != "BIRDS.CSV") {
      EXPECT_EQ(Bytes(palm / "BIRDS.CSV"), "the old checklist");
      EXPECT_EQ(Bytes(palm / "BIRDS.IFO"), "the old information");
    }
  }
}

TEST_F(ChecklistFiles, PalmFolderIsMadeInTheProgramFolder) {
  std::string why;
  // The first call makes PALM inside the program folder and gives no reason.
  EXPECT_EQ(PalmFolder(state, why), state.ProgDir / "PALM");
  EXPECT_TRUE(fs::is_directory(state.ProgDir / "PALM"));
  EXPECT_TRUE(why.empty());
  // A file in the way: the data-set folder, and why.
  fs::remove(state.ProgDir / "PALM");
  // A plain file now stands where the folder would be. PalmFolder then falls back to the data-set
  // folder and says why, naming PALM.
  std::ofstream(state.ProgDir / "PALM") << "x";
  EXPECT_EQ(PalmFolder(state, why), state.DataDir);
  EXPECT_NE(why.find("PALM"), std::string::npos);
}

// The rows of a comma-separated file as Python's csv module reads them, one
// line per row: the field count, then the fields separated by "|".
std::vector<std::string> PythonCsvRows(const fs::path& file) {
  // A small Python program reads the file as cp1252 with newline='' and prints one line per row:
  // the field count, then the fields joined by "|".
  const std::string command =
      "python3 -c \"import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
      "  for row in csv.reader(f):\n"
      "    print(str(len(row)) + '|' + '|'.join(row))\" '" +
      file.string() + "'";
  std::vector<std::string> rows;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return rows;
  char buffer[4096];
  std::string line;
  // fgets reads at most 4095 bytes at a time. A row is stored only once its newline arrives, so a
  // long row can span several reads.
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      rows.push_back(line);
      line.clear();
    }
  }
  // A zero status from pclose means the Python program ran and exited normally.
  EXPECT_EQ(pclose(pipe), 0);
  return rows;
}

bool HavePython() {
  // This returns zero only when python3 runs and its csv module imports.
  return std::system("python3 -c 'import csv' >/dev/null 2>&1") == 0;
}

// The same handheld write is parsed twice, once without and once with Latin columns. Each run must
// call the Z-list editor once, so the count ends at 2.
TEST_F(ChecklistFiles, PalmFileReadByARealCsvParser) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  state.ZList = {{"Texas", 1351}};
  int zlist_shown = 0;
  for (bool latin : {false, true}) {
    SCOPED_TRACE(latin ? "with Latin" : "without Latin");
    run.opts.family = true;
    // Latin is asked for in the run options, yet no Latin lines appear in the handheld file. The
    // Genus and species columns come only from `palm_latin`.
    run.opts.latin = true;  // no Latin lines in a handheld file
    ColumnarOptions options;
    options.palm = true;
    options.palm_latin = latin;
    options.palm_markers = true;
    options.area_title = "Texas";
    options.edit_zlist = [&] { ++zlist_shown; };
    const fs::path csv = dir / "texas.CSV";
    options.info_file = dir / "texas.IFO";
    run.kind = 5;
    ASSERT_TRUE(WriteColumnarFile(state, ui, run, input, options, csv));
    EXPECT_EQ(Lines(options.info_file), PalmInfoLines(latin, state.ZList));
    const auto rows = PythonCsvRows(csv);
    // Without Latin each row has 15 fields, and 17 with Latin. The two extra fields sit just
    // before Seq, which is why the header ends "|Genus|species|Seq".
    const std::string n = latin ? "17|" : "15|";
    const std::string ll = latin ? "| | " : "";
    // The expected rows are these. The three outing rows carry the 1/0/0 flags and sequence
    // numbers 1 to 3. The species rows start at 201, and each Code is made from the English name,
    // as "mall". Double quotes in a name become apostrophes, so Cook's "Petrel" reads Cook's
    // 'Petrel'.
    const std::vector<std::string> want = {
        n +
            " 1| 2| 3|   Species| Comment 1| Comment 2| Comment 3|Date 1|Date 2|Date 3|Place 1|"
            "Place 2|Place 3|Code" +
            (latin ? "|Genus|species" : "") + "|Seq",
        n +
            "1|0|0|!!! FIRST OUTING INFO| |####|####||####|####| |####|####|"
            "Band codes made from the English names" +
            ll + "|1",
        n + "0|1|0|!!! SECOND OUTING INFO|####| |####|####||####|####| |####|FIELD" + ll + "|2",
        n + "0|0|1|!!! THIRD OUTING INFO|####|####| |####|####||####|####| |Texas" + ll + "|3",
        n + "0|0|0|**Ducks, Geese and Swans||||||| | | | " +
            (latin ? "|ANSERIFORMES|Anatidae" : "") + "|201",
        n + "0|0|0|' Mallard||||||| | | |mall" + (latin ? "|Anas|platy" : "") + "|202",
        n + "0|0|0|''!Gadwall||||||| | | |gadw" + (latin ? "|Anas|platy" : "") + "|203",
        n + "0|0|0|   Cook's 'Petrel'||||||| | | |co'p" + (latin ? "|Anas|platy" : "") + "|204",
    };
    EXPECT_EQ(rows, want);
  }
  EXPECT_EQ(zlist_shown, 2);
  EXPECT_TRUE(Has(ui.Texts("mess"),
                  "Now going to Z-LIST. Add at least the state;\nor add a nation if you are going "
                  "out of N.A."));
}

// With a blank endemic character and no markers, Gadwall's name field carries no prefix at all.
TEST_F(ChecklistFiles, PalmWithoutMarkersAndEndemicAsDot) {
  input.endemics_char = ' ';
  ColumnarOptions options;
  options.palm = true;
  options.info_file = dir / "x.IFO";
  auto lines = Write(5, options);
  // There are 8 lines: the header, three outing rows, the family row and three species.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6],
            "\"0\",\"0\",\"0\",\"Gadwall\",\"\",\"\",\"\",\"\",\"\",\"\",\" \",\" \","
            "\" \",\"gadw\",\"203\"");
  // With markers on, the blank endemic character is written as a '.' in the marker prefix:
  // "''.Gadwall".
  options.palm_markers = true;
  lines = Write(5, options);
  EXPECT_EQ(lines[6].substr(0, 24), "\"0\",\"0\",\"0\",\"''.Gadwall\"");
}

// The .IFO cannot be made, but the .CSV is still written in full and the writer still reports
// success. The failure shows only as a "Failed to rewrite INFO file -- " message.
TEST_F(ChecklistFiles, UnwritableInformationFileIsSkipped) {
  ColumnarOptions options;
  options.palm = true;
  options.info_file = dir / "missing" / "x.IFO";
  const auto lines = Write(5, options);
  EXPECT_EQ(lines.size(), 8u);
  bool told = false;
  for (const std::string& text : ui.Texts("mess"))
    told = told || text.rfind("Failed to rewrite INFO file -- ", 0) == 0;
  EXPECT_TRUE(told);
}

// Census rows in "DIST.TMP".
void WriteRows(const fs::path& file, const std::vector<CensusRowType>& rows) {
  // Each row is packed into a zero-filled block of kCensusRowSize bytes, and the blocks are
  // written back to back with no separator.
  std::ofstream out(file, std::ios::binary);
  for (const CensusRowType& row : rows) {
    std::array<uint8_t, kCensusRowSize> bytes{};
    PackCensusRow(row, bytes.data());
    out.write(reinterpret_cast<const char*>(bytes.data()), kCensusRowSize);
  }
}

// Cells of a CSV line, quotes respected.
size_t CellCount(const std::string& line) {
  // Commas inside quotes do not count. For example, "\"a,b\",1" has 2 cells, and an empty line has
  // 1.
  size_t cells = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++cells;
  }
  return cells;
}

TEST_F(ChecklistFiles, CensusCellCountsPerKind) {
  // The rows are a family row (type 0), Mallard with counts 0 to 12, a copy of it under species
  // 25, and a totals row (type 2) of all 7s.
  CensusRowType family;
  family.type = 0;
  family.family = "Ducks \"and\" Geese";
  CensusRowType mallard;
  mallard.species = 10;
  for (int i = 0; i < 13; ++i) mallard.counts[static_cast<size_t>(i)] = i;
  CensusRowType quoted = mallard;
  quoted.species = 25;
  CensusRowType totals;
  totals.type = 2;
  totals.counts.fill(7);
  const fs::path dist = state.DataDir / "DIST.TMP";
  WriteRows(dist, {family, mallard, quoted, totals});
  CensusInfo info;
  info.species_count = 2;
  info.column_species.fill(1);
  // Month 11 as the start makes the first month columns of kind 8 "Nov", then "Dec".
  info.start_month = 11;
  // Each census kind gives 11 lines: two titles, a header, the four rows, a blank line, two
  // summary lines and "Total Species". The header and every row hold 14 cells: the name plus 13
  // columns.
  for (int kind : {8, 9, 10, 11}) {
    SCOPED_TRACE(kind);
    run.kind = kind;
    // The days are set only once kind 11 is reached. Kinds 8 to 10 run with the default info.
    if (kind == 11) {
      info.day_count = 5;
      info.unused_days = 7;
      info.days = {1, 2, 3, 4, 5};
    }
    const fs::path file = dir / "census.csv";
    ASSERT_TRUE(WriteCensusFile(state, ui, run, dist, info, file));
    const auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "CHECKLIST");
    for (size_t i = 2; i <= 6; ++i) EXPECT_EQ(CellCount(lines[i]), 14u) << lines[i];
    // The family name's double quotes become apostrophes, and its 13 count cells are blanks.
    EXPECT_EQ(lines[3], "\"Ducks 'and' Geese\", , , , , , , , , , , , , ");
    EXPECT_EQ(lines[4], "\"Mallard\",0,1,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_EQ(lines[5].substr(0, 19), "\"Cook's 'Petrel'\",0");
    EXPECT_EQ(lines[6], "\"      Totals     \",7,7,7,7,7,7,7,7,7,7,7,7,7");
    EXPECT_EQ(lines[7], "");
    // The first summary line has 11 cells for kind 10 and 13 for the other kinds.
    EXPECT_EQ(CellCount(lines[8]), kind == 10 ? 11u : 13u);
    EXPECT_EQ(lines[10], "\"Total Species\",2");
    if (kind == 8) {
      EXPECT_EQ(lines[2].substr(0, 34), "\"      Species       \",\"Nov\",\"Dec\"");
    }
    if (kind == 10) {
      EXPECT_NE(lines[2].find(",\"-\",\"-\",\"Total\""), std::string::npos);
    }
    if (kind == 11) {
      // Kind 11 heads five used days, then seven "-" for the unused days, then Total: 1 + 5 + 7 +
      // 1 = 14 cells.
      EXPECT_EQ(lines[2],
                "\"      Species     \",\" 1 \",\" 2 \",\" 3 \",\" 4 \",\" 5 \","
                "\"-\",\"-\",\"-\",\"-\",\"-\",\"-\",\"-\",\"Total\"");
    }
  }
  // The busy window must be gone once all four writes are over.
  EXPECT_FALSE(ui.BusyShown());
}

TEST_F(ChecklistFiles, CensusWithoutItsRowsFileWritesNothing) {
  run.kind = 8;
  const fs::path file = dir / "census.csv";
  // A missing rows file stops the write before the output exists, with a SpreadFile message.
  EXPECT_FALSE(WriteCensusFile(state, ui, run, dir / "none.TMP", {}, file));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ui.LastText().rfind("Failed to open text file, SpreadFile", 0), 0u);
}

TEST_F(ChecklistFiles, CopyWriters) {
  const fs::path input = dir / "in.TMP";
  ASSERT_TRUE(SaveTextLines(dir.path(), "in.TMP", {"first", "  second"}, nullptr));
  struct Case {
    int kind;
    std::vector<std::string> want;
  };
  // Kinds 13 and 14 copy the lines as they are. Kinds 16 and 20 put both titles and a blank line
  // first. Kind 18 puts only a blank line first. Leading blanks in copied lines stay.
  for (const Case& c : std::vector<Case>{
           {13, {"first", "  second"}},
           {14, {"first", "  second"}},
           {16, {"CHECKLIST", "Texas", "", "first", "  second"}},
           {20, {"CHECKLIST", "Texas", "", "first", "  second"}},
           {18, {"", "first", "  second"}},
       }) {
    SCOPED_TRACE(c.kind);
    run.kind = c.kind;
    const fs::path file = dir / "copy.txt";
    ASSERT_TRUE(WriteReportCopy(ui, run, input, file));
    EXPECT_EQ(Lines(file), c.want);
    EXPECT_EQ(ui.LastText(), "File " + file.string() + " written");
  }
  const fs::path note = dir / "note.txt";
  // A line break stored inside a note line is removed, so "one\r\nline" is written as "oneline".
  ASSERT_TRUE(WriteNoteFile(ui, {"one\r\nline", "two"}, note));
  EXPECT_EQ(Lines(note), (std::vector<std::string>{"oneline", "two"}));
}

// A name the file cannot be made under (its folder is gone): each writer
// says so by the name the user chose, never by the work file the save
// writes first.
TEST_F(ChecklistFiles, AFileThatCannotBeMadeIsNamedAsTheUserChoseIt) {
  const fs::path copied = dir / "in.TMP";
  ASSERT_TRUE(SaveTextLines(dir.path(), "in.TMP", {"first"}, nullptr));
  CensusRowType totals;
  totals.type = 2;
  WriteRows(state.DataDir / "DIST.TMP", {totals});
  struct Case {
    const char* writer;
    std::function<bool(const fs::path&)> write;
  };
  const std::vector<Case> cases = {
      {"FileColumnar",
       [&](const fs::path& file) {
         // `run` is shared by every case, so each writer sets its own kind just before it writes.
         run.kind = 6;
         return WriteColumnarFile(state, ui, run, input, {}, file);
       }},
      {"SpreadFile",
       [&](const fs::path& file) {
         run.kind = 8;
         return WriteCensusFile(state, ui, run, state.DataDir / "DIST.TMP", {}, file);
       }},
      {"ListSummary",
       [&](const fs::path& file) {
         run.kind = 14;
         return WriteReportCopy(ui, run, copied, file);
       }},
      {"WorldList",
       [&](const fs::path& file) {
         run.kind = 16;
         return WriteReportCopy(ui, run, copied, file);
       }},
      {"NoteList", [&](const fs::path& file) { return WriteNoteFile(ui, {"one"}, file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    // The "gone" folder never exists, so each writer fails to create the file under the name the
    // user chose.
    const fs::path file = dir / "gone" / "REPORT.TXT";
    EXPECT_FALSE(c.write(file));
    const std::vector<std::string> messages = ui.Texts("mess");
    ASSERT_FALSE(messages.empty());
    // Only the first line of the message is compared. It names the writer's tag, the chosen path
    // and the system's reason.
    EXPECT_EQ(messages.back().substr(0, messages.back().find('\n')),
              std::string("Failed to open text file, ") + c.writer + " -- Cannot create " +
                  file.string() + ": No such file or directory");
    EXPECT_EQ(messages.back().find(".new~"), std::string::npos) << messages.back();
  }
}

// Written into a folder named with a blank, "é" and "Ł", each writer's
// message names the file as it is on disk, as does a failure to make it.
TEST_F(ChecklistFiles, TextFilesInAnAccentedFolderAreNamedAsOnDisk) {
  // The folder name holds a blank and two non-ASCII letters given as UTF-8 bytes, which the test's
  // comment names as "é" and "Ł".
  const fs::path folder = dir / "Sortie \xC3\xA9 \xC5\x81";
  fs::create_directories(folder);
  // The expected display text is the folder path decoded from UTF-8, as it is named on disk.
  const QString shown = QString::fromUtf8(folder.native());
  const fs::path copied = dir / "in.TMP";
  ASSERT_TRUE(SaveTextLines(dir.path(), "in.TMP", {"first"}, nullptr));
  const std::vector<std::pair<const char*, std::function<bool(const fs::path&)>>> writers = {
      {"Species Seen",
       [&](const fs::path& file) {
         run.kind = 6;
         return WriteColumnarFile(state, ui, run, input, {}, file);
       }},
      {"summary copy",
       [&](const fs::path& file) {
         run.kind = 14;
         return WriteReportCopy(ui, run, copied, file);
       }},
      {"field notes", [&](const fs::path& file) { return WriteNoteFile(ui, {"one"}, file); }},
  };
  for (const auto& [what, write] : writers) {
    SCOPED_TRACE(what);
    const fs::path file = folder / "list\xC3\xA9 \xC5\x81.txt";
    ASSERT_TRUE(write(file));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(DisplayText(ui.LastText()), "File " + shown + "/list\u00E9 \u0141.txt written");
    // A second write under a missing subfolder must fail, and its message must name the path with
    // the same letters.
    EXPECT_FALSE(write(folder / "gone" / "\xC5\x81.TXT"));
    EXPECT_TRUE(DisplayText(ui.LastText()).contains("Cannot create " + shown + "/gone/\u0141.TXT"))
        << ui.LastText();
  }
}

// A name that an older data set stored with a tab, a line break or an
// escape code is written on its own line with blanks in their place, in
// each kind of checklist file (Species Seen among them) and as the
// title.
TEST_F(ChecklistFiles, StoredControlBytesAreWrittenAsBlanksOnOneLine) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == 10) node->record.english_name = "Mal\tlard\r\nX\x1B[31m";
  // The two control bytes in the title each become a blank, giving "Texas  ".
  run.title2 = "Texas\x01\x7F";
  for (int kind : {3, 5, 6, 7}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> lines = Write(kind);
    bool named = false;
    for (const std::string& line : lines) {
      // Each line must already equal its own one-line form, so no control byte is left in any
      // line.
      EXPECT_EQ(OneLineText(line), line);
      named = named || line.find("Mal lard  X [31m") != std::string::npos;
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(lines[1], "Texas  ");
  }
}

TEST_F(ChecklistFiles, MissingSummaryStopsTheCopy) {
  run.kind = 14;
  const fs::path file = dir / "copy.txt";
  std::ofstream(file) << "old";
  // A missing summary source stops the copy with a ListSummary message. The existing copy.txt
  // keeps its contents.
  EXPECT_FALSE(WriteReportCopy(ui, run, dir / "SUMTEMP.TXT", file));
  EXPECT_EQ(ui.LastText().rfind("Failed to open text file, ListSummary", 0), 0u);
  EXPECT_EQ(Bytes(file), "old");  // the old file is left as it was
}

TEST(ListingFileLine, ColumnsAtTheNameLimits) {
  const std::string name = "Mallard";
  // "Mallard" padded with 30 blanks puts the place at column 37. An 18-character place is followed
  // by one blank before the state.
  EXPECT_EQ(ListingFileLine(name, std::string(18, 'p'), "TX", "US", "w", "Mar 12, 2025"),
            "Mallard" + std::string(30, ' ') + std::string(18, 'p') + " TX US  w Mar 12, 2025");
  // Nineteen characters run straight into the state.
  EXPECT_EQ(ListingFileLine(name, std::string(19, 'p'), "TX", "US", " ", "Mar 12, 2025"),
            "Mallard" + std::string(30, ' ') + std::string(19, 'p') + "TX US    Mar 12, 2025");
  // A 40-character place keeps only its first 30 characters here. With state, nation and date
  // empty, nine blanks follow.
  EXPECT_EQ(ListingFileLine(name, std::string(40, 'p'), "", "", " ", "").substr(37),
            std::string(30, 'p') + std::string(9, ' '));
}

class ListingFile : public test::EntryRoadFixture {
 protected:
  // Every sighting has the same species date, place and nation and a quantity of 3. Each reference
  // is kept in `records` in the order added, which is the order the listing writes.
  int32_t Add(int16_t species, const std::string& comment, int32_t note = 0) {
    SightingRecType record;
    record.species = species;
    record.place = kBackyard;
    record.date = MakeDateRec(2025, 3, 12).date_code;
    record.nation = "US";
    record.comment = comment;
    record.quantity = 3;
    record.note_number = note;
    int32_t ref = 0;
    EXPECT_TRUE(sightings.AddSightingRecord(record, ref));
    records.push_back(ref);
    return ref;
  }

  // The note file is opened only when field notes are asked for. The sightings file is opened
  // around the write and closed after it, so each call starts from closed files.
  std::vector<std::string> Write(bool notes_only = false) {
    std::unique_ptr<NoteFile> notes;
    if (run.opts.field_notes) {
      notes = std::make_unique<NoteFile>(ui, state.DataDir);
      EXPECT_TRUE(notes->OpenNoteFile());
    }
    EXPECT_TRUE(sightings.OpenSF());
    const fs::path file = dir / "list.txt";
    EXPECT_TRUE(
        WriteListingFile(state, ui, run, sightings, records, notes.get(), notes_only, file));
    sightings.CloseSF();
    if (notes) notes->CloseNoteFile();
    return Lines(file);
  }

  ReportRun run;
  std::vector<int32_t> records;
};

TEST_F(ListingFile, RecordsCommentsLatinAndNotes) {
  NoteFile notes(ui, state.DataDir);
  notes.CreateNoteFile();
  ASSERT_TRUE(notes.OpenNoteFile());
  NoteRecType note;
  note.lines[0] = "a windy day";
  note.lines[1] = "two drakes";
  ASSERT_TRUE(notes.WriteFieldNote(note));
  notes.CloseNoteFile();

  // The comment's trailing blanks are dropped in the file, which gives "  on the pond". The eagle
  // has no comment and gets "  -----" in its place.
  Add(10, "  on the pond ", note.number);
  Add(40, "");
  run.title1 = "MY LISTING";
  run.title2 = "Spring";
  run.count = 2;
  const std::string mallard =
      ListingFileLine("Mallard", "Backyard", "TX", "US", " ", "Mar 12, 2025");
  const std::string eagle =
      ListingFileLine("Bald Eagle", "Backyard", "TX", "US", " ", "Mar 12, 2025");
  EXPECT_EQ(Write(), (std::vector<std::string>{"MY LISTING", "Spring", "2 records", "", mallard,
                                               "  on the pond", eagle, "  -----"}));
  run.opts.latin = true;
  run.list_quantities = true;
  // With quantities, "    = 3 =" starts the quantity line, and the comment follows on the same
  // line.
  EXPECT_EQ(Write(), (std::vector<std::string>{"MY LISTING", "Spring", "2 records", "", mallard,
                                               "  Genus epithet", "    = 3 =   on the pond", eagle,
                                               "  Genus epithet", "    = 3 ="}));
  run.list_quantities = false;
  run.opts.no_comments = true;
  run.opts.field_notes = true;
  // With comments off and field notes on, the note's lines are written indented by four blanks in
  // the comment's place.
  EXPECT_EQ(Write(), (std::vector<std::string>{"MY LISTING", "Spring", "2 records", "", mallard,
                                               "  Genus epithet", "    a windy day",
                                               "    two drakes", eagle, "  Genus epithet"}));
  // With notes only, the records' own lines are left out. Only the note lines and a line of 14
  // dashes follow the header.
  EXPECT_EQ(Write(true),
            (std::vector<std::string>{"MY LISTING", "Spring", "2 records", "", "    a windy day",
                                      "    two drakes", std::string(14, '-')}));
}

// Cancel (or Esc) on the busy window while a long listing is written: the
// file written before under that name stays as it was; one message.
TEST_F(ListingFile, AStoppedWriteLeavesTheEarlierFile) {
  ASSERT_TRUE(sightings.BeginSightingAdds());
  // 3000 records with long comments make the write last long enough for the cancel check to be
  // asked more than once.
  for (int i = 0; i < 3000; ++i) {
    SightingRecType record;
    record.species = 10;
    record.place = kBackyard;
    record.date = MakeDateRec(2025, 3, 12).date_code;
    record.comment = "a comment long enough to fill the lines of the file " + std::to_string(i);
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddOpenSightingRecord(record, ref));
    records.push_back(ref);
  }
  const fs::path file = dir / "list.txt";
  for (int poll : {1, 3}) {
    SCOPED_TRACE(poll);
    std::ofstream(file, std::ios::binary) << "an earlier listing\r\n";
    ui.shown.clear();
    int asked = 0;
    // `at` is the number of the cancel check. Answering true at check `poll` and recording `at`
    // shows the write stops at the first true answer, and never asks again.
    ui.cancel = [&](int, int at) {
      asked = at;
      return at >= poll;
    };
    EXPECT_FALSE(WriteListingFile(state, ui, run, sightings, records, nullptr, false, file));
    EXPECT_EQ(asked, poll);
    EXPECT_EQ(Bytes(file), "an earlier listing\r\n");
    // The work file for the chosen name must be gone as well as the earlier file being intact.
    EXPECT_FALSE(fs::exists(TemporaryFor(file)));
    // Exactly one message is shown, and it names the chosen file.
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"File writing stopped - " + file.string() +
                                                         " was not written."});
    EXPECT_FALSE(ui.BusyShown());
  }
  ui.cancel = {};
  sightings.CloseSF();
}

// The busy window counts the records as they are written, with separators,
// and its count ends on the whole: the last record written too.
TEST_F(ListingFile, TheCountEndsOnEveryRecord) {
  ASSERT_TRUE(sightings.BeginSightingAdds());
  // 1234 records make the count use a thousands separator, as "1,234".
  for (int i = 0; i < 1234; ++i) {
    SightingRecType record;
    record.species = 10;
    record.place = kBackyard;
    record.date = MakeDateRec(2025, 3, 12).date_code;
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddOpenSightingRecord(record, ref));
    records.push_back(ref);
  }
  ui.stage_history.clear();
  EXPECT_TRUE(WriteListingFile(state, ui, run, sightings, records, nullptr, false,
                               dir / "list.txt"));
  sightings.CloseSF();
  const std::string counted = std::string(wait_stages::kWriteTextFile) + ": ";
  std::vector<std::string> counts;
  // Only the stages of the text-file write are kept, with the stage name and ": " removed.
  for (const std::string& stage : ui.stage_history)
    if (stage.starts_with(counted)) counts.push_back(stage.substr(counted.size()));
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.front(), "0 of 1,234 records");
  // The last count equals the total, so the final record is counted after it is written.
  EXPECT_EQ(counts.back(), "1,234 of 1,234 records");
}

TEST_F(ListingFile, UnwritableFolderSaysSo) {
  Add(10, "x");
  ASSERT_TRUE(sightings.OpenSF());
  const fs::path file = dir / "none" / "list.txt";
  // The missing folder gives a failure message tagged FileList.
  EXPECT_FALSE(WriteListingFile(state, ui, run, sightings, records, nullptr, false, file));
  EXPECT_EQ(ui.LastText().rfind("Failed to open text file, FileList -- ", 0), 0u);
}

}  // namespace
}  // namespace quillo
