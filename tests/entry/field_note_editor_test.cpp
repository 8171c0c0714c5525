/*
 * Tests the field-note editor without a real window. A ScriptedView stands in for the modal window
 * and runs a test's steps against the live FieldNoteEditor when EditFieldNote shows it, while the
 * fixture's scripted UI gives the prepared confirm answers and records every message and question.
 * Each test builds a note file with MakeNotes, sets the steps and answers, calls Edit, then checks
 * the caller's number, the clear and created flags, the texts shown and what a fresh NoteFile
 * reads back. NewNoteHeader is checked on its own, case by case.
 */
#include "entry/field_note_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/ui/report_services.h"
#include "tests/entry/entry_fixture.h"

namespace quillo {
namespace {

using test::EntryFixture;

// The expected lines pin the padding: "Robin" gets 26 blanks before and 27 after to fill 58
// columns, an empty title is 58 blanks, text over 124 characters is cut to 124, and every header
// ends with a one-blank line.
TEST(NoteHeader, TitleAndSubTitleLines) {
  const std::string date = "Mar  5, 2005 Sat.";  // 17 characters
  const std::string comment = std::string(40, 'c');
  struct Case {
    std::string title, subtitle;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Robin",
       "short",
       {std::string(26, ' ') + "Robin" + std::string(27, ' '), std::string(37, ' ') + "short",
        " "}},
      {std::string(58, 't'),
       std::string(42, 's'),
       {std::string(58, 't'), std::string(19, ' ') + std::string(42, 's'), " "}},
      // 43 characters: split at the first colon.
      {"",
       date + " ::: " + std::string(21, 'c'),
       {std::string(58, ' '), CenterIn58(date + " "), std::string(21, 'c'), " "}},
      {"", date + " ::: " + comment, {std::string(58, ' '), CenterIn58(date + " "), comment, " "}},
      // Longer without a colon: one line, cut to what a line holds.
      {"", std::string(130, 'n'), {std::string(58, ' '), std::string(124, 'n'), " "}},
      {std::string(130, 'T'), "", {std::string(124, 'T'), std::string(40, ' '), " "}},
  };
  // The title and subtitle are streamed on failure so the failing case can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(NewNoteHeader(c.title, c.subtitle), c.lines) << c.title << " / " << c.subtitle;
  }
}

// A window that runs the given steps against the editor, as a user would.
class ScriptedView : public FieldNoteView {
 public:
  // Runs inside ShowModal, so the editor is open and its methods act as the window's buttons
  // would.
  std::function<void(FieldNoteEditor&)> steps;
  // Counts ShowModal calls, so a test can prove the window never opened.
  int shown = 0;
  std::vector<std::string> lines_shown;
  void ShowModal(FieldNoteEditor& editor) override {
    ++shown;
    // Taken before the steps run, so it holds the lines the window opened with.
    lines_shown = editor.ShownLines();
    if (steps) steps(editor);
  }
};

class NoteEditor : public EntryFixture {
 protected:
  // number is in and out: 0 asks for a new note and receives the number it was stored under.
  void Edit(int32_t& number, const std::string& title = "T", const std::string& subtitle = "S",
            NoteRecType* listing = nullptr) {
    EditFieldNote(state, ui, view, number, clear, created, title, subtitle, listing);
  }
  // Opens a fresh NoteFile on each call and does not check ReadFieldNote's result.
  NoteRecType Stored(int32_t number, uint16_t& lines) {
    NoteFile file(ui, state.DataDir);
    EXPECT_TRUE(file.OpenNoteFile());
    NoteRecType note;
    file.ReadFieldNote(note, number, lines);
    return note;
  }
  ScriptedView view;
  bool clear = false, created = false;
};

// With notes 1 and 2 on file the new note gets 3; the three lines shown are the header
// NewNoteHeader builds for "T" and "S".
TEST_F(NoteEditor, NewNoteStoredGetsItsNumber) {
  MakeNotes({1, 2});
  view.steps = [](FieldNoteEditor& editor) {
    EXPECT_EQ(editor.Caption(), "Creating a New Field Note");
    EXPECT_TRUE(editor.PointAtCancel());
    editor.Save({"header", "seen well"}, true);
  };
  int32_t number = 0;
  Edit(number);
  EXPECT_EQ(number, 3);
  EXPECT_TRUE(created);
  EXPECT_FALSE(clear);
  EXPECT_EQ(view.lines_shown.size(), 3u);
  uint16_t lines = 0;
  EXPECT_EQ(Stored(3, lines).lines[1], "seen well");
}

// created reports that the editor was opened for a new note, not that one was stored.
TEST_F(NoteEditor, CancelledNewNoteLeavesTheNumber) {
  MakeNotes({});
  view.steps = [](FieldNoteEditor& editor) { editor.Cancel(); };
  int32_t number = 0;
  Edit(number);
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(created);
}

// Esc with typed text asks first (No the default): No keeps the window and
// the note, Yes drops it as Cancel does; without a change it asks nothing.
TEST_F(NoteEditor, EscapeAsksBeforeTypedTextIsLost) {
  MakeNotes({});
  // Answers are used in order: the first question gets No, the second Yes.
  ui.answers = {false, true};
  bool kept = false, dropped = false, unchanged = false;
  view.steps = [&](FieldNoteEditor& editor) {
    kept = !editor.Escape(true);
    dropped = editor.Escape(true);
  };
  int32_t number = 0;
  Edit(number);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(number, 0);
  ASSERT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>(2, "Throw away what you typed in this Field Note?")));
  EXPECT_TRUE(ui.shown[0].no_default);

  // Cleared so the second run is judged only by its own dialogs.
  ui.shown.clear();
  view.steps = [&](FieldNoteEditor& editor) { unchanged = editor.Escape(false); };
  Edit(number);
  EXPECT_TRUE(unchanged);
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// Lines that need more note lines than a note holds, each broken at blanks:
// OK says so and stores nothing, and the window stays for the user to
// shorten them; shortened, they are stored.
TEST_F(NoteEditor, ANoteTooLongToStoreIsRefusedAndKeptForShortening) {
  MakeNotes({});
  std::string paragraph;
  // Each piece is about 20 characters, so the loop stops just past 7300, more than 60 note lines
  // broken at blanks can hold; the 3000-character start fits.
  for (int n = 1; paragraph.size() < 7300; ++n)
    paragraph += "wader" + std::to_string(n) + " probing mud, ";
  bool refused = false, stored = false;
  view.steps = [&](FieldNoteEditor& editor) {
    refused = !editor.Save({"header", paragraph}, true);
    stored = editor.Save({"header", paragraph.substr(0, 3000)}, true);
  };
  int32_t number = 0;
  Edit(number);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(stored);
  const auto messages = ui.Texts("mess");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("This Field Note needs ", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("a note holds 60"), std::string::npos) << messages[0];
  EXPECT_EQ(number, 1);
  uint16_t lines = 0;
  Stored(1, lines);
  // The "header" entry takes one stored line and the memo text the lines NoteLinesOfMemo breaks it
  // into.
  EXPECT_EQ(lines, 1 + NoteLinesOfMemo({paragraph.substr(0, 3000)}).size());
}

TEST_F(NoteEditor, ANoteThatCouldNotBeStoredGivesNoNumber) {
  MakeNotes({1});
  {
    // A key that is not a number: no new number can be found.
    engine::IsamFile f = engine::IsamFile::Nil;
    engine::OpenIsamFile(f, NoteFileName(state.DataDir), false);
    engine::AddKey(f, 1, 1, "  abc");
    // Checked so the test fails here, not later for a different reason, if the key was not added.
    ASSERT_TRUE(engine::IsamOK);
    engine::CloseIsamFile(f);
  }
  view.steps = [](FieldNoteEditor& editor) { editor.Save({"x"}, true); };
  int32_t number = 0;
  Edit(number);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(ui.Texts("mess").back(), "Failed adding Field Note");
}

// A disk that fills up while a long note is saved: one message, nothing
// stored, the text kept in the window; once there is room the same OK stores
// it under the next number, and the note file opens again without a repair.
TEST_F(NoteEditor, OnAFullDiskTheNoteStaysAndIsStoredOnceThereIsRoom) {
  MakeNotes({1});
  std::vector<std::string> memo = {"header"};
  for (int i = 0; i < 20; ++i) memo.push_back("line " + std::to_string(i) + std::string(90, 'w'));
  std::vector<bool> saved;
  view.steps = [&](FieldNoteEditor& editor) {
    engine::SetDiskSpaceForTesting(700);  // a few of the note's sections
    saved.push_back(editor.Save(memo, true));
    // -1 lifts the limit, so the second Save has room.
    engine::SetDiskSpaceForTesting(-1);
    // An ASSERT failing here leaves only the lambda, skipping the retry, and then the check of
    // saved fails as well.
    ASSERT_EQ(ui.shown.size(), 1u) << ui.LastText();
    EXPECT_EQ(ui.shown[0].text.substr(0, ui.shown[0].text.find('\n')),
              "Disk full -- the field note was not stored.");
    EXPECT_NE(ui.shown[0].text.find(state.DataDir.string()), std::string::npos);
    saved.push_back(editor.Save(memo, true));
  };
  int32_t number = 0;
  Edit(number);
  EXPECT_EQ(saved, (std::vector<bool>{false, true}));
  EXPECT_EQ(number, 2);
  EXPECT_EQ(ui.shown.size(), 1u) << ui.LastText();

  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  std::vector<int32_t> numbers;
  ASSERT_TRUE(file.NoteNumbersInUse(numbers));
  // Only 1 and 2 are on file, so the failed attempt left no record of its own.
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
  uint16_t lines = 0;
  NoteRecType note;
  ASSERT_TRUE(file.ReadFieldNote(note, 2, lines));
  // The header is memo[0], so memo and stored line indexes match.
  EXPECT_EQ(note.lines[20], memo[20]);
  EXPECT_EQ(file.NextNoteNumber(), 3);
  ASSERT_TRUE(file.CloseNoteFile());
  // Still one dialog after closing, so opening the file again asked for no repair.
  EXPECT_EQ(ui.shown.size(), 1u) << ui.LastText();
}

TEST_F(NoteEditor, AnUnchangedNoteIsNotWrittenAChangedOneIs) {
  MakeNotes({5});
  view.steps = [](FieldNoteEditor& editor) {
    EXPECT_EQ(editor.Caption(), "Editing a Field Note");
    EXPECT_EQ(editor.NumPanelText(), "5");
    EXPECT_FALSE(editor.PointAtCancel());
    editor.Save({"would change"}, false);
  };
  int32_t number = 5;
  Edit(number);
  uint16_t lines = 0;
  EXPECT_EQ(Stored(5, lines).lines[0], "note 5");
  EXPECT_FALSE(created);

  // Changed and empty: the note is stored with no lines and keeps its number.
  view.steps = [](FieldNoteEditor& editor) { editor.Save({}, true); };
  Edit(number);
  Stored(5, lines);
  EXPECT_EQ(lines, 0);  // emptied and stored as 8 bytes
  EXPECT_EQ(number, 5);
}

// Delete on a note never written returns false, keeping the window open, so Cancel is still needed
// to close it.
TEST_F(NoteEditor, DeleteAFreshNoteOnlyWarns) {
  MakeNotes({});
  bool closes = true;
  view.steps = [&](FieldNoteEditor& editor) {
    closes = editor.Delete();
    editor.Cancel();
  };
  int32_t number = 0;
  Edit(number);
  EXPECT_FALSE(closes);
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"This Field Note not written. (Use Cancel?)"}));
}

// Deleting 2 of {1, 2} makes 2 the next number again.
TEST_F(NoteEditor, DeleteConfirmedClearsTheCallersNumber) {
  MakeNotes({1, 2});
  ui.answers = {true};
  view.steps = [](FieldNoteEditor& editor) { EXPECT_TRUE(editor.Delete()); };
  int32_t number = 2;
  Edit(number);
  EXPECT_TRUE(clear);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "OK to DELETE this Field Note?");
  EXPECT_TRUE(ui.shown[0].no_default);
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  EXPECT_EQ(file.NextNoteNumber(), 2);
}

// Note 7 is not on file, so the window never opens and the question is asked before any editing.
TEST_F(NoteEditor, AMissingNoteOffersToClearTheReference) {
  MakeNotes({1});
  ui.answers = {true};
  int32_t number = 7;
  Edit(number, "Mallard :::: Backyard", "Mar  5, 2005 :::: a pair");
  EXPECT_EQ(view.shown, 0);
  EXPECT_TRUE(clear);
  // Index 1: the missing-note message is the second message shown.
  EXPECT_EQ(ui.Texts("mess")[1], "Field Note missing! Note number 7");
  // Yes rewrites that sighting: the question names it.
  EXPECT_EQ(ui.Texts("confirm")[0],
            "OK to clear this bad note pointer from the record?\n\r\n\rMallard :::: "
            "Backyard\n\rMar  5, 2005 :::: a pair");
  // Without a title (the note scan) it asks as it always did.
  ui.shown.clear();
  ui.answers = {false};
  number = 7;
  Edit(number, "", "");
  // No answered: clear ends false even though the run before set it true.
  EXPECT_FALSE(clear);
  EXPECT_EQ(ui.Texts("confirm")[0], "OK to clear this bad note pointer from the record?");
}

// No MakeNotes, so the note file is absent; Yes creates it and the first note gets 1.
TEST_F(NoteEditor, AMissingFileIsCreatedWhenTheUserAgrees) {
  ui.answers = {true};
  view.steps = [](FieldNoteEditor& editor) { editor.Save({"first ever"}, true); };
  int32_t number = 0;
  Edit(number);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(ui.Texts("confirm")[0], "Field Note file missing -- OK to create new EMPTY file?");
}

// The listing holds the note as read when the editor opened, not the text saved afterwards.
TEST_F(NoteEditor, TheListingGetsACopyOfItsOwn) {
  MakeNotes({3});
  NoteRecType listing;
  view.steps = [](FieldNoteEditor& editor) { editor.Save({"changed"}, true); };
  int32_t number = 3;
  Edit(number, "", "", &listing);
  EXPECT_EQ(listing.number, 3);
  EXPECT_EQ(listing.lines[0], "note 3");
}

TEST_F(NoteEditor, PrintStaysOffUntilTheReportsExist) {
  MakeNotes({3});
  ReportServices reports;
  std::vector<std::string> printed;
  {
    // Scoped so this editor, built before the callbacks are set, is gone before the second one is
    // made.
    FieldNoteEditor editor(state, ui, &reports);
    ASSERT_TRUE(editor.Begin(3, "", ""));
    EXPECT_FALSE(editor.PrintEnabled());
  }
  // Answers true only for kind 17.
  reports.GetPrintOptions = [](AppState&, UiServices&, int kind) { return kind == 17; };
  reports.PrintNote = [&](AppState&, UiServices&, const std::vector<std::string>& lines) {
    printed = lines;
    return true;
  };
  FieldNoteEditor editor(state, ui, &reports);
  ASSERT_TRUE(editor.Begin(3, "", ""));
  EXPECT_TRUE(editor.PrintEnabled());
  // The lines given to Print reach PrintNote unchanged.
  editor.Print({"a", "b"});
  EXPECT_EQ(printed, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quillo
