/*
 * Tests the print-options record and the options window's rules without showing the window.
 * PackPrintOpts lays a PrintOptType into a fixed byte record and UnpackPrintOpts reads it back.
 * ClampPrintOpts and PrintOptionsState::Fill keep the columns, font size and copies inside their
 * ranges. PrintOptionsEnables and DestinationRefusal decide, for each report kind, which controls
 * and destinations apply. SpinStep and LegendResult cover the spin buttons and the legend dialog.
 * Each test builds its own values, so no state passes between tests.
 */
#include "reports/print_options.h"

#include <gtest/gtest.h>

#include "core/files/print_prefs.h"

namespace quillo {
namespace {

// Every field gets a distinct value so that a byte written at the wrong offset shows up. The
// booleans land as 0 or 1 bytes.
TEST(PrintOptType, FieldsSitAtTheirOffsets) {
  PrintOptType opts;
  opts.destination = 4;
  opts.columns = 7;
  opts.latin = true;
  opts.italics = false;
  opts.bold = true;
  opts.family = false;
  opts.no_comments = true;
  // A 16-bit value is stored low byte first: 0x0102 puts 0x02 at offset 7 and 0x01 at offset 8,
  // and font_size 0x0304 does the same at offsets 62 and 63.
  opts.copies = 0x0102;
  opts.landscape = true;
  opts.field_notes = true;
  opts.page_set = 3;
  opts.defined_pages = "1,2,5-6";
  opts.font_name = "Courier New";
  opts.font_size = 0x0304;
  opts.font_style = 1;
  opts.unused = {0xAA, 0xBB};
  opts.use_legend = true;
  opts.legend = "L";
  // Each string field is a length byte followed by its characters. The defined pages take length 7
  // at offset 12 with the text from 13, the font name takes length 11 at 37 with the text from 38,
  // and the legend takes length 1 at 68 with 'L' at 69.
  const PrintOptBytes b = PackPrintOpts(opts);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(b[1], 7);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[6], 1);
  EXPECT_EQ(b[7], 0x02);
  EXPECT_EQ(b[8], 0x01);
  EXPECT_EQ(b[9], 1);
  EXPECT_EQ(b[10], 1);
  EXPECT_EQ(b[11], 3);
  EXPECT_EQ(b[12], 7);
  EXPECT_EQ(std::string(b.begin() + 13, b.begin() + 20), "1,2,5-6");
  EXPECT_EQ(b[37], 11);
  EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 49), "Courier New");
  EXPECT_EQ(b[62], 0x04);
  EXPECT_EQ(b[63], 0x03);
  EXPECT_EQ(b[64], 1);
  EXPECT_EQ(b[65], 0xAA);
  EXPECT_EQ(b[66], 0xBB);
  EXPECT_EQ(b[67], 1);
  EXPECT_EQ(b[68], 1);
  EXPECT_EQ(b[69], 'L');
  // The round trip has to give back an equal record, so unpacking must read every offset that
  // packing writes.
  EXPECT_EQ(UnpackPrintOpts(b), opts);
}

TEST(PrintOptType, DamagedLengthBytesStayInsideTheirFields) {
  PrintOptBytes b{};
  b[12] = 200;  // a defined-pages length past its room
  b[68] = 255;
  const PrintOptType opts = UnpackPrintOpts(b);
  // The length bytes are cut to their fields' room. A length of 200 gives 24 characters, because
  // the defined pages run from offset 13 up to the font name's length at 37. A length of 255 gives
  // the legend's 48.
  EXPECT_EQ(opts.defined_pages.size(), 24u);
  EXPECT_EQ(opts.legend.size(), 48u);
}

// Each row holds three inputs and the three values expected after clamping. The rows show the
// ranges: columns 1..8, defaulting to 3; font size 4..24, defaulting to 10; copies 1..99,
// defaulting to 1. The ends of each range are kept, and anything outside falls back to the
// default.
TEST(PrintOptType, ClampingKeepsThePagesLaidOut) {
  struct Case {
    int columns, size, copies;
    int want_columns, want_size, want_copies;
  };
  for (const Case& c : std::vector<Case>{{0, 10, 1, 3, 10, 1},
                                         {9, 3, 0, 3, 10, 1},
                                         {8, 4, 99, 8, 4, 99},
                                         {1, 24, 100, 1, 24, 1},
                                         {5, 25, -3, 5, 10, 1}}) {
    PrintOptType opts;
    // The copies value goes through int16_t, so -3 reaches the clamp as a negative number and is
    // not wrapped to a large positive one.
    opts.columns = static_cast<uint8_t>(c.columns);
    opts.font_size = static_cast<int16_t>(c.size);
    opts.copies = static_cast<int16_t>(c.copies);
    ClampPrintOpts(opts);
    EXPECT_EQ(opts.columns, c.want_columns) << c.columns;
    EXPECT_EQ(opts.font_size, c.want_size) << c.size;
    EXPECT_EQ(opts.copies, c.want_copies) << c.copies;
  }
}

TEST(PrintOptType, PreferencesReadFromTheFileAreClampedIntoTheControls) {
  PrintOptType stored;
  stored.columns = 0;
  stored.font_size = 30;
  stored.font_name = "Courier New";
  stored.latin = true;
  PrintPrefControls controls;
  ControlsFromPrintPrefs(PackPrintOpts(stored), controls);
  // Preferences unpacked from the bytes pass through the same clamp: columns 0 shows as "3" and
  // size 30 as "10".
  EXPECT_EQ(controls.columns, "3");
  EXPECT_EQ(controls.size, "10");
  // The font panel's text starts with a space before the face name.
  EXPECT_EQ(controls.font_panel, " Courier New");
  EXPECT_TRUE(controls.latin);
}

// Each row gives a kind, the enable state of the option boxes and the caption of the text-file
// button. Only kind 1 enables field notes and no-comments and disables the viewer. Only kinds 3
// and 5 offer "Text File or Palm File". Kinds 12 and 19 enable none of the boxes checked here.
TEST(PrintOptionsWindow, EnableTable) {
  struct Row {
    int kind;
    bool notes, viewer, text, italics, bold, latin, family, columns, no_comments;
    const char* caption;
  };
  const Row rows[] = {
      {1, true, false, true, true, false, true, false, false, true, "Text (ASCII) File"},
      {3, false, true, true, true, true, true, true, true, false, "Text File or Palm File"},
      {5, false, true, true, true, true, true, true, true, false, "Text File or Palm File"},
      {6, false, true, true, true, true, true, true, true, false, "Text (ASCII) File"},
      {9, false, true, true, false, false, false, true, false, false, "Text (ASCII) File"},
      {12, false, false, false, false, false, false, false, false, false, "Text (ASCII) File"},
      {14, false, true, true, false, false, false, false, false, false, "Text (ASCII) File"},
      {17, false, true, true, false, false, false, false, false, false, "Text (ASCII) File"},
      {18, false, true, true, true, true, false, false, true, false, "Text (ASCII) File"},
      {19, false, false, false, false, false, false, false, false, false, "Text (ASCII) File"},
      // The kinds without a caller and the county summary set the boxes as 16.
      {20, false, true, true, false, false, false, false, false, false, "Text (ASCII) File"},
      {15, false, true, true, false, false, false, false, false, false, "Text (ASCII) File"},
  };
  for (const Row& r : rows) {
    const PrintOptEnables e = PrintOptionsEnables(r.kind);
    EXPECT_EQ(e.field_notes, r.notes) << r.kind;
    EXPECT_EQ(e.viewer, r.viewer) << r.kind;
    EXPECT_EQ(e.text_file, r.text) << r.kind;
    EXPECT_EQ(e.italics, r.italics) << r.kind;
    EXPECT_EQ(e.bold, r.bold) << r.kind;
    EXPECT_EQ(e.latin, r.latin) << r.kind;
    EXPECT_EQ(e.family, r.family) << r.kind;
    EXPECT_EQ(e.columns, r.columns) << r.kind;
    EXPECT_EQ(e.no_comments, r.no_comments) << r.kind;
    EXPECT_EQ(e.text_caption, r.caption) << r.kind;
  }
}

TEST(PrintOptionsWindow, DestinationButtonsRefuseKindsTheyCannotServe) {
  EXPECT_EQ(DestinationRefusal(12, kToViewer), "Duplicate list must Print To: Printer or Preview");
  EXPECT_EQ(DestinationRefusal(12, kToTextFile),
            "Duplicate list must Print To: Printer or Preview");
  EXPECT_EQ(DestinationRefusal(19, kToViewer), "Trip Log must Print To: Printer or Preview");
  EXPECT_EQ(DestinationRefusal(19, kToTextFile), "Trip Log must Print To: Printer or Preview");
  EXPECT_EQ(DestinationRefusal(1, kToViewer), "The records are already displayed in a viewer.");
  EXPECT_EQ(DestinationRefusal(1, kToTextFile), "");
  // An empty string means the destination is accepted. Preview and printer are accepted for every
  // kind from 0 through 20.
  for (int kind = 0; kind <= 20; ++kind) {
    EXPECT_EQ(DestinationRefusal(kind, kToPreview), "");
    EXPECT_EQ(DestinationRefusal(kind, kToPrinter), "");
  }
}

TEST(PrintOptionsWindow, SpinButtonsStayInRangeAndStartFromTheDefault) {
  // SpinStep stops at the range ends instead of wrapping, so 4 down stays 4 and 24 up stays 24.
  EXPECT_EQ(SpinStep("4", 10, 4, 24, -1), "4");
  EXPECT_EQ(SpinStep("24", 10, 4, 24, 1), "24");
  // Text that cannot be read as a number starts from the default: "abc" stepped up from 10 gives
  // "11", and "" stepped down from 3 gives "2".
  EXPECT_EQ(SpinStep("abc", 10, 4, 24, 1), "11");
  EXPECT_EQ(SpinStep("", 3, 1, 8, -1), "2");
  EXPECT_EQ(SpinStep("99", 1, 1, 99, 1), "99");
}

TEST(PrintOptionsWindow, TypedNumbersFallBackAndStayInRange) {
  struct Case {
    const char* size;
    int want;
  };
  // 30 above the largest and 2 below the smallest both become 10: a size the
  // pages cannot be laid out with never reaches them.
  for (const Case& c : {Case{"30", 10}, Case{"2", 10}, Case{"x", 10}, Case{"12", 12}}) {
    PrintOptionsState state;
    state.controls.size = c.size;
    // Fill takes the typed text, falls back to the default when the text is out of range or not a
    // number, and writes the value it used back into the control's text.
    const PrintOptType opts = state.Fill(6, kToPreview);
    EXPECT_EQ(opts.font_size, c.want) << c.size;
    EXPECT_EQ(state.controls.size, std::to_string(c.want)) << c.size;
  }
  PrintOptionsState state;
  state.controls.columns = "0";
  state.controls.copies = "100";
  // The same fallback applies to columns and copies: "0" becomes 3 and "100" becomes 1.
  const PrintOptType opts = state.Fill(6, kToPrinter);
  EXPECT_EQ(opts.columns, 3);
  EXPECT_EQ(opts.copies, 1);
  EXPECT_EQ(state.controls.columns, "3");
  EXPECT_EQ(state.controls.copies, "1");
}

TEST(PrintOptionsWindow, FieldNotesOnlyForListingsAndDefinedPagesOnlyWhenDefined) {
  PrintOptionsState state;
  state.controls.field_notes = true;
  state.controls.no_comments = true;
  // Field notes pass into the record only for kind 1; the same checked box under kind 6 gives
  // false.
  EXPECT_TRUE(state.Fill(1, kToPreview).field_notes);
  EXPECT_FALSE(state.Fill(6, kToPreview).field_notes);

  // Choosing page set 3 enables the defined-pages box and starts it empty.
  state.ChoosePageSet(3);
  EXPECT_TRUE(state.defined_enabled);
  EXPECT_EQ(state.defined_pages, "");
  state.defined_pages = "1,2,5-6";
  PrintOptType opts = state.Fill(1, kToPrinter);
  EXPECT_EQ(opts.page_set, 3);
  EXPECT_EQ(opts.defined_pages, "1,2,5-6");
  state.Activate();  // the next use starts at all pages again
  opts = state.Fill(1, kToPrinter);
  EXPECT_EQ(opts.page_set, 0);
  EXPECT_EQ(opts.defined_pages, "");
  // After Activate, the box shows kNotApplicable while the record gets an empty list.
  EXPECT_EQ(state.defined_pages, kNotApplicable);
}

TEST(PrintOptionsWindow, LegendGoesIntoTheRecordOnlyWhenUsed) {
  PrintOptionsState state;
  state.Legend = "* = heard only";
  // A legend that has been typed is left out of the record, and use_legend stays false, until
  // UseLegend is set.
  EXPECT_FALSE(state.Fill(1, kToPreview).use_legend);
  EXPECT_EQ(state.Fill(1, kToPreview).legend, "");
  state.UseLegend = true;
  EXPECT_EQ(state.Fill(1, kToPreview).legend, "* = heard only");
  // Checking the box with an empty legend whose dialog was cancelled.
  state.Legend = LegendResult("anything", true, "");
  // With the box checked and the cancelled dialog keeping the empty legend, the record holds
  // use_legend true and an empty legend.
  const PrintOptType opts = state.Fill(1, kToPreview);
  EXPECT_TRUE(opts.use_legend);
  EXPECT_EQ(opts.legend, "");
}

TEST(LegendDialog, ResultIsTrimmedAndCut) {
  // LegendResult takes the typed text, whether the dialog was cancelled, and the legend there was
  // before. It trims spaces and tabs from both ends of the typed text.
  EXPECT_EQ(LegendResult("  \tX = seen\t ", false, ""), "X = seen");
  // Text longer than 48 characters is cut to 48, the room the legend has in the record.
  EXPECT_EQ(LegendResult(std::string(60, 'a'), false, ""), std::string(48, 'a'));
  // Cancel keeps the legend there was, byte for byte, and none stays none.
  EXPECT_EQ(LegendResult("typed, then cancelled", true, " * = heard\t"), " * = heard\t");
  EXPECT_EQ(LegendResult("typed, then cancelled", true, ""), "");
}

}  // namespace
}  // namespace quillo
