// A renumbering killed at every step and at random points of the sighting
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
#include "tests/checklists/maintenance_fixture.h"
#include "tests/core/reference_fixtures.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kSightings = 20000;
constexpr int kSpecies = 400;

class KilledMaintenance : public test::MaintenanceData {
 protected:
  void SetUp() override {
    MaintenanceData::SetUp();
    for (int i = 0; i < kSpecies; ++i) {
      if (i % 10 == 0) AddFamily("Family " + std::to_string(i / 10));
      AddSpecies(10 + 5 * i, "Bird " + std::to_string(i), {}, i % 3 == 0);
    }
    Ready();
    WriteMaster();
    std::mt19937 random(41);
    ASSERT_TRUE(sightings->BeginSightingAdds());
    for (int i = 0; i < kSightings; ++i) {
      SightingRecType record;
      record.species = static_cast<int16_t>(10 + 5 * (random() % kSpecies));
      record.place = static_cast<int16_t>(1801 + random() % 5);
      record.date = 760101 + static_cast<int32_t>(random() % 28);
      record.comment = "sighting " + std::to_string(i);
      record.quantity = static_cast<uint16_t>(i % 7);
      int32_t ref = 0;
      ASSERT_TRUE(sightings->AddOpenSightingRecord(record, ref));
    }
    ASSERT_TRUE(sightings->CloseSF());
    // An update list with the same birds 7 apart.
    SpeciesList update;
    for (int i = 0; i < kSpecies; ++i)
      update.Append(test::Species(7 * (i + 1), "Bird " + std::to_string(i)), 0);
    std::ofstream(state.DataDir / "MASTER.UPD", std::ios::binary) << MasterFileBytes(update);
    fs::create_directories(dir / "kept");
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX", "MASTER.QLO", "MASTER.UPD"})
      fs::copy_file(state.DataDir / name, dir / "kept" / name);
    const auto names = MasterNames(state.DataDir / "MASTER.QLO");
    for (const auto& [ref, record] : Records())
      before_.emplace(ref, std::make_pair(names.at(record.species), record));
  }

  // Puts the data set back as it was made, files and lists.
  void Restore() {
    for (const auto& entry : fs::directory_iterator(state.DataDir)) fs::remove(entry.path());
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX", "MASTER.QLO", "MASTER.UPD"})
      fs::copy_file(dir / "kept" / name, state.DataDir / name);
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
    ASSERT_EQ(names.size(), static_cast<size_t>(kSpecies));
    // An update is either not applied at all or applied whole.
    EXPECT_EQ(fs::exists(state.DataDir / "MASTER.UPD"), names.contains(10));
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
  bool update_ = false;
  void RunAll(const std::vector<std::pair<std::string, int64_t>>& points) {
    for (const auto& [step, records] : points) {
      SCOPED_TRACE(step + " " + std::to_string(records));
      Restore();
      RunKilledAt(step, records);
      OpenAndCheck();
      if (HasFatalFailure()) return;
    }
  }

  // Twenty points of the rewrite, in two tests of ten to keep each short.
  static std::vector<std::pair<std::string, int64_t>> RandomPoints(int half) {
    std::mt19937 random(2026);
    std::vector<std::pair<std::string, int64_t>> points;
    for (int i = 0; i < 20; ++i) {
      const int64_t at = 1 + random() % kSightings;
      if (i / 10 == half) points.emplace_back("record", at);
    }
    return points;
  }
};

TEST_F(KilledMaintenance, RenumberingKilledAfterEachStepNeverMisattributesASighting) {
  RunAll({{"copied", 0},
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

TEST_F(KilledMaintenance, AnUpdateKilledAnywhereNeverMisattributesASighting) {
  update_ = true;
  std::vector<std::pair<std::string, int64_t>> points = {
      {"copied", 0}, {"master-new", 0}, {"sightings", 0}, {"sightings-done", 0}, {"done", 0}};
  for (const auto& point : RandomPoints(0))
    if (points.size() < 10) points.push_back(point);
  RunAll(points);
}

}  // namespace
}  // namespace quillo
