// The listing's exports: comma-separated text read back by CSV parsers that
// know nothing of the writer, and the stream file with its notes.
#include "exchange/listing_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "data/master_builder.h"
#include "data/taxonomy.h"
#include "tests/exchange/stream_fixture.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// A plain CSV reader after the common rules: fields separated by commas, a
// field in double quotes may hold commas and doubled quotes.
std::vector<std::string> ParseCsvLine(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (size_t k = 0; k < line.size(); ++k) {
    const char ch = line[k];
    if (quoted) {
      if (ch == '"' && k + 1 < line.size() && line[k + 1] == '"') {
        field += '"';
        ++k;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  fields.push_back(field);
  return fields;
}

// A number as the file writes it, five characters wide.
std::string Number5(int value) {
  std::string text = std::to_string(value);
  return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
  return lines;
}

class ListingExport : public test::StreamFixture {
 protected:
  int32_t Add(const SightingRecType& record) {
    int32_t ref = 0;
    EXPECT_TRUE(sightings.AddSightingRecord(record, ref));
    return ref;
  }
};

TEST_F(ListingExport, DatesInBothYearModes) {
  struct Case {
    DateCodeType code;
    const char* four;
    const char* two;
  } cases[] = {{101, "01/01/1930", "01/01/30"},
               {991231, "12/31/2029", "12/31/29"},
               {690704, "07/04/1999", "07/04/99"},
               {700229, "02/29/2000", "02/29/00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatExportDate(c.code, false), c.four);
    EXPECT_EQ(FormatExportDate(c.code, true), c.two);
  }
}

TEST_F(ListingExport, EveryTextFieldIsQuotedWithoutInnerQuotesAndReadsBackWhole) {
  // Quotes wherever a text can hold them.
  Node(40)->record.english_name = "Bald \"Eagle\"";
  Node(40)->record.genus = "Hal\"iaeetus";
  Node(40)->record.epithet = "leuco\"cephalus";
  state.Places[1].name = "Back\"yard";

  SightingRecType eagle = Sighting(40, kBackyard, "said \"wow\" /AB/C", 0, 101);
  eagle.quantity = 1;
  eagle.dir = kWesternDir;
  SightingRecType empty = Sighting(10, kCancun, "", 0, 991231);
  empty.quantity = 12345;
  empty.dir = kEasternDir;
  SightingRecType plain = Sighting(20, kLoose, "/1/2/3/4/5/6/7", 0, 950312);
  plain.nation = "U\"";
  std::vector<int32_t> listed = {Add(eagle), Add(empty), Add(plain)};
  ASSERT_TRUE(sightings.OpenSF());

  struct Case {
    bool linked, attributes, two_digit;
    size_t fields;
  } cases[] = {{false, false, false, 11},
               {true, false, true, 17},
               {false, true, false, 17},
               {true, true, true, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TextExportOptions options;
    options.linked_places = c.linked;
    options.with_attributes = c.attributes;
    options.two_digit_years = c.two_digit;
    int unreadable = -1;
    const std::string text = BuildExportText(state, sightings, listed, options, unreadable);
    EXPECT_EQ(unreadable, 0);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
      EXPECT_NE(line.back(), ',');
      // Quotes only open and close fields.
      const std::vector<std::string> fields = ParseCsvLine(line);
      ASSERT_EQ(fields.size(), c.fields) << line;
      for (const std::string& field : fields) EXPECT_EQ(field.find('"'), std::string::npos);
    }
    const std::vector<std::string> first = ParseCsvLine(lines[0]);
    EXPECT_EQ(first[0], "Bald 'Eagle'");
    EXPECT_EQ(first[1], "Hal'iaeetus");
    EXPECT_EQ(first[2], "leuco'cephalus");
    EXPECT_EQ(first[3], "Back'yard");
    EXPECT_EQ(first[4], c.two_digit ? "01/01/30" : "01/01/1930");
    EXPECT_EQ(first[5], "    1");
    EXPECT_EQ(first[6], "said 'wow' /AB/C");
    EXPECT_EQ(first[7], "TX");
    EXPECT_EQ(first[8], "US");
    EXPECT_EQ(first[9], "We");
    EXPECT_EQ(first[10], "   40");
    const std::vector<std::string> second = ParseCsvLine(lines[1]);
    EXPECT_EQ(second[4], c.two_digit ? "12/31/29" : "12/31/2029");
    EXPECT_EQ(second[5], "12345");
    EXPECT_EQ(second[6], " ");   // an empty comment is one blank
    EXPECT_EQ(second[7], "  ");  // no state
    EXPECT_EQ(second[9], "Ea");
    const std::vector<std::string> third = ParseCsvLine(lines[2]);
    EXPECT_EQ(third[8], "U'");
    EXPECT_EQ(third[9], "  ");
    if (c.linked) {
      const std::vector<std::string> chain(first.begin() + 11, first.begin() + 17);
      EXPECT_EQ(chain, (std::vector<std::string>{"Back'yard", " ", "Harris", "Texas",
                                                 "United States", "North America"}));
      // A place linked to nothing has only itself.
      EXPECT_EQ(third[11], "Loose End");
      EXPECT_EQ(third[16], " ");
    }
    if (c.attributes) {
      const size_t at = c.linked ? 17 : 11;
      const std::vector<std::string> codes(first.begin() + static_cast<long>(at),
                                           first.begin() + static_cast<long>(at) + 6);
      EXPECT_EQ(codes, (std::vector<std::string>{"AB", "C ", "  ", "  ", "  ", "  "}));
      EXPECT_EQ(second[at], "  ");
      EXPECT_EQ(third[at + 5], "6 ");  // the seventh code is not kept
    }
  }
}

// The user guide shows a line of the comma file, for two Mallards at the
// sample's Home Feeder, which lies in Massachusetts (home_builder_test): it is
// the line the export writes for that record.
TEST_F(ListingExport, TheGuidesExampleLineIsTheLineWritten) {
  std::string guide;
  {
    std::ifstream in(fs::path(QUILLO_SAMPLE_DIR) / "guide" / "QUILLO6.html", std::ios::binary);
    guide.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string start = "<pre id=\"comma-line\">";
  const size_t from = guide.find(start);
  ASSERT_NE(from, std::string::npos);
  const size_t to = guide.find("</pre>", from);
  ASSERT_NE(to, std::string::npos);
  const std::string shown = guide.substr(from + start.size(), to - from - start.size());
  // Beside it the guide says how the file is written (the test below shows it).
  EXPECT_NE(guide.find("Windows-1252 character set", to), std::string::npos);
  EXPECT_NE(guide.find("Each line ends in CR LF", to), std::string::npos);

  // The Mallard as the sample data set's master checklist numbers it.
  data::Taxonomy taxonomy;
  std::string error;
  ASSERT_TRUE(
      data::ReadTaxonomy(fs::path(QUILLO_SAMPLE_DIR) / "sample_checklist.csv", taxonomy, &error))
      << error;
  SpeciesList sample;
  ASSERT_TRUE(data::BuildMasterList(taxonomy, {}, sample, &error)) << error;
  int16_t mallard = 0;
  for (SpeciesNode* node = sample.head(); node; node = node->next)
    if (!node->record.IsFamily() && node->record.english_name == "Mallard")
      mallard = node->record.species_number;
  ASSERT_GT(mallard, 0);
  const std::vector<std::string> fields = ParseCsvLine(shown);
  ASSERT_EQ(fields.size(), 11u) << shown;
  EXPECT_EQ(fields[10], Number5(mallard)) << "the sample's Mallard is number " << mallard;

  SpeciesNode* node = Node(10);
  node->record.genus = "Anas";
  node->record.epithet = "platyrhynchos";
  node->record.species_number = mallard;
  state.MasterIndex[mallard] = node;
  state.Places[1].name = "Home Feeder";
  state.Places[1351].name = "Massachusetts";  // the feeder's state
  state.StateNames[StateCodeIndex("MA")] = "Massachusetts";
  BuildStateIndex(state);
  SightingRecType mallards = Sighting(mallard, kBackyard, "on the pond", 0, 950312);
  mallards.quantity = 2;
  ExportPlaceFields places(state);
  EXPECT_EQ(FormatExportLine(state, places, mallards, TextExportOptions{}), shown);
  // West of the Urals, the part of the nation is "We"; elsewhere blanks.
  mallards.nation = "RS";
  mallards.dir = kWesternDir;
  EXPECT_NE(FormatExportLine(state, places, mallards, TextExportOptions{}).find(",\"RS\",\"We\","),
            std::string::npos);
}

// Comments that came in through a stream import or a lifted data set may
// hold line breaks, tabs or NULs: each record still gives one line, the
// control characters written as blanks.
TEST_F(ListingExport, ControlCharactersOfATextBecomeBlanksSoEachRecordIsOneLine) {
  struct Case {
    std::string comment;
    std::string written;
  };
  const Case cases[] = {
      {"two\r\nlines", "two  lines"},
      {"tab\there", "tab here"},
      {std::string("nul\0inside", 10), "nul inside"},
      {"bell\a and del\x7f", "bell  and del "},
      {"\x81\x8d\x8f\x90\x9d", "     "},           // the codes Windows-1252 leaves as controls
      {"caf\xe9 \x80 \x93", "caf\xe9 \x80 \x93"},  // letters and signs stay
      {"\r\n", "  "},
  };
  state.Places[1].name = "Back\nyard";
  std::vector<int32_t> listed;
  for (const Case& c : cases) listed.push_back(Add(Sighting(40, kBackyard, c.comment, 0, 101)));
  ASSERT_TRUE(sightings.OpenSF());
  TextExportOptions options;
  options.linked_places = true;
  int unreadable = -1;
  const std::string text = BuildExportText(state, sightings, listed, options, unreadable);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  // Windows-1252 as the data set holds it, as the guide says: no byte order
  // mark before the first field, é one byte; every line ends in CR LF.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front(), '"');
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<std::string> fields = ParseCsvLine(lines[k]);
    ASSERT_EQ(fields.size(), 17u) << lines[k];
    EXPECT_EQ(fields[3], "Back yard");
    EXPECT_EQ(fields[6], cases[k].written);
    EXPECT_EQ(fields[11], "Back yard");  // the linked places too
  }
}

// The same lines through Python's csv module, when the machine has Python.
TEST_F(ListingExport, PythonsCsvReaderAgreesOnTheFields) {
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not installed";
  SightingRecType record = Sighting(40, kBackyard, "a, \"b\" /XY", 0, 101);
  std::vector<int32_t> listed = {Add(record), Add(Sighting(10, kCancun, "", 0, 991231))};
  ASSERT_TRUE(sightings.OpenSF());
  // Three files, one Python run (starting the interpreter is the slow part).
  std::string files, expected;
  for (auto [linked, attributes, fields] :
       {std::tuple{false, false, 11}, std::tuple{true, false, 17}, std::tuple{true, true, 23}}) {
    TextExportOptions options;
    options.linked_places = linked;
    options.with_attributes = attributes;
    int unreadable = 0;
    const fs::path file = dir / ("export" + std::to_string(fields) + ".csv");
    WriteBytes(file, BuildExportText(state, sightings, listed, options, unreadable));
    files += " " + file.string();
    const std::string count = std::to_string(fields);
    expected += count + " a, 'b' /XY\n" + count + "  \n";
  }
  const std::string command =
      "python3 -c \"import csv,sys\nfor name in sys.argv[1:]:\n for row in csv.reader(open(name, "
      "newline='', encoding='cp1252')): print(len(row), row[6])\"" +
      files;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  std::string out;
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(out, expected);
}

TEST_F(ListingExport, TheTextExportAsksItsOptionsAndLeavesOutUnreadableRecords) {
  std::vector<int32_t> listed = {Add(Sighting(10, kBackyard)), 999, Add(Sighting(20, kCancun))};
  ASSERT_TRUE(sightings.OpenSF());
  ui.answers = {true, false, true};
  const fs::path file = dir / "listing.txt";
  EXPECT_TRUE(ExportSightingsText(state, ui, sightings, listed, file));
  const std::vector<std::string> questions = ui.Texts("confirm");
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0], "Include sighting Attributes in export file? (Y/N) ");
  const std::vector<std::string> lines = Lines(ReadBytes(file));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(ParseCsvLine(lines[0]).size(), 17u);
  EXPECT_EQ(ParseCsvLine(lines[1])[0], "Gadwall");
  EXPECT_EQ(ui.LastText(), "Export complete - " + file.string() +
                               "\n\r2 records written."
                               "\n\r1 listed records could not be read from the sighting file "
                               "and were left out.");

  ui.answers = {false, false, false};
  EXPECT_TRUE(ExportSightingsText(state, ui, sightings, listed, dir / "no such folder" / "x.txt"));
  EXPECT_NE(ui.Texts("info").back().find("Invalid File name or missing media"), std::string::npos);
}

TEST_F(ListingExport, AListingExportedAsAStreamReadsBackWithItsNotes) {
  NoteFile notes(ui, state.DataDir);
  ASSERT_TRUE(notes.CreateNoteFile());
  ASSERT_TRUE(notes.OpenNoteFile());
  NoteRecType note;
  note.lines[0] = "by the pond";
  ASSERT_TRUE(notes.WriteFieldNote(note));
  notes.CloseNoteFile();
  std::vector<int32_t> listed = {Add(Sighting(10, kBackyard, "a", note.number)),
                                 Add(Sighting(20, kCancun, "b"))};
  ASSERT_TRUE(sightings.OpenSF());
  EXPECT_TRUE(ExportSightingsStream(state, ui, sightings, listed, dir / "LIST.STR"));
  EXPECT_EQ(ui.LastText(), "Stream Export Complete - " + (dir / "LIST.STR").string() +
                               "\n\r2 records written, with 1 field note in " +
                               (dir / "LIST.FNR").string() + ".");
  EXPECT_EQ(ReadBytes(dir / "LIST.STR").size(), 2 * kStreamRecSize);
  EXPECT_EQ(ReadBytes(dir / "LIST.FNR").size(), kStreamNoteRecSize);
  sightings.CloseSF();

  ASSERT_TRUE(ReadStreamFromFile(state, ui, Pick(dir / "LIST.STR")));
  ASSERT_EQ(state.Stream.records.size(), 2u);
  EXPECT_EQ(state.Stream.records.front().species_name, "Mallard");
  EXPECT_EQ(state.Stream.records.back().place_name, "Cancun");
  EXPECT_EQ(NoteTexts(), (std::vector<std::string>{"by the pond", ""}));
}

}  // namespace
}  // namespace quillo
