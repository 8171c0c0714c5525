/*
 * Tests the Places editor window, which shows the six place levels as pages of a grid. The tests
 * cover the page layout, choosing a place for the caller, adding, renaming and deleting places,
 * showing a chain, field notes, the filter, type-ahead search, linking a place to a parent, and
 * saving. PlacesFixture builds the table and the editor. It scripts the typed names, yes/no
 * answers and nation picks, and records the messages, shown chains and note titles. Place numbers
 * are drawn from the slot range of each level's page, so the first city added gets number 451.
 */
#include "entry/places_editor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "core/files/places_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "entry/name_entry.h"
#include "tests/entry/places_fixture.h"
#include "tests/entry/trip_fixture.h"

namespace quillo {
namespace {

using test::PlacesFixture;

// ---- Grid and pages ----

TEST(PlacesGrid, CellsRunDownTheColumnsThirtyToAColumn) {
  struct Case {
    int k, column, row;
  };
  // Position k counts from 1 down each column of 30. The cell offset is column*30+row, so k=31 is
  // column 1 row 0, and k=450 is 14*30+29 = 449.
  for (const Case& c : {Case{1, 0, 0}, Case{30, 0, 29}, Case{31, 1, 0}, Case{60, 1, 29},
                        Case{61, 2, 0}, Case{450, 14, 29}}) {
    EXPECT_EQ(PlacesEditor::ColumnOfPosition(c.k), c.column) << c.k;
    EXPECT_EQ(PlacesEditor::RowOfPosition(c.k), c.row) << c.k;
    EXPECT_EQ(PlacesEditor::CellOffset(c.column, c.row), c.k - 1) << c.k;
  }
}

TEST(PlacesGrid, EachPageShowsItsLevelsFilledRunOnly) {
  PlacesFixture f;
  f.Put(1, "Pond", 0, 12);
  f.Put(1, "Marsh");
  for (int i = 0; i < 3; ++i) f.Put(6, "Area " + std::to_string(i));
  PlacesEditor& e = f.Editor();
  // Pages hold 450 cells starting at slot 1+450*tab, except the continents page, which holds 100
  // cells from slot 2251. FilledCount counts the filled slots at the start of the page.
  struct Page {
    int tab, first, size, filled;
  };
  for (const Page& p : {Page{0, 1, 450, 2}, Page{1, 451, 450, 0}, Page{2, 901, 450, 0},
                        Page{3, 1351, 450, 0}, Page{4, 1801, 450, 0}, Page{5, 2251, 100, 3}}) {
    // ChangeTab stores the tab in the options, which is where the window reopens.
    ASSERT_TRUE(e.ChangeTab(p.tab));
    EXPECT_EQ(e.PageStart(), p.first);
    EXPECT_EQ(e.PageSize(), p.size);
    EXPECT_EQ(e.FilledCount(), p.filled);
    EXPECT_EQ(f.state.Options.PlaceSelectPage, p.tab);  // the window reopens here
  }
  // Continents: three places, nothing past them and nothing past 100 cells.
  EXPECT_EQ(e.SlotAt(0, 2), 2253);
  EXPECT_EQ(e.SlotAt(0, 3), 0);
  // The offset 3*30+10 = 100 lies past the continents page's offsets 0 to 99, so the cell reads as
  // empty.
  EXPECT_FALSE(e.Cell(3, 10).filled);  // cell 100 lies beyond the page
  e.ChangeTab(0);
  // Marsh sorts before Pond, and the first two characters of a cell hold the "!" note mark or
  // blanks.
  EXPECT_EQ(e.Cell(0, 0).text, "  Marsh");
  EXPECT_EQ(e.Cell(0, 1).text, "! Pond");  // the place has a field note
  EXPECT_EQ(e.Cell(0, 2).text, "");
  EXPECT_EQ(e.SlotAt(0, 2), 0);
}

TEST(PlacesGrid, PagingWrapsAroundAndOpeningReturnsToTheLastPage) {
  PlacesFixture f;
  PlacesEditor& e = f.Editor();
  EXPECT_EQ(e.Level(), 1);
  // Paging wraps in both directions, from Sites back to Continents and from Continents on to
  // Sites.
  e.PreviousPage();
  EXPECT_EQ(e.Level(), 6);
  e.NextPage();
  EXPECT_EQ(e.Level(), 1);
  e.NextPage();
  e.NextPage();
  e.Close();
  f.state.CurPlace = 99;
  // Opening returns to the last page shown, level 3 after two NextPage calls, and clears CurPlace.
  e.Open();
  EXPECT_EQ(e.Level(), 3);
  EXPECT_EQ(f.state.CurPlace, 0);
}

TEST(PlacesGrid, CaptionNamesTheLevelTheChainAndTheNumber) {
  PlacesFixture f;
  int continent = f.Put(6, "North America");
  int nation = f.Put(5, "Mexico", continent);
  int site = f.Put(1, "Lagoon", nation);
  PlacesEditor& e = f.Editor();
  f.Select(site);
  // The chain runs from the site up to the continent, with "[]" for each empty level, and ends
  // with the place number.
  EXPECT_EQ(e.Caption(),
            "Places ::: Sites ::: Lagoon - [] - [] - [] - Mexico - North America ::: " +
                std::to_string(site));
  // With an empty cell selected, the caption names only the page.
  e.SelectCell(5, 5);
  EXPECT_EQ(e.Caption(), "Places ::: Sites");
}

// ---- Choosing ----

TEST(PlacesChoose, ASightingsPlaceMustBeBelowTheNationsThatTakeStates) {
  struct Case {
    std::string name;
    int level;
    bool refused_for_sighting;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"Canada", 5, true, "Please assign to a STATE or Place linked to a STATE"},
      {"United States", 5, true, "Please assign to a STATE or Place linked to a STATE"},
      {"Africa", 6, true, "Can't assign sightings to a Continent."},
      {"[ABA Area]", 6, true, "Can't assign sightings to a Continent."},
      {"Z-LIST", 6, true, "Can't assign to Z-LIST special Place"},
      {"Massachusetts", 4, false, ""},
      {"Mexico", 5, false, ""},
  };
  for (const Case& c : cases) {
    for (int mode = 0; mode < 3; ++mode) {
      PlacesFixture f;
      int number = f.Put(c.level, c.name);
      // Mode 0 is plain choosing. Modes 1 (EntryBusy) and 2 (PlacesFromEditor) choose for
      // sightings, where Canada, the United States, continents, bracketed places and Z-LIST are
      // refused. Messages are matched by prefix.
      f.state.EntryBusy = mode == 1;
      f.state.PlacesFromEditor = mode == 2;
      f.Select(number);
      PlacesOutcome outcome = f.Editor().Choose();
      // For example, Canada in mode 1 stays open with CurPlace 0, while Massachusetts closes with
      // CurPlace set in every mode.
      bool refused = mode != 0 && c.refused_for_sighting;
      EXPECT_EQ(outcome, refused ? PlacesOutcome::kStay : PlacesOutcome::kCloseOk)
          << c.name << " mode " << mode;
      EXPECT_EQ(f.state.CurPlace, refused ? 0 : number) << c.name << " mode " << mode;
      if (refused) {
        ASSERT_EQ(f.ui.shown.size(), 1u) << c.name;
        EXPECT_EQ(f.ui.shown[0].text.rfind(c.message, 0), 0u) << f.ui.shown[0].text;
      } else {
        EXPECT_TRUE(f.ui.shown.empty()) << c.name;
      }
    }
  }
}

// A place refused as it is chosen (the caller's check, or a continent for a
// sighting): the typed name goes with the refusal, so the next name typed is
// searched for alone.
TEST(PlacesChoose, ARefusedChoiceClearsTheTypedName) {
  struct Case {
    bool callers_check;
    int level;
    const char* refused;
    const char* typed_first;
    const char* wanted;
    const char* typed_next;
  };
  for (const Case& c : {Case{true, 4, "New Hampshire", "New H", "Massachusetts", "Massa"},
                        Case{false, 6, "North America", "North", "Oceania", "Oce"}}) {
    SCOPED_TRACE(c.refused);
    PlacesFixture f;
    const int refused = f.Put(c.level, c.refused);
    const int wanted = f.Put(c.level, c.wanted);
    // In the first case the fixture's accept hook refuses New Hampshire. In the second, EntryBusy
    // makes the continent a refused target for a sighting.
    if (c.callers_check) f.accept = [refused](int place) { return place != refused; };
    f.state.EntryBusy = !c.callers_check;
    PlacesEditor& e = f.Editor();
    ASSERT_TRUE(e.ChangeTab(c.level - 1));
    for (const char* ch = c.typed_first; *ch; ++ch)
      e.TypeCharacter(static_cast<unsigned char>(*ch));
    ASSERT_EQ(e.SelectedSlot(), FindPlace(f.state.Places, refused));
    EXPECT_EQ(e.Choose(), PlacesOutcome::kStay);
    EXPECT_EQ(e.SearchText(), "");
    // Had "New H" been kept, the search would be for "New HMassa", which matches nothing; the new
    // text alone lands on the wanted place.
    for (const char* ch = c.typed_next; *ch; ++ch) e.TypeCharacter(static_cast<unsigned char>(*ch));
    EXPECT_FALSE(e.SearchUnmatched()) << e.NoMatchText();
    EXPECT_EQ(e.SelectedSlot(), FindPlace(f.state.Places, wanted));
  }
}

TEST(PlacesChoose, AnEmptyCellChoosesNothingAndCancelAndEscapeClear) {
  PlacesFixture f;
  f.Put(1, "Pond");
  PlacesEditor& e = f.Editor();
  // Offset 3*30+3 = 93 is empty, so Choose has nothing to take.
  e.SelectCell(3, 3);
  EXPECT_EQ(e.Choose(), PlacesOutcome::kStay);
  EXPECT_EQ(f.ui.LastText(),
            "No place is highlighted.\n\rChoose a place: click it, or type the start of its name.");
  EXPECT_EQ(e.ChangeTab(1), true);  // Cities: none yet
  EXPECT_EQ(e.Choose(), PlacesOutcome::kStay);
  EXPECT_EQ(f.ui.LastText(),
            "The Cities page has no places yet.\n\rChoose a place on another page, or add one "
            "with Add.");
  EXPECT_EQ(f.state.CurPlace, 0);
  f.state.CurPlace = 5;
  // Cancel closes the window and resets CurPlace to 0, whatever it held.
  EXPECT_EQ(e.Cancel(), PlacesOutcome::kCloseCancel);
  EXPECT_EQ(f.state.CurPlace, 0);
}

// ---- Add ----

TEST(PlacesAdd, TheLowestFreeNumberIsReusedAfterADelete) {
  PlacesFixture f;
  // Ten sites get numbers 1 to 10. Deleting number 5 frees it, so the next Add takes 5 rather than
  // 11.
  for (int i = 1; i <= 10; ++i) f.Put(1, "Site " + std::string(1, static_cast<char>('A' + i)));
  ASSERT_EQ(f.Place(5).place_number, 5);
  f.Select(5);
  f.ui.answers = {true};
  f.Editor().Delete();
  EXPECT_EQ(FindPlace(f.state.Places, 5), 0);
  EXPECT_EQ(f.Editor().FilledCount(), 9);
  f.names = {"New Site"};
  f.Editor().Add();
  EXPECT_EQ(f.Place(5).name, "New Site");
  EXPECT_EQ(f.Editor().FilledCount(), 10);
  // Add saves at once: PlacesChanged stays false and the file already matches the table.
  EXPECT_FALSE(f.state.PlacesChanged);
  EXPECT_TRUE(f.FileHoldsTable());
}

TEST(PlacesAdd, LevelsSortWithoutRegardToCaseAndTheNewCellIsSelected) {
  PlacesFixture f;
  PlacesEditor& e = f.Editor();
  f.names = {"zebra pond", "Alder swamp"};
  e.Add();
  e.Add();
  // zebra pond gets number 1 and Alder swamp number 2, but the sort ignores case and puts Alder in
  // slot 1, where the selection follows it. Both name prompts start empty.
  EXPECT_EQ(f.state.Places[1].name, "Alder swamp");
  EXPECT_EQ(f.state.Places[1].place_number, 2);
  EXPECT_EQ(f.state.Places[2].name, "zebra pond");
  EXPECT_EQ(f.state.Places[2].place_number, 1);
  EXPECT_EQ(e.SelectedSlot(), 1);
  EXPECT_EQ(f.asked_names, (std::vector<std::string>{"", ""}));
}

TEST(PlacesAdd, TheSixtiethPlaceIsSelectedInTheSecondColumnsLastRow) {
  PlacesFixture f;
  // 59 cities plus Zuni, which sorts last, make 60 places; offset 59 is column 1 row 29.
  for (int i = 0; i < 59; ++i) f.Put(2, "City " + std::to_string(100 + i));
  f.Editor().ChangeTab(1);
  f.names = {"Zuni"};
  f.Editor().Add();
  EXPECT_EQ(f.Editor().SelectedColumn(), 1);
  EXPECT_EQ(f.Editor().SelectedRow(), 29);
  EXPECT_EQ(f.state.Places[f.Editor().SelectedSlot()].name, "Zuni");
}

TEST(PlacesAdd, AFullPageRefusesTheNextPlace) {
  for (int level : {1, 6}) {
    PlacesFixture f;
    // Once a page holds its 100 or 450 places, Add refuses before asking for a name.
    const int size = level == 6 ? 100 : 450;
    for (int i = 0; i < size; ++i) f.Put(level, "P" + std::to_string(1000 + i));
    f.Editor().ChangeTab(level - 1);
    f.names = {"One more"};
    f.Editor().Add();
    EXPECT_EQ(f.ui.LastText(), "This table full - can't add.");
    EXPECT_TRUE(f.asked_names.empty());
  }
}

TEST(PlacesAdd, NamesTheTableHoldsAreRefused) {
  struct Case {
    int level;
    std::string name;
    std::string message;  // empty: added
  };
  // A name counts as held only if it matches exactly. On the States page, a system-defined state
  // already there is refused while a state not yet there is taken. An empty name adds nothing and
  // shows no message.
  const std::vector<Case> cases = {
      {1, "Pond", "There is already a Place by that name in this table"},
      {1, "pond", ""},  // exact comparison
      {4, "Massachusetts", "This system-defined state is already in the table"},
      {4, "Nunavut", ""},  // not yet on the page
      {4, "Berkshire Hills", ""},
      {1, "", "-"},  // nothing typed: nothing happens, no message
  };
  for (const Case& c : cases) {
    PlacesFixture f;
    f.Put(1, "Pond");
    f.Put(4, "Massachusetts");
    f.Editor().ChangeTab(c.level - 1);
    f.names = {c.name};
    f.Editor().Add();
    // Each page starts with one place, Pond on Sites or Massachusetts on States, so an accepted
    // name makes 2.
    if (c.message.empty()) {
      EXPECT_TRUE(f.ui.shown.empty()) << c.name;
      EXPECT_EQ(f.Editor().FilledCount(), 2) << c.name;
    } else if (c.message == "-") {
      EXPECT_TRUE(f.ui.shown.empty());
      EXPECT_EQ(f.Editor().FilledCount(), 1);
    } else {
      EXPECT_EQ(f.ui.LastText(), c.message) << c.name;
      EXPECT_EQ(f.Editor().FilledCount(), 1) << c.name;
    }
  }
  // A second Nunavut is refused once one is on the States page.
  PlacesFixture twice;
  twice.Put(4, "Nunavut");
  twice.Editor().ChangeTab(3);
  twice.names = {"Nunavut"};
  twice.Editor().Add();
  EXPECT_EQ(twice.ui.LastText(), "This system-defined state is already in the table");
}

TEST(PlacesAdd, ANewNationHangsUnderItsContinentOnItsOwn) {
  PlacesFixture f;
  int africa = f.Put(6, "Africa");
  f.Put(6, "Eurasia");
  f.Editor().ChangeTab(4);
  // The picker answers EG, then EG again, then nothing, which cancels. The new nation is named
  // from its code and hangs under Africa, the continent holding EG.
  f.picker.answers = {"EG", "EG", ""};
  f.Editor().Add();
  EXPECT_EQ(f.picker.asked_continents[0], "Eurasia");
  int slot = f.Editor().SelectedSlot();
  EXPECT_EQ(f.state.Places[slot].name, "Nation EG");
  EXPECT_EQ(f.state.Places[slot].parent, africa);
  EXPECT_EQ(f.ui.Texts("mess"), (std::vector<std::string>{"Auto-linked to Africa"}));
  f.Editor().Add();  // the same nation again
  EXPECT_EQ(f.ui.LastText(), "Nation EG is already in the table");
  f.Editor().Add();  // cancelled
  EXPECT_EQ(f.Editor().FilledCount(), 1);
}

// ---- Rename ----

// A name of blanks only is no name: refused at every level where names are
// typed, on adding and on renaming, with the table and its file unchanged.
TEST(PlacesAdd, ANameOfBlanksOnlyIsRefusedAtEveryLevel) {
  for (int level : {1, 2, 3, 4}) {
    SCOPED_TRACE(level);
    PlacesFixture f;
    const int number = f.Put(level, "Kept");
    f.Select(number);
    for (const char* blanks : {"    ", " "}) {
      f.names = {blanks};
      f.Editor().Add();
      // Both " " and "    " are refused with the same message, and the page still holds only the
      // kept place.
      EXPECT_EQ(f.ui.LastText(), BlankPlaceNameMessage());
      EXPECT_EQ(f.Editor().FilledCount(), 1);
    }
    f.names = {"   "};
    f.Editor().Edit();
    EXPECT_EQ(f.ui.LastText(), BlankPlaceNameMessage());
    EXPECT_EQ(f.Place(number).name, "Kept");
    // Two refused adds and one refused rename make 3 messages, and nothing was saved, so
    // PlacesChanged stays false.
    EXPECT_EQ(f.ui.Texts("mess").size(), 3u);
    EXPECT_FALSE(f.state.PlacesChanged);
  }
}

// A name whose first or last letter the window did not take (an emoji
// pasted after it) is kept without the blank it leaves, as a comment is,
// on adding and on renaming, at every level where names are typed.
TEST(PlacesAdd, ANameIsKeptWithoutBlanksAtItsEnds) {
  for (int level : {1, 2, 3, 4}) {
    SCOPED_TRACE(level);
    PlacesFixture f;
    f.Editor().ChangeTab(level - 1);
    f.names = {"Home Feeder ", " Salt Marsh"};
    f.Editor().Add();
    f.Editor().Add();
    // Both names are trimmed and sorted into the page's first two slots.
    const int first = f.Editor().PageStart();
    EXPECT_EQ(f.state.Places[first].name, "Home Feeder");
    EXPECT_EQ(f.state.Places[first + 1].name, "Salt Marsh");
    f.names = {"Lake Shore Road  "};
    f.Editor().Edit();
    EXPECT_EQ(f.state.Places[f.Editor().SelectedSlot()].name, "Lake Shore Road");
    EXPECT_TRUE(f.ui.shown.empty()) << f.ui.LastText();
  }
}

TEST(PlacesEdit, ARenameKeepsNumberLinksAndNoteAndMayRepeatAName) {
  PlacesFixture f;
  int county = f.Put(3, "Essex");
  int town = f.Put(2, "Beverly", county, 9);
  f.Put(2, "Salem", county);
  f.Select(town);
  // The rename prompt opens with the old name, and Salem is taken although another city already
  // bears it.
  f.names = {"Salem"};
  f.Editor().Edit();
  EXPECT_EQ(f.asked_names.back(), "Beverly");
  const PlaceRecType& renamed = f.state.Places[f.Editor().SelectedSlot()];
  EXPECT_EQ(renamed.place_number, town);
  EXPECT_EQ(renamed.name, "Salem");
  EXPECT_EQ(renamed.parent, county);
  EXPECT_EQ(renamed.note_number, 9);
  // An empty entry leaves the name as it was.
  f.names = {""};
  f.Editor().Edit();  // nothing entered: unchanged
  EXPECT_EQ(f.Place(town).name, "Salem");
}

TEST(PlacesEdit, TheTripsAtARenamedPlaceFollowItAndStayUsable) {
  PlacesFixture f;
  const int lake = f.Put(1, "Lake", 0);
  const int pond = f.Put(1, "Pond", 0);
  std::string error;
  // The first trip carries the lake's number under the name "lake ", which still becomes Great
  // Lake; the Pond and [None] trips keep their names. TRIPS.BKP is left beside the log.
  ASSERT_TRUE(WriteTripFile(
      f.state.DataDir,
      {test::MakeTrip(static_cast<int16_t>(lake), "lake ", 2001, 5, 1, 2001, 5, 2, "", "a"),
       test::MakeTrip(static_cast<int16_t>(pond), "Pond", 2002, 5, 1, 2002, 5, 2, "", "b"),
       test::MakeTrip(0, "[None]", 2003, 5, 1, 2003, 5, 2, "", "c")},
      &error))
      << error;
  f.Select(lake);
  f.names = {"Great Lake"};
  f.Editor().Edit();
  EXPECT_EQ(f.Place(lake).name, "Great Lake");
  const std::vector<TripRecType> trips = ReadTripFile(f.state.DataDir).trips;
  ASSERT_EQ(trips.size(), 3u);
  EXPECT_EQ(trips[0].place_name, "Great Lake");
  EXPECT_EQ(trips[1].place_name, "Pond");
  EXPECT_EQ(trips[2].place_name, "[None]");
  EXPECT_TRUE(std::filesystem::exists(f.dir / "TRIPS.BKP"));

  // The log lists the trip at its place and hands it to criteria.
  f.ui.shown.clear();
  // After the rewrite, the Trip Log opens without reporting a missing place, and its row can be
  // selected.
  TripLog log(f.state, f.ui, TripLogHooks{}, FixedEntry{}, false);
  log.Open();
  EXPECT_FALSE(log.PlaceMissing(1));
  EXPECT_TRUE(f.ui.shown.empty());
  log.SelectRow(1);
  EXPECT_TRUE(log.Select());
}

TEST(PlacesEdit, ARenameTheTripLogCannotFollowIsRefused) {
  PlacesFixture f;
  const int lake = f.Put(1, "Lake", 0);
  // 214 bytes: one 209-byte record with the lake's number, a 4 at byte 2 and "Lake" in bytes 3 to
  // 6, then 5 stray bytes. The rename is refused, the message names TRIPS.QLO, and the file stays
  // byte for byte.
  std::string trips(209 + 5, '\0');  // a cut record: the log cannot be rewritten
  trips[0] = static_cast<char>(lake);
  trips[2] = 4;
  trips.replace(3, 4, "Lake");
  ASSERT_TRUE(ReplaceFileSafely(f.dir / file_names::kTrips, trips));
  f.Select(lake);
  f.names = {"Great Lake"};
  f.Editor().Edit();
  EXPECT_EQ(f.Place(lake).name, "Lake");
  EXPECT_NE(f.ui.LastText().find((f.dir / "TRIPS.QLO").string()), std::string::npos)
      << f.ui.LastText();
  std::string after;
  ASSERT_TRUE(ReadWholeFile(f.dir / file_names::kTrips, after));
  EXPECT_EQ(after, trips);
}

TEST(PlacesEdit, SystemPlacesCannotBeRenamed) {
  struct Case {
    int level;
    std::string name, message;
  };
  // Continents, nations and system-defined states refuse a rename before any name is asked.
  for (const Case& c :
       {Case{6, "Africa", "Can't edit Continent Places"}, Case{5, "Mexico", "Can't edit Nations"},
        Case{4, "Arizona", "Can't edit system defined State"}}) {
    PlacesFixture f;
    f.Select(f.Put(c.level, c.name));
    f.names = {"Other"};
    f.Editor().Edit();
    EXPECT_EQ(f.ui.LastText(), c.message);
    EXPECT_TRUE(f.asked_names.empty());
  }
}

// ---- Delete ----

TEST(PlacesDelete, SystemPlacesAreRefusedBeforeAnyQuestion) {
  struct Case {
    int level;
    std::string name, message;
  };
  // Each refusal is the only message: no question is asked first.
  for (const Case& c :
       {Case{6, "Eurasia", "Can't delete a system defined continent or state"},
        Case{4, "Arizona", "Can't delete a system defined continent or state"},
        Case{5, "US-Hawaii", "Can't delete a system-defined nation (US, CA, US-HI)"}}) {
    PlacesFixture f;
    f.Select(f.Put(c.level, c.name));
    f.Editor().Delete();
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.LastText(), c.message);
  }
}

TEST(PlacesDelete, ChildrenSightingsAndChecklistsAreAskedOrRefusedInTurn) {
  PlacesFixture f;
  int county = f.Put(3, "Essex");
  int town = f.Put(2, "Salem", county);
  f.Select(county);
  // The first question is about linked children and defaults to No; answered No, nothing is
  // deleted.
  f.ui.answers = {false};  // children: No
  f.Editor().Delete();
  EXPECT_EQ(f.ui.shown.back().text, "Other Places linked to this one - OK to DELETE?");
  EXPECT_TRUE(f.ui.shown.back().no_default);
  EXPECT_NE(FindPlace(f.state.Places, county), 0);

  // Places in sighted are reported by the fixture as used by sightings. After Yes to children, the
  // delete is refused and Salem keeps its link.
  f.sighted = {county};
  f.ui.answers = {true};
  f.Editor().Delete();
  EXPECT_EQ(f.ui.LastText(), "Sightings assigned to this Place - can't delete it.");
  EXPECT_EQ(f.Place(town).parent, county);  // its children keep their link

  f.sighted.clear();
  // When the sighting check cannot tell, the delete is refused as well.
  f.sightings_unknown = true;  // the sighting file cannot be read: refused
  f.ui.answers = {true};
  f.Editor().Delete();
  EXPECT_NE(FindPlace(f.state.Places, county), 0);

  f.sightings_unknown = false;
  // A checklist slot naming the place refuses the delete.
  f.state.CheckSlots[4].place_number = static_cast<int16_t>(county);
  f.ui.answers = {true};
  f.Editor().Delete();
  EXPECT_EQ(f.ui.LastText(), "This Place used as Checklist - can't delete it.");

  f.state.CheckSlots[4].place_number = 0;
  // Yes to children, then Yes to the final question, which also defaults to No. The county goes,
  // Salem loses its parent, and slot 901, the only filled county slot, is emptied.
  f.ui.answers = {true, true};
  f.Editor().Delete();
  EXPECT_EQ(f.ui.shown.back().text, "OK to DELETE Essex?");
  EXPECT_TRUE(f.ui.shown.back().no_default);
  EXPECT_EQ(FindPlace(f.state.Places, county), 0);
  EXPECT_EQ(f.Place(town).parent, 0);
  EXPECT_EQ(f.state.Places[901].place_number, 0);
  EXPECT_EQ(f.state.Places[901].name, "");
}

TEST(PlacesDelete, TheQuestionWarnsOfTripsAndTheFieldNoteThatStillNameThePlace) {
  PlacesFixture f;
  int kept = f.Put(1, "Lake", 0);
  int gone = f.Put(1, "Pond", 0, 31);
  // Two trips name the pond, one the lake.
  std::string trips(3 * 209, '\0');
  // Trip records lie 209 bytes apart with the place number in byte 0; the pond is named at 0 and
  // 418, the lake at 209.
  trips[0] = static_cast<char>(gone);
  trips[209] = static_cast<char>(kept);
  trips[418] = static_cast<char>(gone);
  ASSERT_TRUE(ReplaceFileSafely(f.dir / file_names::kTrips, trips));
  f.Select(gone);
  // The question warns of the trip count, the orphaned note and the reuse of the number; No keeps
  // the place.
  f.ui.answers = {false};
  f.Editor().Delete();
  EXPECT_EQ(f.ui.LastText(),
            "2 trips of the Trip Log name this Place.\n\rIts Field Note will belong to no "
            "Place.\n\rIts number goes to the next Place added here.\n\r\n\rOK to DELETE Pond?");
  EXPECT_NE(FindPlace(f.state.Places, gone), 0);
}

TEST(PlacesDelete, DeletingTheFilterPlaceEndsTheFilter) {
  PlacesFixture f;
  int county = f.Put(3, "Essex");
  f.Select(county);
  // Filter sets PlaceFindNumber to the county. Deleting the county clears both PlaceFindNumber and
  // PlaceFindText.
  f.Editor().Filter();
  EXPECT_EQ(f.state.PlaceFindNumber, county);
  f.ui.answers = {true};
  f.Editor().Delete();
  EXPECT_EQ(f.state.PlaceFindNumber, 0);
  EXPECT_EQ(f.state.PlaceFindText, "");
}

// ---- Show, note, filter ----

TEST(PlacesSee, ShowsTheChainOfTheSelectedPlace) {
  PlacesFixture f;
  int state = f.Put(4, "Arizona");
  int site = f.Put(1, "Cave Creek", state);
  f.Select(site);
  // linkage_shown holds one slot per level: [1] is the site's slot, [4] the state's, and [2] is 0
  // because there is no city. See also makes the place current.
  f.Editor().See();
  ASSERT_EQ(f.linkage_shown.size(), 1u);
  EXPECT_EQ(f.linkage_shown[0][1], FindPlace(f.state.Places, site));
  EXPECT_EQ(f.linkage_shown[0][4], FindPlace(f.state.Places, state));
  EXPECT_EQ(f.linkage_shown[0][2], 0);
  EXPECT_EQ(f.state.CurPlace, site);
}

TEST(PlacesNote, TheNoteNumberComesBackAndADeletedNoteClearsIt) {
  PlacesFixture f;
  int site = f.Put(1, "Bog");
  // Offset 31 is empty, so Note refuses with a message.
  f.Editor().SelectCell(1, 1);
  f.Editor().Note();
  EXPECT_EQ(f.ui.LastText(), " That Place is empty - Field Note");
  f.Select(site);
  // The note is titled with the place's name, and the number it comes back with (77 here) is
  // stored on the place and saved at once.
  f.Editor().Note();
  EXPECT_EQ(f.note_titles, (std::vector<std::string>{"Bog"}));
  EXPECT_EQ(f.Place(site).note_number, 77);
  EXPECT_EQ(f.Editor().Cell(0, 0).text, "! Bog");
  EXPECT_FALSE(f.state.PlacesChanged);
  EXPECT_TRUE(f.FileHoldsTable());
  // delete_note makes the note editor report a deletion, which clears the number and the "!" mark.
  f.delete_note = true;
  f.Editor().Note();
  EXPECT_EQ(f.Place(site).note_number, 0);
  EXPECT_EQ(f.Editor().Cell(0, 0).text, "  Bog");
}

TEST(PlacesFilter, PlacesUnderTheFilterPlaceStandOutOnEveryPage) {
  PlacesFixture f;
  int arizona = f.Put(4, "Arizona");
  int mass = f.Put(4, "Massachusetts");
  int pima = f.Put(3, "Pima", arizona);
  f.Put(1, "Madera Canyon", pima);
  f.Put(1, "Plum Island", mass);
  f.Put(1, "Loose site");
  f.Select(arizona);
  // Filtering on Arizona marks Arizona and every place whose chain reaches it, on every page. Plum
  // Island, under Massachusetts, and the unlinked site are not marked.
  f.Editor().Filter();
  EXPECT_TRUE(f.Editor().FilterOn());
  EXPECT_EQ(f.state.PlaceFindText, "  ! Arizona");
  PlacesEditor& e = f.Editor();
  EXPECT_TRUE(e.Cell(0, 0).in_filter);   // Arizona itself
  EXPECT_FALSE(e.Cell(0, 1).in_filter);  // Massachusetts
  e.ChangeTab(0);
  EXPECT_FALSE(e.Cell(0, 0).in_filter);  // Loose site
  EXPECT_TRUE(e.Cell(0, 1).in_filter);   // Madera Canyon
  EXPECT_FALSE(e.Cell(0, 2).in_filter);  // Plum Island
  EXPECT_NE(e.Caption().find("  ! Arizona ::: "), std::string::npos);
  e.ChangeTab(3);
  e.SelectCell(0, 0);
  e.Filter();  // the filter place again: off
  EXPECT_FALSE(e.FilterOn());
  // With the filter off, Massachusetts is no longer set apart from the marked places.
  EXPECT_TRUE(e.Cell(0, 1).in_filter);
}

TEST(PlacesFilter, SitesAndAreaPlacesCannotFilterAndNorthAmericaExplains) {
  PlacesFixture f;
  f.Select(f.Put(1, "Bog"));
  f.Editor().Filter();
  EXPECT_EQ(f.ui.LastText(), "Can't filter with a Site");
  f.Select(f.Put(6, "[ABA Area]"));
  f.Editor().Filter();
  EXPECT_EQ(f.ui.LastText(), "Can't filter on \"[...]\" special Places");
  EXPECT_FALSE(f.Editor().FilterOn());
  f.Select(f.Put(6, "North America"));
  f.Editor().Filter();
  // Four messages: one for the site, one for the bracketed place, and two for North America, the
  // last of which points to US or Canada.
  EXPECT_EQ(f.ui.Texts("mess").size(), 4u);
  EXPECT_EQ(f.ui.LastText(), "To filter on ABA North America select US or Canada");
}

// ---- Type-ahead ----

TEST(PlacesSearch, TypedLettersJumpToTheFirstMatchInAnyCase) {
  PlacesFixture f;
  for (const char* name : {"Salt Marsh", "Sandy Neck", "sandpiper Flats", "\xC9tang Bleu"})
    f.Put(1, name);
  PlacesEditor& e = f.Editor();
  // Sorted: Salt Marsh, sandpiper Flats, Sandy Neck, Etang (E acute sorts last).
  for (unsigned char ch : {'s', 'a', 'n'}) EXPECT_TRUE(e.TypeCharacter(ch));
  // Letters are upper-cased as typed, and SAN selects the first name in the case-blind order.
  EXPECT_EQ(e.SearchText(), "SAN");
  EXPECT_EQ(f.state.Places[e.SelectedSlot()].name, "sandpiper Flats");
  for (unsigned char ch : {'D', 'y'}) e.TypeCharacter(ch);
  EXPECT_EQ(f.state.Places[e.SelectedSlot()].name, "Sandy Neck");
  e.TypeCharacter('z');  // no match: the selection stays
  // Slot 3 holds Sandy Neck, third in sorted order.
  EXPECT_EQ(e.SelectedSlot(), 3);
  e.Backspace();
  EXPECT_EQ(e.SearchText(), "SANDY");
  // '*' is not taken into the typed text.
  EXPECT_FALSE(e.TypeCharacter('*'));
  EXPECT_EQ(e.Escape(), PlacesOutcome::kStay);  // clears the typed text
  EXPECT_EQ(e.SearchText(), "");
  EXPECT_TRUE(e.TypeCharacter(0xE9));  // e acute, upper-cased through Windows-1252
  EXPECT_EQ(e.SearchText(), "\xC9");
  EXPECT_EQ(f.state.Places[e.SelectedSlot()].name, "\xC9tang Bleu");
  e.ClearSearch();
  EXPECT_EQ(e.Escape(), PlacesOutcome::kCloseCancel);  // a second Esc cancels
}

// While the typed text begins no name of the page, the highlight stays where
// it was but is not taken: Enter chooses nothing, says so, and offers a page
// where a place does begin with it.
TEST(PlacesSearch, ATypedTextThatMatchesNothingOnThePageChoosesNothing) {
  PlacesFixture f;
  f.Put(2, "Cambridge");
  f.Put(2, "Concord");
  const int walden = f.Put(1, "Walden Pond");
  f.Put(3, "Walworth");
  PlacesEditor& e = f.Editor();
  f.state.EntryBusy = true;
  ASSERT_TRUE(e.ChangeTab(1));
  for (unsigned char ch : {'w', 'a', 'l'}) e.TypeCharacter(ch);
  EXPECT_TRUE(e.SearchUnmatched());
  EXPECT_EQ(e.NoMatchText(), "No city begins with WAL");
  // The highlight stays on Cambridge but is not taken. Walden Pond on Sites and Walworth on
  // Counties both begin with WAL, and the lower page is offered.
  EXPECT_EQ(f.state.Places[e.SelectedSlot()].name, "Cambridge");
  // The lowest page first.
  EXPECT_EQ(f.state.Places[e.MatchOnOtherPage()].name, "Walden Pond");

  // Answered No, the window stays on Cities and nothing is chosen.
  f.ui.answers = {false};
  EXPECT_EQ(e.Choose(), PlacesOutcome::kStay);
  EXPECT_EQ(f.state.CurPlace, 0);
  EXPECT_EQ(f.ui.LastText(),
            "No city begins with WAL.\n\rWalden Pond on the Sites page does.\n\rShow the Sites "
            "page?");
  EXPECT_EQ(e.Level(), 2);

  // The highlight moved by hand is the user's choice: the typed text goes.
  e.UserSelectCell(0, 1);
  EXPECT_FALSE(e.SearchUnmatched());
  EXPECT_EQ(e.SearchText(), "");
  EXPECT_EQ(e.Choose(), PlacesOutcome::kCloseOk);
  EXPECT_EQ(f.state.Places[FindPlace(f.state.Places, f.state.CurPlace)].name, "Concord");

  // Yes shows the other page with the typed text and its place.
  for (unsigned char ch : {'w', 'a', 'l', 'd'}) e.TypeCharacter(ch);
  // Yes moves to Sites with WALD kept, which matches there, so the next Choose takes Walden Pond.
  f.ui.answers = {true};
  EXPECT_EQ(e.Choose(), PlacesOutcome::kStay);
  EXPECT_EQ(e.Level(), 1);
  EXPECT_EQ(e.SearchText(), "WALD");
  EXPECT_FALSE(e.SearchUnmatched());
  EXPECT_EQ(e.Choose(), PlacesOutcome::kCloseOk);
  EXPECT_EQ(f.state.CurPlace, walden);

  // Backspace back to a text that matches, or Esc, ends the refusal.
  for (unsigned char ch : {'q', 'q'}) e.TypeCharacter(ch);
  // No page has a name beginning WALDQQ, so MatchOnOtherPage gives 0 and Choose only explains how
  // to clear the text.
  EXPECT_EQ(e.NoMatchText(), "No site begins with WALDQQ");
  EXPECT_EQ(e.MatchOnOtherPage(), 0);
  f.ui.shown.clear();
  EXPECT_EQ(e.Choose(), PlacesOutcome::kStay);
  EXPECT_EQ(f.ui.Texts("mess"), std::vector<std::string>{"No site begins with WALDQQ.\n\rBackspace "
                                                         "or Esc clears the typed text."});
  // Two backspaces bring the text back to WALD, which matches on Sites.
  e.Backspace();
  e.Backspace();
  EXPECT_FALSE(e.SearchUnmatched());
  e.TypeCharacter('q');
  EXPECT_EQ(e.Escape(), PlacesOutcome::kStay);
  EXPECT_FALSE(e.SearchUnmatched());
}

TEST(PlacesSearch, TheTypedTextStopsAtThirtyCharacters) {
  PlacesFixture f;
  PlacesEditor& e = f.Editor();
  // 35 letters typed, 30 kept.
  for (int i = 0; i < 35; ++i) e.TypeCharacter('a');
  EXPECT_EQ(e.SearchText(), std::string(30, 'A'));
}

// ---- Linking ----

TEST(PlacesLink, LinkingMovesUpRefusesLowerPagesAndCompletes) {
  PlacesFixture f;
  int state = f.Put(4, "Arizona");
  int county = f.Put(3, "Pima");
  f.Select(county);
  PlacesEditor& e = f.Editor();
  // Link on a county moves to the States page, one level up, and raises an attention message
  // naming the place.
  e.Link();
  EXPECT_TRUE(e.Linking());
  EXPECT_EQ(e.Level(), 4);
  EXPECT_EQ(e.Caption(), "LINKING  ~  Pima ~ Double-click the target Place or press Enter on it");
  ASSERT_EQ(f.ui.Texts("attention").size(), 1u);
  EXPECT_EQ(f.ui.Texts("attention")[0].rfind("\n\rYou are LINKING Pima", 0), 0u);
  // The Sites, Cities and Counties pages are refused during the link, and the page stays on
  // States.
  for (int tab : {0, 1, 2}) {
    EXPECT_FALSE(e.ChangeTab(tab));
    EXPECT_EQ(f.ui.LastText(), "Can't link to this page - you must link upward!");
    EXPECT_EQ(e.Level(), 4);
  }
  e.SelectCell(0, 0);
  // Choosing Arizona links the county, ends linking and saves at once. The chain is shown with the
  // county at [3] and the state at [4].
  EXPECT_EQ(e.Choose(), PlacesOutcome::kStay);
  EXPECT_FALSE(e.Linking());
  EXPECT_EQ(f.Place(county).parent, state);
  EXPECT_FALSE(f.state.PlacesChanged);
  EXPECT_TRUE(f.FileHoldsTable());
  ASSERT_EQ(f.linkage_shown.size(), 1u);
  EXPECT_EQ(f.linkage_shown[0][3], FindPlace(f.state.Places, county));
  EXPECT_EQ(f.linkage_shown[0][4], FindPlace(f.state.Places, state));
  EXPECT_EQ(e.Caption().rfind("Places ::: States", 0), 0u);
}

TEST(PlacesLink, TargetsAreCheckedByTheirLevelNotOnlyByThePageShown) {
  PlaceRecType target = EmptyPlace();
  struct Case {
    std::string name;
    int slot, link_level;
    std::string refusal;
  };
  // slot gives the target's page: 451 Cities, 901 Counties, 1351 States, 1801 Nations, 2251 and on
  // Continents. link_level is the level of the place being linked, and the target must lie above
  // it whatever page is shown.
  const std::vector<Case> cases = {
      {"Pima", 901, 3, "Can't link to this page - you must link upward!"},
      {"Salem", 451, 3, "Can't link to this page - you must link upward!"},
      {"Arizona", 1351, 3, ""},
      {"[ABA Area]", 2251, 5, "Can't link to special \"[xxxx]\" type continents"},
      {"Z-LIST", 2251, 5, "Can't link to Z-LIST special Place"},
      {"United States", 1801, 2, "Please assign to a STATE or Place linked to a STATE"},
      {"Canada", 1801, 4, ""},
      {"Eurasia", 2300, 5, ""},
  };
  for (const Case& c : cases) {
    target.name = c.name;
    EXPECT_EQ(LinkTargetRefusal(target, c.slot, c.link_level), c.refusal) << c.name;
  }
}

TEST(PlacesLink, RefusedTargetsKeepTheLinkGoing) {
  PlacesFixture f;
  int us = f.Put(5, "United States");
  int city = f.Put(2, "Tucson");
  f.Select(city);
  PlacesEditor& e = f.Editor();
  e.Link();
  ASSERT_TRUE(e.ChangeTab(4));
  e.SelectCell(0, 0);
  // The refused target becomes CurPlace and linking stays on. Cancel ends the link, reports it,
  // and clears CurPlace without touching the parent.
  e.Choose();
  EXPECT_EQ(f.ui.LastText(), "Please assign to a STATE or Place linked to a STATE");
  EXPECT_TRUE(e.Linking());
  EXPECT_EQ(f.Place(city).parent, 0);
  EXPECT_EQ(f.state.CurPlace, us);
  EXPECT_EQ(e.Cancel(), PlacesOutcome::kStay);
  EXPECT_FALSE(e.Linking());
  EXPECT_EQ(f.ui.LastText(), "Linkage operation canceled");
  EXPECT_EQ(f.state.CurPlace, 0);
  EXPECT_EQ(f.Place(city).parent, 0);
}

TEST(PlacesLink, AStateMayHangUnderTheUnitedStates) {
  PlacesFixture f;
  // The United States, refused as a city's target, is taken for a state.
  int us = f.Put(5, "United States");
  int state = f.Put(4, "Arizona");
  f.Select(state);
  f.Editor().Link();
  f.Editor().SelectCell(0, 0);
  f.Editor().Choose();
  EXPECT_EQ(f.Place(state).parent, us);
}

TEST(PlacesLink, ARelinkAnsweredNoKeepsTheParent) {
  PlacesFixture f;
  int essex = f.Put(3, "Essex");
  int suffolk = f.Put(3, "Suffolk");
  int town = f.Put(2, "Salem", essex);
  f.Select(town);
  // An already linked place brings a warning, then "OK to change linkage?" defaulting to No. No
  // leaves linking off and the parent unchanged.
  f.ui.answers = {false};
  f.Editor().Link();
  EXPECT_FALSE(f.Editor().Linking());
  EXPECT_EQ(f.Place(town).parent, essex);
  ASSERT_EQ(f.ui.Texts("attention").size(), 1u);
  EXPECT_EQ(f.ui.Texts("attention")[0].rfind("\n\rW A R N I N G\n\r\n\rSalem is already linked to "
                                             "\n\rEssex\n\r",
                                             0),
            0u);
  EXPECT_EQ(f.ui.shown.back().text, "OK to change linkage?");
  EXPECT_TRUE(f.ui.shown.back().no_default);

  f.ui.answers = {true};
  f.Editor().Link();
  ASSERT_TRUE(f.Editor().Linking());
  // Yes starts linking, and Suffolk sits at offset 1 on the Counties page.
  f.Editor().SelectCell(0, 1);  // Suffolk
  f.Editor().Choose();
  EXPECT_EQ(f.Place(town).parent, suffolk);
}

TEST(PlacesLink, ContinentsAndTheZListCannotBeLinked) {
  PlacesFixture f;
  f.Select(f.Put(6, "Africa"));
  f.Editor().Link();
  EXPECT_EQ(f.ui.LastText(), "You can't link a Continent - what would you link it to?");
  f.Select(f.Put(6, "Z-LIST"));
  f.Editor().Link();
  EXPECT_EQ(f.ui.LastText(), "Can't link this place");
  EXPECT_FALSE(f.Editor().Linking());
}

TEST(PlacesLink, APlaceAddedDuringTheLinkIsRemembered) {
  PlacesFixture f;
  int site = f.Put(1, "Bog");
  f.Select(site);
  PlacesEditor& e = f.Editor();
  e.Link();
  f.names = {"Concord"};
  // Linking a site opens the Cities page, where Add puts Concord in slot 451 with number 451, and
  // Choose then links the site to it.
  e.Add();  // on the Cities page
  e.Choose();
  int concord = f.state.Places[e.SelectedSlot()].place_number;
  EXPECT_EQ(f.state.Places[451].name, "Concord");
  EXPECT_EQ(f.Place(site).parent, 451);
  EXPECT_EQ(concord, 451);
  EXPECT_EQ(f.ui.LastText(), "Now click Link to link the target Place you just added - Concord");
}

TEST(PlacesLink, ClosingTheWindowEndsTheLink) {
  PlacesFixture f;
  int site = f.Put(1, "Bog");
  f.Put(2, "Concord");
  f.Select(site);
  PlacesEditor& e = f.Editor();
  e.Link();
  ASSERT_TRUE(e.Linking());
  // Close cancels the link and reports it; on reopening, every page may be shown.
  e.Close();
  EXPECT_FALSE(e.Linking());
  EXPECT_EQ(f.ui.LastText(), "Linkage operation canceled");
  e.Open();
  EXPECT_FALSE(e.Linking());
  EXPECT_TRUE(e.ChangeTab(0));  // every page may be shown again
  EXPECT_EQ(f.Place(site).parent, 0);
}

// ---- Closing ----

TEST(PlacesClose, AChangedTableIsSavedSortedWithItsBackup) {
  PlacesFixture f;
  // StateNames[20] names Massachusetts so that the state index can be checked after the save.
  f.state.StateNames[20] = "Massachusetts";
  f.Put(4, "Massachusetts");
  // PLACES.QLO exists beforehand, so saving over it leaves a backup.
  ASSERT_TRUE(WritePlacesFile(f.dir.path(), f.state.Places, nullptr));
  PlacesEditor& e = f.Editor();
  f.names = {"Zephyr Cove", "alpine Lake"};
  e.Add();
  e.Add();
  e.Close();
  EXPECT_FALSE(f.state.PlacesChanged);
  EXPECT_TRUE(std::filesystem::exists(f.dir / file_names::kPlacesBackup));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(f.dir / file_names::kPlaces, bytes));
  PlaceTableType saved{};
  PlacesFromBytes(bytes, saved);
  // The file is sorted case-blind: alpine Lake, number 2, comes before Zephyr Cove, number 1.
  EXPECT_EQ(saved[1].name, "alpine Lake");
  EXPECT_EQ(saved[1].place_number, 2);
  EXPECT_EQ(saved[2].name, "Zephyr Cove");
  // Massachusetts sits in slot 1351, the first States slot, and StatePlaces records that slot.
  EXPECT_EQ(f.state.StatePlaces[20], 1351);  // the state index follows the table
}

// What the table shows is what is stored: each change reaches PLACES.QLO as
// it is made, the window still open, so a kill or a power cut loses none.
TEST(PlacesSaved, EachChangeReachesThePlacesFileAsItIsMade) {
  PlacesFixture f;
  const int bog = f.Put(1, "Bog");
  const int marsh = f.Put(1, "Marsh");
  const int concord = f.Put(2, "Concord");
  PlacesEditor& e = f.Editor();
  struct Step {
    const char* what;
    std::function<void()> make;
  };
  const Step steps[] = {
      {"an add",
       [&] {
         f.names = {"Alder Swamp"};
         e.ChangeTab(0);
         e.Add();
       }},
      {"a rename",
       [&] {
         f.Select(bog);
         f.names = {"Bog Pond"};
         e.Edit();
       }},
      {"a link",
       [&] {
         f.Select(marsh);
         e.Link();
         f.Select(concord);
         e.Choose();
       }},
      {"a note",
       [&] {
         f.Select(marsh);
         e.Note();
       }},
      {"a delete",
       [&] {
         f.Select(bog);
         f.ui.answers = {true};
         e.Delete();
       }},
  };
  PlaceTableType before = f.state.Places;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.make();
    // Each step must change the table, then leave PLACES.QLO equal to it with PlacesChanged false.
    EXPECT_NE(PlacesFileBytes(f.state.Places), PlacesFileBytes(before)) << "nothing changed";
    before = f.state.Places;
    EXPECT_FALSE(f.state.PlacesChanged);
    EXPECT_TRUE(f.FileHoldsTable());
  }
  EXPECT_EQ(f.Place(marsh).parent, concord);
  EXPECT_EQ(FindPlace(f.state.Places, bog), 0);
}

// A change whose save failed (the user gave up its retry) stays pending and
// is saved when the window closes.
TEST(PlacesSaved, AChangeWhoseSaveFailedIsSavedAtTheClose) {
  struct FailingCreate : ReplaceFileCalls {
    int Create(const std::filesystem::path&) const override {
      // Every file creation fails with ENOSPC, and the single retry question is answered No.
      errno = ENOSPC;
      return -1;
    }
  } failing;
  PlacesFixture f;
  f.state.SaveFileCalls = &failing;
  f.ui.answers = {false};
  f.names = {"Alder Swamp"};
  f.Editor().Add();
  EXPECT_EQ(f.ui.Texts("retry").size(), 1u);
  EXPECT_TRUE(f.state.PlacesChanged);
  EXPECT_FALSE(std::filesystem::exists(f.dir / file_names::kPlaces));
  // With the normal calls restored, Close writes the pending table.
  f.state.SaveFileCalls = nullptr;
  f.Editor().Close();
  EXPECT_FALSE(f.state.PlacesChanged);
  EXPECT_TRUE(f.FileHoldsTable());
}

TEST(PlacesClose, AnUnchangedTableIsNotWritten) {
  PlacesFixture f;
  // Paging alone changes nothing, so no file is written.
  f.Editor().NextPage();
  f.Editor().Close();
  EXPECT_FALSE(std::filesystem::exists(f.dir / file_names::kPlaces));
}

}  // namespace
}  // namespace quillo
