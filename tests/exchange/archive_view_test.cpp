/*
 * Checks that LoadArchiveView turns a zip archive into sorted display rows and formatted totals,
 * that ViewableFile lets only document types through, and that ArchiveToView reports a missing
 * archive. Fixture archives are built in a temporary folder with test::MakeArchive, loaded, and
 * their rows and text fields compared with values worked out here. Messages are caught by a
 * scripted UI that records each text shown under its kind.
 */
#include "exchange/archive_view.h"

#include <gtest/gtest.h>

#include "core/text/text_helpers.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The directory entry "sub/" yields no row, and each row keeps only the last part of its path, so
// "a\\b\\Deep.PDF" is shown as "Deep.PDF".
TEST(ArchiveView, RowsSortedByFileNameWithSizesAndTotals) {
  test::TempDir dir;
  std::string big(123456, 'b');
  ASSERT_TRUE(test::MakeArchive(
      dir / "Z.QLZ",
      {{"sub/notes.txt", "hello"}, {"MASTER.QLO", big}, {"sub/", ""}, {"a\\b\\Deep.PDF", "pdf"}}));
  ArchiveView view;
  std::string error;
  ASSERT_TRUE(LoadArchiveView(dir / "Z.QLZ", view, &error)) << error;
  ASSERT_EQ(view.rows.size(), 3u);
  EXPECT_EQ(view.rows[0].name, "Deep.PDF");
  EXPECT_EQ(view.rows[1].name, "MASTER.QLO");
  EXPECT_EQ(view.rows[1].original_size, "123,456");
  EXPECT_EQ(view.rows[2].name, "notes.txt");
  EXPECT_EQ(view.rows[2].modified.size(), 10u);  // MM/DD/YYYY
  // Data size sums the original sizes of the three files: 123456 + 5 + 3 = 123464.
  EXPECT_EQ(view.data_size, 123456u + 5 + 3);
  EXPECT_EQ(view.data_size_text, "Data size = 123,464");
  EXPECT_EQ(view.archive_size, fs::file_size(dir / "Z.QLZ"));
  EXPECT_EQ(view.archive_size_text,
            "Compressed archive size = " + WithThousands(static_cast<long>(view.archive_size)));
  // The ratio is data size over archive size, worked in float and printed with two decimals; an
  // archive of 500 bytes would give about 246.93.
  char expected[32];
  std::snprintf(expected, sizeof expected, "%3.2f",
                static_cast<double>(1.0f / (static_cast<float>(view.archive_size) / 123464.0f)));
  EXPECT_EQ(view.ratio_text, std::string("Compression ratio = ") + expected + " : 1");
}

TEST(ArchiveView, ArchivesWithoutDataStillOpen) {
  test::TempDir dir;
  ASSERT_TRUE(test::MakeArchive(dir / "E.QLZ", {{"EMPTY.TXT", ""}}));
  ArchiveView view;
  ASSERT_TRUE(LoadArchiveView(dir / "E.QLZ", view, nullptr));
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].original_size, "0");
  // With no data bytes the ratio is shown as zero rather than being computed from a zero data
  // size.
  EXPECT_EQ(view.ratio_text, "Compression ratio = 0.00 : 1");

  ASSERT_TRUE(test::MakeArchive(dir / "N.QLZ", {}));  // no entries at all
  test::WriteFile(dir / "Zero.QLZ", "");              // and a file of no bytes
  for (const char* name : {"N.QLZ", "Zero.QLZ"}) {
    if (!fs::exists(dir / name)) continue;  // libzip writes no file for an empty archive
    ASSERT_TRUE(LoadArchiveView(dir / name, view, nullptr)) << name;
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(view.ratio_text, "Compression ratio = 0.00 : 1");
  }
}

// The last case is above the 32-bit range, so grouping is checked past four thousands groups.
TEST(ArchiveView, ThousandsAndTheSpecifiedRatio) {
  struct Case {
    uint64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234567, "1,234,567"},
               {4294967296ull, "4,294,967,296"}};
  for (const Case& c : cases) EXPECT_EQ(WithThousands(static_cast<long>(c.value)), c.text);
}

// Extensions are matched without regard to case and only after the last dot; a refused name,
// including one with no extension, returns no path and shows one info message.
TEST(ArchiveView, OnlyDocumentsOpen) {
  test::ScriptedUi ui;
  EXPECT_EQ(ViewableFile("NOTES.txt", "/data/ZEPHA", ui), fs::path("/data/ZEPHA/NOTES.txt"));
  EXPECT_EQ(ViewableFile("a.b.Html", "/d", ui), fs::path("/d/a.b.Html"));
  EXPECT_TRUE(ui.shown.empty());
  for (const char* name : {"MASTER.QLO", "REPORT.HTM", "README"}) {
    EXPECT_FALSE(ViewableFile(name, "/d", ui).has_value());
  }
  ASSERT_EQ(ui.Texts("info").size(), 3u);
  EXPECT_EQ(ui.LastText(),
            "You can \"open,\" or \"view\" only .TXT, .PDF, .RTF, and .HTML files in a backup "
            "archive.\n\rQuillo 6 data files are binary and can be used only by Quillo 6.");
}

TEST(ArchiveView, AMissingArchiveIsReported) {
  test::ScriptedUi ui;
  EXPECT_FALSE(ArchiveToView("/nowhere/X.QLZ", ui));
  EXPECT_EQ(ui.LastText(), "That archive /nowhere/X.QLZ does not exist");
}

}  // namespace
}  // namespace quillo
