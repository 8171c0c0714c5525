// Certification, the mass place change and the continent scan killed
// (SIGKILL) after the copy and at random points of their writes: after the
// next opening's resolution of the marker, the sighting file is byte for
// byte what it was before the run, or what the whole run makes of it, and
// nothing of the run is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "checklists/continent_scan.h"
#include "checklists/data_set_certify.h"
#include "checklists/mass_place_change.h"
#include "core/files/maintenance_marker.h"
#include "tests/checklists/maintenance_fixture.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_nation_picker.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// SetUp builds kSightings records spread over kSpecies species, numbered 10, 13, 16 and so on up
// to 607.
constexpr int kSightings = 8000;
constexpr int kSpecies = 200;

enum class Operation { kCertify, kMassPlace, kScan };

class KilledSightingRun : public test::MaintenanceData {
 protected:
  void SetUp() override {
    MaintenanceData::SetUp();
    for (int i = 0; i < kSpecies; ++i) AddSpecies(10 + 3 * i, "Bird " + std::to_string(i));
    Ready();
    const int places[] = {StatePlace("TX"), StatePlace("CA"), StatePlace("AK"),
                          test::kKenyaNation, AreaPlace("Africa")};
    // A fixed seed makes the data set, and with it before_ and after_, the same on every run.
    std::mt19937 random(42);
    std::vector<SightingRecType> records;
    for (int i = 0; i < kSightings; ++i) {
      SightingRecType record;
      // A roll below 2 gives a species from 9000 to 9049, which is not in the checklist, and a
      // roll of exactly 2 gives place 999, which is none of the five places; every other record
      // uses a listed species.
      const unsigned roll = random() % 100;
      record.species = static_cast<int16_t>(roll < 2 ? 9000 + random() % 50
                                                     : 10 + 3 * (random() % kSpecies));
      record.place = static_cast<int16_t>(roll == 2 ? 999 : places[random() % 5]);
      // Only records at the Africa area carry the nation "KE"; all the others carry "..".
      record.nation = record.place == AreaPlace("Africa") ? "KE" : "..";
      record.date = 760101 + static_cast<int32_t>(random() % 28);
      record.comment = "sighting " + std::to_string(i);
      records.push_back(record);
    }
    std::vector<int32_t> refs;
    ASSERT_TRUE(sightings->BeginSightingAdds());
    ASSERT_TRUE(sightings->AddOpenSightingRecords(records, refs));
    ASSERT_TRUE(sightings->CloseSF());
    // The sighting files are copied aside so that Restore can return each kill point to the same
    // start.
    fs::create_directories(dir / "kept");
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"})
      fs::copy_file(state.DataDir / name, dir / "kept" / name);
    before_ = Contents();
  }

  std::string Contents() const {
    return ReadBytes(state.DataDir / "SIGHTING.DAT") + "|" +
           ReadBytes(state.DataDir / "SIGHTING.IX");
  }

  void Restore() {
    // Restore first empties the data directory, which removes any marker or scratch file a killed
    // child left, and then copies the kept files back.
    for (const auto& entry : fs::directory_iterator(state.DataDir)) fs::remove(entry.path());
    for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"})
      fs::copy_file(dir / "kept" / name, state.DataDir / name);
  }

  // The run as the user starts it; `checkpoint` may stop it anywhere.
  bool Run(const RunCheckpoint& checkpoint) {
    // Each operation reports its steps to `checkpoint`: "started", "copied", "record" with a
    // running count, "written", "rebuilt" and "done".
    switch (operation_) {
      case Operation::kCertify: {
        // Certification asks one question, and the scripted answer is yes.
        ui.answers = {true};
        CertifyHooks hooks;
        hooks.checkpoint = checkpoint;
        return CertifyDataSet(state, ui, *sightings, hooks);
      }
      case Operation::kMassPlace: {
        MassPlaceChoice choice;
        choice.SwapCurrentPlace = static_cast<int16_t>(StatePlace("TX"));
        choice.SwapNewPlace = static_cast<int16_t>(StatePlace("CA"));
        choice.SwapNewKeyWord = PadKeyWord("moved");
        test::ScriptedNationPicker picker;
        return RunMassPlaceChange(state, ui, *sightings, picker, choice, checkpoint).done;
      }
      case Operation::kScan:
        return ScanForConts(state, ui, *sightings, checkpoint).completed;
    }
    return false;
  }

  // What the whole run makes of the data set, and how many records it writes.
  void RunWhole() {
    Restore();
    int64_t written = 0;
    // The checkpoint keeps only the last record count it sees; that count becomes written_ and
    // bounds the random kill points.
    ASSERT_TRUE(Run([&](const std::string& step, int64_t count) {
      if (step == "record") written = count;
    }));
    after_ = Contents();
    written_ = written;
    // The run has to change the data and write more than 10 records, or the record kill points
    // would not land inside a real rewrite.
    ASSERT_NE(after_, before_);
    ASSERT_GT(written_, 10);
  }

  void RunKilledAt(const std::string& step, int64_t records) {
    // The run goes in a forked child so that SIGKILL ends only the child, and the parent then
    // finds the files as a sudden stop leaves them.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Run([&](const std::string& at, int64_t count) {
        // For "record" the kill waits for the exact count; every other step kills at its first
        // report.
        if (at == step && (step != "record" || count == records)) ::raise(SIGKILL);
      });
      // Reaching _exit(3) means the kill point never came, and the parent's WIFSIGNALED check then
      // fails and shows status 3.
      _exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  }

  void OpenAndCheck(bool finished) {
    // Resolving the marker is what the next opening does: it must either roll the run back or
    // finish it, and it must leave none of the marker or scratch copies behind.
    const MaintenanceResolution resolved = ResolveMaintenanceMarker(state.DataDir, ui);
    EXPECT_NE(resolved, MaintenanceResolution::kFailed) << ui.LastText();
    for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX"})
      EXPECT_FALSE(fs::exists(state.DataDir / name)) << name;
    const std::string contents = Contents();
    // Only a kill at "done" expects the finished data; every earlier kill expects the data as it
    // was before, and a rollback.
    if (finished) {
      EXPECT_TRUE(contents == after_) << "not the finished run";
    } else {
      EXPECT_TRUE(contents == before_) << "not the data set as it was";
      EXPECT_EQ(resolved, MaintenanceResolution::kRolledBack);
    }
    // The sighting file must also open normally after resolution.
    ASSERT_TRUE(sightings->OpenSF());
    sightings->CloseSF();
  }

  void KillEverywhere(Operation operation) {
    operation_ = operation;
    if (operation == Operation::kScan) {
      // The scan needs every place to be in the table: the data set is
      // certified first, as the scan's own text advises.
      ui.answers = {true};
      // For the scan, the certified files become the kept copies and the new before_, so every
      // kill is compared with the certified set.
      ASSERT_TRUE(CertifyDataSet(state, ui, *sightings));
      for (const char* name : {"SIGHTING.DAT", "SIGHTING.IX"})
        fs::copy_file(state.DataDir / name, dir / "kept" / name,
                      fs::copy_options::overwrite_existing);
      before_ = Contents();
    }
    RunWhole();
    if (HasFatalFailure()) return;
    // The fixed points cover the start, the copy, the first and last record, the end of writing
    // and the rebuild; eight random record counts and "done" follow.
    std::vector<std::pair<std::string, int64_t>> points = {
        {"started", 0}, {"copied", 0},  {"record", 1},
        {"record", written_}, {"written", 0}, {"rebuilt", 0}};
    std::mt19937 random(2026 + static_cast<int>(operation));
    // 1 + random() % written_ always falls between 1 and written_, so every one of these points is
    // reached in the whole run.
    for (int i = 0; i < 8; ++i) points.emplace_back("record", 1 + random() % written_);
    points.emplace_back("done", 0);
    for (const auto& [step, records] : points) {
      SCOPED_TRACE(step + " " + std::to_string(records));
      Restore();
      RunKilledAt(step, records);
      OpenAndCheck(step == "done");
      if (HasFatalFailure()) return;
      // Stopped before its copies were whole: the next start names the run
      // and says nothing changed.
      if (step == "started") {
        // The titles are indexed by the Operation value, so their order must follow the enum.
        static const char* const kTitles[] = {"Certify Data Set Quality", "Mass Place Change",
                                              "Nation / Continent Scan"};
        // rfind with position 0 returns 0 only when the last message begins with this text.
        EXPECT_EQ(ui.LastText().rfind(std::string("The last ") +
                                          kTitles[static_cast<int>(operation)] +
                                          " did not finish.\n\rNothing was changed",
                                      0),
                  0u)
            << ui.LastText();
      }
    }
  }

  // KillEverywhere and RunWhole set these fields, and the kill checks read them afterward.
  Operation operation_ = Operation::kCertify;
  std::string before_;
  std::string after_;
  int64_t written_ = 0;
};

TEST_F(KilledSightingRun, CertificationKilledAnywhereLeavesTheFileWholeAsBeforeOrAfter) {
  KillEverywhere(Operation::kCertify);
}

TEST_F(KilledSightingRun, MassPlaceChangeKilledAnywhereLeavesTheFileWholeAsBeforeOrAfter) {
  KillEverywhere(Operation::kMassPlace);
}

TEST_F(KilledSightingRun, ContinentScanKilledAnywhereLeavesTheFileWholeAsBeforeOrAfter) {
  KillEverywhere(Operation::kScan);
}

}  // namespace
}  // namespace quillo
