// The record an import keeps while it runs, and what the next opening does
// with one found in the data-set folder where the import cannot simply be
// undone or finished: a record that cannot be read, a sighting file put in
// place since, a record of a run that never wrote.
#include "core/files/import_run.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/files/sighting_file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class ImportRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::IsamStart(0, 24);
    SightingFile file(ui, Sightings());
    ASSERT_TRUE(file.CreateSightingFile());
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(Add("kept " + std::to_string(k)));
  }
  void TearDown() override { engine::IsamStop(); }

  std::string Sightings() const { return (dir / "SIGHTING").string(); }
  bool Add(const std::string& comment) {
    SightingFile file(ui, Sightings());
    SightingRecType record;
    record.species = 7;
    record.place = 3;
    record.date = 950312;
    record.comment = comment;
    int32_t ref = 0;
    return file.AddSightingRecord(record, ref);
  }
  int64_t Live() {
    SightingFile file(ui, Sightings());
    EXPECT_TRUE(file.OpenSF());
    const int64_t live = engine::UsedRecs(file.SightFile());
    file.CloseSF();
    return live;
  }
  std::string Resolve(ImportResolution expected) {
    std::string notice;
    ImportResolution outcome = ImportResolution::kNone;
    EXPECT_TRUE(ResolveImportMarker(dir.path(), notice, &outcome));
    EXPECT_EQ(outcome, expected);
    EXPECT_FALSE(fs::exists(dir / "IMPORT.RUN"));
    return notice;
  }

  test::TempDir dir;
  test::ScriptedUi ui;
};

TEST_F(ImportRunTest, TheRecordReadsBackAndAnythingElseIsRefused) {
  ImportRecord record;
  record.kind = ImportKind::kStream;
  record.sources = {"/home/ann/TRIP.STR", "/home/ann/line\nbreak\\.STR"};
  record.records = 19735;
  std::string error;
  ASSERT_TRUE(engine::TakeAdditionPoint(Sightings() + ".DAT", 3, record.sightings, &error))
      << error;
  record.notes = record.sightings;
  ImportRecord read;
  ASSERT_TRUE(ParseImportRecord(ImportRecordText(record), read));
  EXPECT_EQ(read, record);
  record.kind = ImportKind::kHandheld;
  record.notes.reset();
  record.sources = {"/palm/BIRDS.CSV"};
  ASSERT_TRUE(ParseImportRecord(ImportRecordText(record), read));
  EXPECT_EQ(read, record);
  const std::string text = ImportRecordText(record);
  for (const std::string& bad :
       {std::string(), std::string("QUILLO IMPORT\n"), text + "LATER=1\n",
        "QUILLO RESTORE" + text.substr(13), text.substr(0, text.find("SIGHTINGS="))}) {
    EXPECT_FALSE(ParseImportRecord(bad, read)) << bad;
  }
}

// Begun and ended, nothing stays; begun and found before any record was
// written, the import is undone with nothing to undo and no rebuild asked.
TEST_F(ImportRunTest, ARunThatWroteNothingLeavesTheFileAsItWas) {
  {
    ImportRun run(dir.path());
    std::string error;
    ASSERT_TRUE(run.Begin(ImportKind::kStream, {"/x/A.STR"}, {}, 4, false, &error)) << error;
    EXPECT_TRUE(fs::exists(dir / "IMPORT.RUN"));
  }
  EXPECT_FALSE(fs::exists(dir / "IMPORT.RUN"));
  const std::string data = [&] {
    std::ifstream in(dir / "SIGHTING.DAT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ImportRun run(dir.path());
  std::string error;
  ASSERT_TRUE(run.Begin(ImportKind::kStream, {"/x/A.STR", "/x/B.STR"}, {}, 4, false, &error));
  // As a killed program leaves it: the record stays.
  fs::copy_file(dir / "IMPORT.RUN", dir / "KEPT");
  run.End();
  fs::rename(dir / "KEPT", dir / "IMPORT.RUN");
  EXPECT_EQ(Resolve(ImportResolution::kUndone),
            "The import of 4 records from the stream files /x/A.STR and /x/B.STR was cut "
            "short.\n\rIt has been undone: none of its records are in the sighting file.\n\rTo "
            "import them, read the stream file again (File > Sighting Record Streaming > Read "
            "Stream from File), then use Import Records from Stream.");
  EXPECT_FALSE(fs::exists(dir / "REBUILD.NOW"));
  std::ifstream in(dir / "SIGHTING.DAT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
}

// Another sighting file in its place (a backup restored since, say): the
// records stay, and the user is told why and what to look out for.
TEST_F(ImportRunTest, ASightingFileReplacedSinceIsNeverCut) {
  ImportRecord record;
  record.kind = ImportKind::kHandheld;
  record.sources = {"/palm/BIRDS.CSV"};
  record.records = 2;
  std::string error;
  ASSERT_TRUE(engine::TakeAdditionPoint(Sightings() + ".DAT", 2, record.sightings, &error));
  std::ofstream(dir / "IMPORT.RUN", std::ios::binary) << ImportRecordText(record);
  // A different file of records, left as a killed writer leaves one.
  engine::IsamStop();
  fs::remove(dir / "SIGHTING.DAT");
  fs::remove(dir / "SIGHTING.IX");
  engine::IsamStart(0, 24);
  {
    SightingFile file(ui, Sightings());
    ASSERT_TRUE(file.CreateSightingFile());
  }
  for (int k = 0; k < 9; ++k) ASSERT_TRUE(Add("other " + std::to_string(k)));
  {
    std::fstream io(dir / "SIGHTING.DAT", std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(20);
    io.put(1);
  }
  const std::string notice = Resolve(ImportResolution::kKept);
  EXPECT_EQ(notice.rfind("The import of 2 records from the handheld file /palm/BIRDS.CSV was cut "
                         "short, and it could not be undone:\n\r" +
                             (dir / "SIGHTING.DAT").string() + ": it is not the file",
                         0),
            0u)
      << notice;
  EXPECT_NE(notice.find("Find Duplicate Records"), std::string::npos) << notice;
  EXPECT_FALSE(fs::exists(dir / "REBUILD.NOW"));
  EXPECT_EQ(fs::file_size(dir / "SIGHTING.DAT"), 10u * kSightingRecSize);
}

TEST_F(ImportRunTest, ARecordThatCannotBeReadIsToldAndGoes) {
  std::ofstream(dir / "IMPORT.RUN", std::ios::binary) << "QUILLO IMPORT\nKIND=STREAM\n";
  const std::string notice = Resolve(ImportResolution::kKept);
  EXPECT_EQ(notice.rfind("An import of sightings was cut short, but its record cannot be read", 0),
            0u)
      << notice;
  EXPECT_EQ(Live(), 5);
  // Its first write cut off: the import had not begun, and nothing is said.
  std::ofstream(dir / "IMPORT.RUN.new~", std::ios::binary) << "QUILLO IMP";
  EXPECT_EQ(Resolve(ImportResolution::kNone), "");
  EXPECT_FALSE(fs::exists(dir / "IMPORT.RUN.new~"));
}

}  // namespace
}  // namespace quillo
