// A renumbering or an update, on a data set made by the program-folder
// builder, killed at every step and at 20 random points of the sighting
// rewrite: after the opening's resolution of the marker, every sighting
// names the bird it named before, and nothing of the run is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>

#include "checklists/master_renumber.h"
#include "checklists/master_update.h"
#include "core/files/maintenance_marker.h"
#include "core/files/master_file.h"
#include "core/files/sighting_start.h"
#include "core/rules/taxon_lists.h"
#include "data/home_builder.h"
#include "tests/checklists/maintenance_fixture.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/sample_home.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// About 20,000 sightings: the builder's outings hold some 30 species each.
constexpr int kOutings = 670;

// The builder's program folder, made once for all the tests of the program
// and copied for each.
const fs::path& BuiltHome() {
  static test::TempDir folder;
  static const fs::path home = [] {
    data::HomeSources sources = test::SampleHomeSources(kOutings);
    data::HomeReport report;
    std::string error;
    const fs::path made = folder / "home";
    if (!data::MakeProgramFolder(made, sources, report, &error))
      ADD_FAILURE() << "the builder failed: " << error;
    return made;
  }();
  return home;
}

class KilledMaintenance : public test::MaintenanceData {
 protected:
  void SetUp() override {
    // The builder starts and stops the engine itself: before the fixture's.
    const fs::path& home = BuiltHome();
    MaintenanceData::SetUp();
    // The builder's data set in place of the fixture's own.
    sightings.reset();
    fs::create_directories(dir / "set");
    fs::copy(home / "SAMPLE", dir / "set", fs::copy_options::recursive);
    state.DataDir = dir / "set";
    sightings = std::make_unique<SightingFile>(ui, (state.DataDir / "SIGHTING").string());
    ASSERT_TRUE(LoadMaster(state, ui)) << ui.LastText();
    SetWorldMode(state);
    // An update list with the same birds under other numbers: each doubled.
    SpeciesList update;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
      MasterRecType record = node->record;
      if (!record.IsFamily()) record.species_number = static_cast<int16_t>(record.species_number * 2);
      update.Append(record, 0);
    }
    std::ofstream(state.DataDir / "MASTER.UPD", std::ios::binary) << MasterFileBytes(update);
    updated_names_ = MasterNames(state.DataDir / "MASTER.UPD");
    fs::create_directories(dir / "kept");
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX", "MASTER.QLO", "MASTER.UPD"})
      fs::copy_file(state.DataDir / name, dir / "kept" / name);
    original_names_ = MasterNames(state.DataDir / "MASTER.QLO");
    for (const auto& [ref, record] : Records())
      before_.emplace(ref, std::make_pair(original_names_.at(record.species), record));
    ASSERT_GT(before_.size(), 15000u);
    sightings_count_ = static_cast<int64_t>(before_.size());
  }

  // Puts the data set back as it was made, files and lists.
  void Restore() {
    for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW",
                             "REBUILD.NOW", "SUBFILE.UPD", "MASTER.BKP", "UPDEXCEP.TXT",
                             "SSDATA.DAT", "SSDATA.IX"})
      fs::remove(state.DataDir / name);
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX", "MASTER.QLO", "MASTER.UPD"})
      fs::copy_file(dir / "kept" / name, state.DataDir / name,
                    fs::copy_options::overwrite_existing);
  }

  // Runs the renumbering in a child that kills itself at `step` (for
  // "record", after `records` records).
  void RunKilledAt(const std::string& step, int64_t records) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RenumberHooks hooks;
      hooks.checkpoint = [&](const std::string& at, int64_t count) {
        if (at == step && (step != "record" || count == records)) ::raise(SIGKILL);
      };
      if (update_) {
        UpdatePlan plan = PlanUpdate(state, *sightings);
        if (!plan.allowed) _exit(2);
        SpeciesRewrite rewrite;
        rewrite.operation = MaintenanceOperation::kUpdate;
        rewrite.new_numbers = plan.new_numbers;
        rewrite.master_bytes = plan.master_bytes;
        rewrite.checkpoint = hooks.checkpoint;
        RunSpeciesRewrite(state, ui, *sightings, rewrite);
      } else {
        RenumberPlan plan = PlanRenumber(state, *sightings);
        if (!plan.allowed) _exit(2);
        RunRenumber(state, ui, *sightings, plan, hooks);
      }
      _exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  }

  // What the next opening does, then every check of the outcome.
  void OpenAndCheck() {
    EXPECT_NE(ResolveMaintenanceMarker(state.DataDir, ui), MaintenanceResolution::kFailed)
        << ui.LastText();
    // A file left open by the killed run is rebuilt whole, as the opening
    // offers; "REBUILD.NOW" asks for the indexes.
    if (!sightings->OpenSF()) {
      ASSERT_TRUE(RunFullRebuild(state, ui, *sightings));
    }
    sightings->CloseSF();
    if (fs::exists(state.DataDir / "REBUILD.NOW")) {
      ASSERT_TRUE(RebuildSightingIndexes(state, ui, *sightings));
      fs::remove(state.DataDir / "REBUILD.NOW");
    }
    for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW"})
      EXPECT_FALSE(fs::exists(state.DataDir / name)) << name;
    const auto names = MasterNames(state.DataDir / "MASTER.QLO");
    ASSERT_EQ(names.size(), original_names_.size());
    // An update is either not applied at all or applied whole.
    if (update_ && fs::exists(state.DataDir / "MASTER.UPD")) {
      EXPECT_EQ(names, original_names_);
    } else if (update_) {
      EXPECT_EQ(names, updated_names_);
    }
    const auto after = Records();
    ASSERT_EQ(after.size(), before_.size());
    for (const auto& [ref, record] : after) {
      const auto& [name, old] = before_.at(ref);
      ASSERT_EQ(names.at(record.species), name) << ref;
      SightingRecType same = old;
      same.species = record.species;
      ASSERT_EQ(record, same) << ref;
    }
    std::set<std::pair<int, int32_t>> keys;
    for (const auto& key : SpeciesKeys()) keys.insert(key);
    for (const auto& [ref, record] : after)
      ASSERT_TRUE(keys.contains({record.species, ref})) << ref;
  }

  std::map<int32_t, std::pair<std::string, SightingRecType>> before_;
  std::map<int, std::string> original_names_;
  std::map<int, std::string> updated_names_;
  int64_t sightings_count_ = 0;
  bool update_ = false;
  void RunAll(const std::vector<std::pair<std::string, int64_t>>& points) {
    for (const auto& [step, records] : points) {
      SCOPED_TRACE(step + " " + std::to_string(records));
      Restore();
      RunKilledAt(step, records);
      OpenAndCheck();
      if (HasFatalFailure()) return;
      // Stopped with its copies made but not yet marked as made: the next
      // start names the run and says nothing changed.
      if (step == "copy-made") {
        const std::string said = update_ ? "The last Update Master Checklist was cut short."
                                         : "The last Renumber Master Checklist did not finish."
                                           "\n\rNothing was changed";
        EXPECT_EQ(ui.LastText().rfind(said, 0), 0u) << ui.LastText();
      }
    }
  }

  // Twenty points of the rewrite, in four tests of five to keep each short.
  std::vector<std::pair<std::string, int64_t>> RandomPoints(int quarter) const {
    std::mt19937 random(2026);
    std::vector<std::pair<std::string, int64_t>> points;
    for (int i = 0; i < 20; ++i) {
      const int64_t at = 1 + random() % sightings_count_;
      if (i / 5 == quarter) points.emplace_back("record", at);
    }
    return points;
  }
};

TEST_F(KilledMaintenance, RenumberingKilledAfterEachStepNeverMisattributesASighting) {
  RunAll({{"copy-made", 0},
          {"copied", 0},
          {"master-new", 0},
          {"record", 1},
          {"sightings", 0},
          {"sightings-done", 0},
          {"done", 0},
          {"rebuilt", 0}});
}

TEST_F(KilledMaintenance, RenumberingKilledInTheRewriteNeverMisattributesASighting) {
  RunAll(RandomPoints(0));
}

TEST_F(KilledMaintenance, RenumberingKilledLaterInTheRewriteNeverMisattributesASighting) {
  RunAll(RandomPoints(1));
}

TEST_F(KilledMaintenance, RenumberingKilledStillLaterNeverMisattributesASighting) {
  RunAll(RandomPoints(2));
}

TEST_F(KilledMaintenance, RenumberingKilledLastInTheRewriteNeverMisattributesASighting) {
  RunAll(RandomPoints(3));
}

TEST_F(KilledMaintenance, AnUpdateKilledAfterEachStepNeverMisattributesASighting) {
  update_ = true;
  RunAll({{"copy-made", 0}, {"copied", 0}, {"master-new", 0}, {"record", 1}, {"sightings", 0},
          {"sightings-done", 0}, {"done", 0}});
}

TEST_F(KilledMaintenance, AnUpdateKilledInTheRewriteNeverMisattributesASighting) {
  update_ = true;
  RunAll(RandomPoints(0));
}

TEST_F(KilledMaintenance, AnUpdateKilledLaterInTheRewriteNeverMisattributesASighting) {
  update_ = true;
  RunAll(RandomPoints(1));
}

TEST_F(KilledMaintenance, AnUpdateKilledStillLaterNeverMisattributesASighting) {
  update_ = true;
  RunAll(RandomPoints(2));
}

TEST_F(KilledMaintenance, AnUpdateKilledLastInTheRewriteNeverMisattributesASighting) {
  update_ = true;
  RunAll(RandomPoints(3));
}

}  // namespace
}  // namespace quillo
