#include "entry/keyed_file_repair.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/io/safe_replace.h"
#include "entry/ssdata_file.h"
#include "entry/ssdata_source.h"
#include "tests/entry/entry_fixture.h"

namespace quillo {
namespace {

using test::EntryFixture;
namespace fs = std::filesystem;

class KeyedFileRepair : public EntryFixture {
 protected:
  fs::path Notes() const { return state.DataDir / "FNOTES.DAT"; }
  fs::path Subspecies() const { return state.DataDir / "SSDATA.DAT"; }

  // A subspecies file of one species with two subspecies, built from a
  // source in the program folder.
  void BuildSubspecies() {
    MasterRecType rec;
    rec.species_number = 10;
    rec.english_name = "Mallard";
    state.WorldList.Append(rec, 1);
    std::string error;
    ASSERT_TRUE(WriteSubspeciesSource(
        state.ProgDir, {" oMallard  Anas platyrhynchos", "    ssp. platyrhynchos", "    ssp. diazi"},
        &error))
        << error;
    SubspeciesData data(state, ui);
    ASSERT_TRUE(data.PrepareSubspeciesData());
    ui.shown.clear();
  }

  std::vector<std::string> SubspeciesOfMallard() {
    SubspeciesData data(state, ui);
    std::string heading;
    std::vector<std::string> lines;
    EXPECT_TRUE(data.OpenSubspeciesFile()) << ui.LastText();
    EXPECT_TRUE(data.ReadSubspecies(10, heading, lines));
    EXPECT_TRUE(data.CloseSubspeciesFile());
    return lines;
  }
};

TEST_F(KeyedFileRepair, OnlyFilesLeftMarkedAreFound) {
  EXPECT_FALSE(FindLeftOpenFiles(state.DataDir).Any());  // none at all
  MakeNotes({1});
  BuildSubspecies();
  EXPECT_FALSE(FindLeftOpenFiles(state.DataDir).Any());  // closed properly
  test::MarkChanged(Subspecies());
  LeftOpenFiles found = FindLeftOpenFiles(state.DataDir);
  EXPECT_FALSE(found.notes);
  EXPECT_TRUE(found.subspecies);
  // A note file copied from another system keeps its spelling.
  fs::rename(Notes(), state.DataDir / "FNotes.DAT");
  fs::rename(state.DataDir / "FNOTES.IX", state.DataDir / "FNotes.IX");
  test::MarkChanged(state.DataDir / "FNotes.DAT");
  found = FindLeftOpenFiles(state.DataDir);
  EXPECT_TRUE(found.notes);
  EXPECT_TRUE(found.subspecies);
}

TEST_F(KeyedFileRepair, TheNoteIndexIsRebuiltAndTheNotesKept) {
  MakeNotes({1, 5});
  test::MarkChanged(Notes());
  const LeftOpenFiles found = FindLeftOpenFiles(state.DataDir);
  ASSERT_TRUE(found.notes);
  EXPECT_EQ(PutLeftOpenFilesRight(state, ui, found),
            std::vector<std::string>{"The field note file " + Notes().string() +
                                     " was not closed properly when Quillo last ran: its index "
                                     "was rebuilt."});
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  EXPECT_FALSE(ui.BusyShown());
  EXPECT_FALSE(FindLeftOpenFiles(state.DataDir).Any());
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_TRUE(file.ReadFieldNote(note, 5, lines));
  EXPECT_EQ(note.lines[0], "note 5");
  EXPECT_EQ(file.NextNoteNumber(), 2);
}

// A rebuild that cannot run says why and what to do, in the opening's line;
// nothing is lost and the busy window is left as it was found.
TEST_F(KeyedFileRepair, ARebuildThatFailsSaysWhyAndWhatToDo) {
  MakeNotes({1});
  test::MarkChanged(Notes());
  // A saved copy the rebuild did not leave: it will not go over it.
  fs::copy_file(Notes(), state.DataDir / "FNOTES.SAV");
  const std::string before = [&] {
    std::string bytes;
    ReadWholeFile(Notes(), bytes);
    return bytes;
  }();
  ui.WaitOn("Working on the test");
  EXPECT_EQ(PutLeftOpenFilesRight(state, ui, FindLeftOpenFiles(state.DataDir)),
            std::vector<std::string>{
                "The field note file " + Notes().string() +
                " was not closed properly when Quillo last ran, and its index could not be "
                "rebuilt: Failed -- Erase FNOTES.SAV 10465\n\rOnce that is put right, Utilities "
                "> Rebuild Field Note Indexes rebuilds it."});
  EXPECT_TRUE(ui.BusyShown());
  std::string after;
  ReadWholeFile(Notes(), after);
  EXPECT_EQ(after, before);
}

// With its source at hand the subspecies file goes, to be built again whole
// (a build cut short holds only some species); without, it is rebuilt as it
// stands.
TEST_F(KeyedFileRepair, TheSubspeciesFileIsBuiltAgainOrRebuilt) {
  BuildSubspecies();
  const std::string said =
      "The subspecies file " + Subspecies().string() + " was not closed properly when Quillo last ran";
  test::MarkChanged(Subspecies());
  EXPECT_EQ(PutLeftOpenFilesRight(state, ui, FindLeftOpenFiles(state.DataDir)),
            std::vector<std::string>{said + "."});
  EXPECT_FALSE(fs::exists(Subspecies()));
  EXPECT_FALSE(fs::exists(state.DataDir / "SSDATA.IX"));
  EXPECT_TRUE(SubspeciesData::BuildDue(state));

  BuildSubspecies();
  fs::remove(state.ProgDir / "SSDATA.QLO");
  test::MarkChanged(Subspecies());
  EXPECT_EQ(PutLeftOpenFilesRight(state, ui, FindLeftOpenFiles(state.DataDir)),
            std::vector<std::string>{said + ": its index was rebuilt."});
  EXPECT_EQ(SubspeciesOfMallard(), (std::vector<std::string>{"  platyrhynchos", "  diazi"}));
}

}  // namespace
}  // namespace quillo
