// Every message that names a file or folder of the exports, the record
// stream and the restore hand-over shows the path as it is on disk, in
// folders named with a blank, "é" and "Ł" (one Windows-1252 has, one it
// lacks).
#include <gtest/gtest.h>

#include <QString>

#include "exchange/ebird_upload.h"
#include "exchange/listing_export.h"
#include "exchange/restore_handover.h"
#include "platform/window_helpers.h"
#include "tests/exchange/stream_fixture.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// A path as the user reads it.
QString Shown(const fs::path& path) {
  return QString::fromUtf8(path.native());
}

class PathMessages : public test::StreamFixture {
 protected:
  void SetUp() override {
    StreamFixture::SetUp();
    fs::create_directories(out);
    fs::create_directories(program);
  }
  int32_t Add(const SightingRecType& record) {
    int32_t ref = 0;
    EXPECT_TRUE(sightings.AddSightingRecord(record, ref));
    return ref;
  }
  // The last message as its window shows it.
  QString LastShown() const { return DisplayText(ui.LastText()); }

  const fs::path out = dir / "Sortie \xC3\xA9 \xC5\x81";  // "Sortie é Ł"
  const fs::path program =
      dir / "Dossier \xC3\xA9 \xC5\x81\xC3\xB3\x64\xC5\xBA";  // "Dossier é Łódź"
};

TEST_F(PathMessages, ExportsAndTheStreamNameTheirFilesAsOnDisk) {
  const std::vector<int32_t> listed = {Add(Sighting(10, kBackyard)), Add(Sighting(40, kCancun))};
  const fs::path csv = out / "list\xC3\xA9 \xC5\x81.csv";
  const fs::path stream = out / "trip\xC3\xA9 \xC5\x81.STR";
  struct Case {
    const char* what;
    std::function<void()> run;
    QString said;
  } cases[] = {
      {"text export",
       [&] {
         ui.answers = {false, false, false};
         ASSERT_TRUE(sightings.OpenSF());
         ASSERT_TRUE(ExportSightingsText(state, ui, sightings, listed, csv));
         sightings.CloseSF();
       },
       "Export complete - " + Shown(csv)},
      {"stream export",
       [&] {
         ASSERT_TRUE(sightings.OpenSF());
         ASSERT_TRUE(ExportSightingsStream(state, ui, sightings, listed, stream));
         sightings.CloseSF();
       },
       "Stream Export Complete - " + Shown(stream)},
      {"stream read", [&] { ASSERT_TRUE(ReadStreamFromFile(state, ui, Pick(stream))); },
       "2 records read from " + Shown(stream)},
      {"eBird export",
       [&] {
         EBirdExportResult result;
         result.files = {out / "eBird \xC5\x81-1.csv", out / "eBird \xC5\x81-2.csv"};
         result.written = 2;
         ui.ShowMess(EBirdExportMessage(result));
       },
       "eBird Export complete - file at:\n" + Shown(out / "eBird \xC5\x81-1.csv") + "\n" +
           Shown(out / "eBird \xC5\x81-2.csv") + "\n2 records written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.shown.clear();
    c.run();
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(LastShown().contains(c.said)) << LastShown().toStdString();
  }
  EXPECT_TRUE(fs::exists(csv));  // written under the name asked for
  EXPECT_TRUE(fs::exists(stream));
}

// The launcher's line, quillo's message when the restorer has ended, and
// the restorer missing: every folder as on disk.
TEST_F(PathMessages, TheRestoreHandOverNamesEveryFolderAsOnDisk) {
  const fs::path data_set = program / "home" / "SAMPLE";
  const fs::path other = program / "home" / "\xC5\x81\xC3\xB3\x64\xC5\xBA";
  fs::create_directories(data_set);
  fs::create_directories(other);
  for (const char* name : {"MASTER.QLO", "PLACES.QLO"}) WriteBytes(other / name, "x");
  OtherRestores others;
  others.known = true;
  others.restored = {other};
  others.failed = {out};
  RestorerReport report;
  report.run = "run";
  NoteReportedFolder(report, other, true);
  const OtherRestores offered = OtherRestoresOf(report, data_set, program / "home");
  struct Case {
    const char* what;
    std::string message;
    QString said;
  } cases[] = {
      {"ready", SpawnLabelText(data_set),
       "Quillo Data RESTORE Facility -- Ready to Restore - \"" + Shown(data_set) + "\""},
      {"restored", RestorerEndText(RestorerEnd::kRestored, data_set, others),
       "The data set " + Shown(other) + " was restored from a backup.\nThe restore into " +
           Shown(out) + " did not succeed; the restore program said why.\nThe data set " +
           Shown(data_set) + " was restored from a backup."},
      {"offered", RestorerEndText(RestorerEnd::kNothingRestored, data_set, offered),
       "The data set " + Shown(other) + " was restored from a backup.\nThe data set " +
           Shown(data_set) + ", open here, is as it was.\nOpen " + Shown(other.filename()) +
           " now?"},
      {"missing", RestorerMissingText(program / "bin", program),
       "Error running restore program 2 No such file or directory\nThe restore program "
       "(restorer) was looked for beside Quillo in " +
           Shown(program / "bin") + " and in the program folder " + Shown(program) + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shown = DisplayText(c.message);
    EXPECT_TRUE(shown.startsWith(c.said)) << shown.toStdString();
  }
  // The restorer is handed the folder's own bytes.
  EXPECT_EQ(RestorerArguments(data_set / ""), std::vector<std::string>{data_set.native()});
  EXPECT_EQ(offered.to_open, other.filename().native());
}

}  // namespace
}  // namespace quillo
