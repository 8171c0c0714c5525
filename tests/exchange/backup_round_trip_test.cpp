// A data set made by the program-folder builder is backed up and restored
// and comes back byte for byte.
#include <gtest/gtest.h>

#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "exchange/archive_restore.h"
#include "exchange/backup_dialog.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

const fs::path kSampleDir = QUILLO_SAMPLE_DIR;

TEST(BackupRoundTrip, ABuiltDataSetComesBackByteForByte) {
  if (!fs::exists(data::DefaultIsoCodesFolder() / "iso_3166-1.json")) GTEST_SKIP() << "iso-codes";
  test::TempDir dir;
  data::HomeSources sources;
  sources.taxonomy = kSampleDir / "sample_checklist.csv";
  sources.north_america = kSampleDir / "sample_north_america.csv";
  sources.iso_codes = data::DefaultIsoCodesFolder();
  sources.outings = 3;
  data::HomeReport report;
  std::string error;
  ASSERT_TRUE(data::MakeProgramFolder(dir / "home", sources, report, &error)) << error;

  AppState state;
  state.ProgDir = dir / "home";
  state.DataDir = dir / "home" / "SAMPLE";
  state.DataSetName = "SAMPLE";
  test::WriteFile(state.DataDir / "Trips" / "notes.txt", "a sub-folder too");
  const auto original = test::Snapshot(state.DataDir);
  ASSERT_GT(original.size(), 5u);

  for (bool entire : {true, false}) {
    test::ScriptedUi ui;
    fs::create_directories(dir / "usb");
    BackupDialog dialog(state, ui, {});
    dialog.FormCreate();
    dialog.DestinationTreeChange(dir / "usb");
    dialog.entire = entire;
    ui.answers = {true};  // the second round overwrites the first archive
    ASSERT_TRUE(dialog.BackUpButtonClick()) << ui.LastText();

    // Damage the data set, then restore it.
    for (const auto& [name, contents] : original) {
      if (name.back() != '/') test::WriteFile(state.DataDir / name, "damaged");
    }
    RestoreResult result = ExtractArchive(dir / "usb/SAMPLE.QLZ", state.DataDir, {});
    ASSERT_TRUE(result.ok) << result.error << " " << result.file;
    auto restored = test::Snapshot(state.DataDir);
    EXPECT_EQ(restored.erase("REBUILD.NOW"), 1u);
    if (entire) {
      EXPECT_EQ(restored, original);
    } else {
      // The data files come back; what a data-only backup leaves out stays damaged.
      for (const char* name : {"MASTER.QLO", "PLACES.QLO", "SIGHTING.DAT"}) {
        EXPECT_EQ(restored.at(name), original.at(name)) << name;
      }
      EXPECT_EQ(restored.at("SIGHTING.IX"), "damaged");
      // Leave it whole again for the next round.
      fs::remove(state.DataDir / "REBUILD.NOW");
    }
    fs::remove(state.DataDir / "REBUILD.NOW");
    for (const auto& [name, contents] : original) {
      if (name.back() != '/') test::WriteFile(state.DataDir / name, contents);
    }
  }
}

}  // namespace
}  // namespace quillo
