// The main menu's small rules: World-mode guards, print preferences from the
// print options controls, the start-up checklist item, the county summary's
// state check, the quantity-focus question, the documents the desktop opens,
// and closing after the master checklist was replaced.
#include "mainwin/menu_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/text/bytes.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// Each test gets a fresh temporary folder as the program folder, with its SET subfolder as the
// data folder, and a scripted UI whose forms count as ready.
class MenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = dir.path();
    state.DataDir = dir / "SET";
    // The data folder is made here so that tests can write files such as SSDATA.DAT or Trip.PDF
    // straight into it.
    std::filesystem::create_directories(state.DataDir);
  }
  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
};

// For every World-only command, World mode lets it run, and each of the other two modes refuses it
// with exactly one "mess" text in that command's own wording.
TEST_F(MenuCommands, WorldOnlyCommandsRefuseInTheOtherModes) {
  const std::vector<std::pair<WorldOnlyCommand, std::string>> cases = {
      {WorldOnlyCommand::kRenumberMaster, "Please switch to World mode to renumber."},
      {WorldOnlyCommand::kFindDuplicates, "Please switch to World mode first"},
      {WorldOnlyCommand::kCertifyDataSet, "Run Certify in World mode only - press Switch."},
      {WorldOnlyCommand::kCertifyNationData, "Please switch to World mode to run this."},
      {WorldOnlyCommand::kUpdateMaster, "Please switch to World mode to update."},
  };
  for (const auto& [command, refusal] : cases) {
    state.ListMode = kWorldMode;
    EXPECT_TRUE(RequireWorldMode(state, ui, command));
    for (ListModeType mode : {kNorthAmericaMode, kChecklistMode}) {
      // Clearing the shown texts first means the check below sees only this call's refusal.
      ui.shown.clear();
      state.ListMode = mode;
      EXPECT_FALSE(RequireWorldMode(state, ui, command));
      EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{refusal});
    }
  }
}

// Columns go to byte 1 and the point size to the 16-bit value at offset 62. A whole number in
// range is kept, spaces around it included (" 8 " gives 8 and the control still shows " 8 "). In
// every failing row both inputs are bad ("x"/"abc", "300"/"25", "0"/"-2", "2x"/"9.5"), and both
// come back as 3 and 10, with the controls rewritten to show them.
TEST_F(MenuCommands, PrintPreferenceNumbersFallBack) {
  struct Case {
    std::string columns, size;
    int want_columns, want_size;
    std::string shown_columns, shown_size;
  };
  // Each row holds the control texts, the numbers expected in the buffer, and the texts the
  // controls should show afterwards.
  const std::vector<Case> cases = {
      {"4", "12", 4, 12, "4", "12"},   {" 8 ", "24", 8, 24, " 8 ", "24"},
      {"x", "abc", 3, 10, "3", "10"},  {"", "", 3, 10, "3", "10"},
      {"300", "25", 3, 10, "3", "10"}, {"0", "-2", 3, 10, "3", "10"},
      {"2x", "9.5", 3, 10, "3", "10"},
  };
  for (const Case& c : cases) {
    PrintPrefControls controls;
    controls.columns = c.columns;
    controls.size = c.size;
    std::array<uint8_t, kPrintOptSize> opts{};
    PrintPrefsFromControls(controls, opts);
    EXPECT_EQ(opts[1], c.want_columns) << c.columns;
    EXPECT_EQ(GetI16(opts.data() + 62), c.want_size) << c.size;
    EXPECT_EQ(controls.columns, c.shown_columns);
    EXPECT_EQ(controls.size, c.shown_size);
  }
}

TEST_F(MenuCommands, PrintPreferencesWriteTheirTenFieldsOnly) {
  std::array<uint8_t, kPrintOptSize> opts;
  // Filling with 0xEE shows which bytes the call leaves alone: byte 0, the copies value at 7, and
  // byte 64.
  opts.fill(0xEE);
  PrintPrefControls controls;
  controls.latin = true;
  controls.italics = false;
  controls.landscape = true;
  controls.font_panel = "   A font name longer than twenty-four  ";
  PrintPrefsFromControls(controls, opts);
  EXPECT_EQ(opts[0], 0xEE);  // destination kept
  // Bytes 2-6, 9 and 10 are seven of the ten fields. Together with byte 1, the size at 62 and the
  // font at 37 they make the ten, so copies is not among them.
  EXPECT_EQ((std::vector<int>{opts[2], opts[3], opts[4], opts[5], opts[6], opts[9], opts[10]}),
            (std::vector<int>{1, 0, 1, 1, 0, 1, 0}));
  EXPECT_EQ(GetI16(opts.data() + 7), static_cast<int16_t>(0xEEEE));  // copies kept
  // The leading spaces are dropped and the name is cut to the 24 characters the short string at
  // offset 37 holds.
  EXPECT_EQ(GetShortString(opts.data() + 37, 24), "A font name longer than ");
  EXPECT_EQ(opts[64], 0xEE);

  // The defaults give the Liberation Serif font, 3 columns and one copy.
  PrintPrefControls defaults = DefaultPrintPrefControls();
  PrintPrefsFromControls(defaults, opts);
  EXPECT_EQ(GetShortString(opts.data() + 37, 24), "Liberation Serif");
  EXPECT_EQ(opts[1], 3);
  EXPECT_EQ((std::vector<int>{opts[2], opts[3], opts[4], opts[5], opts[6], opts[9], opts[10]}),
            (std::vector<int>{0, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(defaults.copies, "1");
}

TEST_F(MenuCommands, StartChecklistBranches) {
  int saves = 0;
  // Counting calls to the save callback shows which branches store the settings.
  auto save = [&] { ++saves; };
  StartChecklistItem item;
  // No checklist invoked: told so, settings saved, the item stays off.
  ToggleStartChecklist(state, ui, item, save);
  EXPECT_EQ(
      ui.Texts("info"),
      (std::vector<std::string>{"Please invoke a checklist first to set a startup checklist."}));
  EXPECT_FALSE(item.checked);
  EXPECT_EQ(saves, 1);

  // The Z-LIST invoked: refused, nothing saved.
  state.Places[2251].place_number = 2251;
  state.Places[2251].name = "Z-LIST";
  state.CLPlace = 2251;
  ToggleStartChecklist(state, ui, item, save);
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"Can't use Z-LIST as a startup Checklist."}));
  EXPECT_FALSE(item.checked);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(state.Options.StartCLNum, 0);

  // A checklist invoked: on, named, North America start disabled.
  state.Places[1351].place_number = 1351;
  state.Places[1351].name = "New York";
  state.CLPlace = 1351;
  ToggleStartChecklist(state, ui, item, save);
  EXPECT_TRUE(item.checked);
  EXPECT_EQ(item.caption, "Start with New York Checklist Invoked");
  EXPECT_FALSE(item.na_start_enabled);
  EXPECT_EQ(state.Options.StartCLNum, 1351);
  EXPECT_EQ(saves, 2);

  // Off again.
  ToggleStartChecklist(state, ui, item, save);
  EXPECT_FALSE(item.checked);
  EXPECT_EQ(item.caption, "Start with Current Checklist Invoked");
  EXPECT_TRUE(item.na_start_enabled);
  EXPECT_EQ(state.Options.StartCLNum, 0);
  EXPECT_EQ(ui.Texts("mess").back(), "Startup in Checklist Mode Disabled.");
  EXPECT_EQ(saves, 3);
}

// Place 0 gets the no-place refusal. Places 1351 and 1800 are accepted, while their outer
// neighbours 1350 and 1801, and 901, are refused as not a state.
TEST_F(MenuCommands, CountySummaryWantsAState) {
  struct Case {
    int place;
    const char* refusal;
  };
  for (Case c : {Case{0, "No Place Selected - canceling operation."},
                 Case{901, "Valid STATE not selected - canceling operation."},
                 Case{1350, "Valid STATE not selected - canceling operation."},
                 Case{1801, "Valid STATE not selected - canceling operation."}, Case{1351, nullptr},
                 Case{1800, nullptr}}) {
    ui.shown.clear();
    EXPECT_EQ(CountySummaryStateChosen(ui, c.place), c.refusal == nullptr) << c.place;
    if (c.refusal) {
      EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{c.refusal});
    }
  }
}

TEST_F(MenuCommands, QuantityFocusAsksAndAlwaysSaysItSticks) {
  bool checked = false;
  // The answers are used in order: declined (stays off), accepted (turns on), accepted (turns
  // off).
  ui.answers = {false, true, true};
  ToggleQuantityFocus(state, ui, checked);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(state.Options.QTYFocus);
  ToggleQuantityFocus(state, ui, checked);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(state.Options.QTYFocus);
  ToggleQuantityFocus(state, ui, checked);
  EXPECT_FALSE(state.Options.QTYFocus);
  const auto confirms = ui.Texts("confirm");
  EXPECT_EQ(
      confirms[0],
      "START setting focus on QTY when Comments \"fixed\"\n\rand repeating PART of a comment?");
  // The question begins with START while the option is off and with STOP while it is on.
  EXPECT_EQ(confirms[2].substr(0, 4), "STOP");
  // The "sticks" message appears on all three calls, the declined one included.
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>(3, "This setting sticks for future sessions."));
}

TEST_F(MenuCommands, EndemicsMarksAndAbout) {
  EXPECT_EQ(EndemicsCharFor(0), '.');
  EXPECT_EQ(EndemicsCharFor(1), '!');
  EXPECT_EQ(EndemicsCharFor(2), ' ');
  // Mark 3 is byte 149, outside ASCII, so it is compared as unsigned.
  EXPECT_EQ(static_cast<unsigned char>(EndemicsCharFor(3)), 149);
  const std::string about = AboutText(state);
  // The About text opens with 18 underscores and two "\n\r" pairs, and it names the data folder
  // after three more.
  EXPECT_EQ(about.substr(0, 22), std::string(18, '_') + "\n\r\n\r");
  EXPECT_NE(about.find("Quillo Version 6.00M"), std::string::npos);
  EXPECT_NE(about.find("\n\r\n\r\n\rRunning in " + state.DataDir.string()), std::string::npos);
}

TEST_F(MenuCommands, ReplacedMasterClosesWithoutSavingTheOldList) {
  // These one-byte files exist only so that their removal can be observed.
  std::ofstream(state.DataDir / "SSDATA.DAT") << "x";
  std::ofstream(state.DataDir / "SSDATA.IX") << "x";
  state.MasterChanged = state.MasterDirty = true;
  state.Options.ProperExit = false;
  int closes = 0;
  // The close callback checks that MasterChanged was already cleared, so the close does not save
  // the old master checklist; MASTER.QLO stays absent.
  state.CloseProgram = [&] {
    ++closes;
    // What a close would save: the master checklist only when changed.
    EXPECT_FALSE(state.MasterChanged);
  };
  // The sighting file is only named here, at the data folder's SIGHTING path; it is never opened.
  SightingFile sightings(ui, (state.DataDir / "SIGHTING").string());
  CloseAfterMasterReplaced(state, ui, sightings, {});
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(state.CloseWithoutQuestions);
  EXPECT_TRUE(state.Options.ProperExit);
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / "SSDATA.DAT"));
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / "SSDATA.IX"));
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / "MASTER.QLO"));
}

// A folder is returned only when it holds a file of the item's kind. The extensions match whatever
// their case (PDF, Htm), and a file with no extension, such as ReadMe, counts as a program
// document.
TEST_F(MenuCommands, DocumentItemsOpenOnlyFoldersThatHoldTheirKind) {
  const auto folder_of = [&](DocumentsItem item) { return DocumentsFolder(state, item); };
  // The program folder's settings and record files are not documents.
  std::ofstream(state.ProgDir / "QUILLO.INI") << "x";
  std::ofstream(state.DataDir / "MASTER.QLO") << "x";
  for (DocumentsItem item : {DocumentsItem::kProgramDocuments, DocumentsItem::kUserPdf,
                             DocumentsItem::kUserRtf, DocumentsItem::kUserHtml})
    EXPECT_TRUE(folder_of(item).empty());

  struct Case {
    std::filesystem::path file;
    DocumentsItem item;
    std::filesystem::path folder;
  };
  const std::vector<Case> cases = {
      {state.ProgDir / "ReadMe", DocumentsItem::kProgramDocuments, state.ProgDir},
      {state.DataDir / "Trip.PDF", DocumentsItem::kUserPdf, state.DataDir},
      {state.DataDir / "notes.rtf", DocumentsItem::kUserRtf, state.DataDir},
      {state.DataDir / "birds.Htm", DocumentsItem::kUserHtml, state.DataDir},
  };
  // The files build up one after another, so each row is checked with the files of the earlier
  // rows still present.
  for (const Case& c : cases) {
    std::ofstream(c.file) << "x";
    EXPECT_EQ(folder_of(c.item), c.folder) << c.file;
  }
  // A data set's PDF is not the program folder's, nor an RTF a PDF.
  std::filesystem::remove(state.ProgDir / "ReadMe");
  std::filesystem::remove(state.DataDir / "notes.rtf");
  EXPECT_TRUE(folder_of(DocumentsItem::kProgramDocuments).empty());
  EXPECT_TRUE(folder_of(DocumentsItem::kUserRtf).empty());
}

TEST_F(MenuCommands, HelpDocumentIsFoundWhateverItsCase) {
  EXPECT_TRUE(HelpDocument(state).empty());
  // An HLP file alone gives no help document; the lowercase PDF name is found.
  std::ofstream(state.ProgDir / "QUILLO6.HLP") << "x";  // a format the desktop cannot show
  EXPECT_TRUE(HelpDocument(state).empty());
  std::ofstream(state.ProgDir / "quillo6.pdf") << "x";
  EXPECT_EQ(HelpDocument(state), state.ProgDir / "quillo6.pdf");
}

}  // namespace
}  // namespace quillo
