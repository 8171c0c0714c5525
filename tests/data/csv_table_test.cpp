/*
 * Checks ParseCsv on accepted and refused text through two parameterized suites, then the CsvTable
 * helpers that find and require columns, record each row's starting line, and read a file from
 * disk.
 */
#include "data/csv_table.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillo::data {
namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::vector<std::string>> rows;
};

// Names each case by its name in test output rather than by a dump of its fields.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class CsvParses : public testing::TestWithParam<ParseCase> {};

TEST_P(CsvParses, IntoHeaderAndRows) {
  CsvTable table;
  std::string error;
  // Every accepted case has the header A,B,C, so only the rows differ.
  ASSERT_TRUE(ParseCsv(GetParam().text, "t.csv", table, &error)) << error;
  EXPECT_EQ(table.header, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(table.rows, GetParam().rows);
}

// A leading UTF-8 byte order mark and CRLF endings are dropped, quoted fields may hold commas,
// doubled quotes and line breaks, blank lines are skipped, a short row is padded with empty
// fields, and non-ASCII bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParses,
    testing::Values(
        ParseCase{"Plain", "A,B,C\n1,2,3\n", {{"1", "2", "3"}}},
        ParseCase{"ByteOrderMark",
                  "\xEF\xBB\xBF"
                  "A,B,C\n1,2,3",
                  {{"1", "2", "3"}}},
        ParseCase{"CrLf", "A,B,C\r\n1,2,3\r\n4,5,6\r\n", {{"1", "2", "3"}, {"4", "5", "6"}}},
        ParseCase{"QuotedComma", "A,B,C\n\"x, y\",2,3\n", {{"x, y", "2", "3"}}},
        ParseCase{"DoubledQuote", "A,B,C\n\"say \"\"hi\"\"\",,\n", {{"say \"hi\"", "", ""}}},
        ParseCase{"QuotedLineBreak", "A,B,C\n\"one\ntwo\",2,3\n", {{"one\ntwo", "2", "3"}}},
        ParseCase{"EmptyQuoted", "A,B,C\n\"\",\"\",\"\"\n", {{"", "", ""}}},
        ParseCase{"EmptyLinesSkipped", "A,B,C\n\n1,2,3\n\n", {{"1", "2", "3"}}},
        ParseCase{"ShortRowPadded", "A,B,C\n1,2\n", {{"1", "2", ""}}},
        ParseCase{"Utf8Kept", "A,B,C\nR\xC3\xBCppell,2,3\n", {{"R\xC3\xBCppell", "2", "3"}}}),
    [](const auto& info) { return info.param.name; });

struct FailCase {
  const char* name;
  std::string text;
  std::string message_part;
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

class CsvRefuses : public testing::TestWithParam<FailCase> {};

// Each refusal names the file and, for a bad row, its line number.
TEST_P(CsvRefuses, WithTheFileAndLine) {
  CsvTable table;
  std::string error;
  EXPECT_FALSE(ParseCsv(GetParam().text, "t.csv", table, &error));
  EXPECT_NE(error.find("t.csv"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
}

// A row longer than the header is refused, unlike a short one, and text with no header at all is
// refused as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRefuses,
    testing::Values(FailCase{"OpenQuote", "A,B,C\n1,\"2,3\n", "line 2: a quoted field"},
                    FailCase{"QuoteInsideField", "A,B,C\n1,x\"y,3\n", "line 2: a quote inside"},
                    FailCase{"TextAfterQuote", "A,B,C\n1,\"x\"y,3\n", "line 2: text after"},
                    FailCase{"TooManyFields", "A,B,C\n1,2,3\n1,2,3,4\n", "line 3: 4 fields"},
                    FailCase{"Empty", "", "empty"}),
    [](const auto& info) { return info.param.name; });

TEST(CsvTable, RowLinesCountQuotedLineBreaks) {
  CsvTable table;
  // Passes a null error pointer, on input that parses.
  ASSERT_TRUE(ParseCsv("A\n\"a\nb\"\nc\n", "t.csv", table, nullptr));
  EXPECT_EQ(table.row_lines, (std::vector<int>{2, 4}));
}

TEST(CsvTable, ColumnsByName) {
  CsvTable table;
  ASSERT_TRUE(ParseCsv("A,B,C\n", "t.csv", table, nullptr));
  // Column gives a header's index, or -1 for a name not in the header.
  EXPECT_EQ(table.Column("B"), 1);
  EXPECT_EQ(table.Column("D"), -1);
  std::string error;
  EXPECT_TRUE(RequireColumns(table, {"A", "C"}, "t.csv", &error));
  EXPECT_FALSE(RequireColumns(table, {"A", "D"}, "t.csv", &error));
  EXPECT_EQ(error, "t.csv: the column D is missing.");
}

TEST(CsvTable, MissingFileIsNamed) {
  CsvTable table;
  std::string error;
  EXPECT_FALSE(ReadCsvFile("/nonexistent/list.csv", table, &error));
  EXPECT_NE(error.find("list.csv"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillo::data
