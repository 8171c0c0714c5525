// The start after a long writer was cut short: a restore killed while it
// moved the backup's files into place, a renumbering or a master checklist
// update killed after its new master was in place and before the indexes
// were rebuilt. The opening, as quillo makes it, puts the data set right and
// says so in one message, and asks nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <fstream>
#include <map>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "checklists/master_renumber.h"
#include "checklists/master_update.h"
#include "core/files/maintenance_marker.h"
#include "core/files/master_file.h"
#include "core/files/options.h"
#include "core/files/sighting_check.h"
#include "core/io/safe_replace.h"
#include "core/rules/taxon_lists.h"
#include "data/home_builder.h"
#include "entry/windows/name_form.h"
#include "exchange/archive_restore.h"
#include "exchange/zip_archive.h"
#include "mainwin/main_window.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home_opening.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class InterruptedWorkOpening : public test::SampleHomeOpening {
 protected:
  // The data set's sighting file passes the whole check (every key of
  // every index names its own record), read after the program is gone.
  void ExpectSightingsSound() {
    Stop();
    engine::IsamStart(0, 24);
    test::ScriptedUi quiet;
    SightingFile file(quiet, (data() / "SIGHTING").string());
    ASSERT_TRUE(file.OpenSF()) << engine::IsamError;
    const SightingCheckResult checked = CheckSightingFileWhole(file);
    file.CloseSF();
    EXPECT_TRUE(checked.sound) << checked.fault;
    EXPECT_GT(checked.records, 0);
  }

  // What the opening's one message says about the subspecies file, which
  // the opening builds when it is missing (it went with the old species
  // numbers after a renumbering or an update).
  std::string SubspeciesLine() const {
    return fs::exists(data() / "SSDATA.DAT")
               ? std::string()
               : "\n\rThe Subspecies File will be built too -- this will take a while.";
  }
};

// The data set holds notes; its backup holds every file of it, the notes
// with other contents, and some notes more.
class RestoreCutShort : public InterruptedWorkOpening {
 protected:
  void SetUp() override {
    InterruptedWorkOpening::SetUp();
    std::vector<ArchiveSource> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(data()))
      if (entry.is_regular_file())
        files.push_back({entry.path(), entry.path().filename().string()});
    fs::create_directories(dir / "backup/NOTES");
    for (int i = 0; i < kNotes + 3; ++i) {
      const std::string name = "NOTES/N" + std::to_string(i) + ".TXT";
      test::WriteFile(dir / "backup" / name, "as backed up " + std::to_string(i));
      files.push_back({dir / "backup" / name, name});
    }
    ArchiveWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(archive, 1, &error) && writer.Add(files, &error) &&
                writer.Close(&error))
        << error;
    moves = files.size() + 1;  // and the rebuild request
    fs::create_directories(data() / "NOTES");
    for (int i = 0; i < kNotes; ++i)
      test::WriteFile(data() / ("NOTES/N" + std::to_string(i) + ".TXT"), "old");
    fs::copy(home(), dir / "pristine", fs::copy_options::recursive);
  }
  void ResetHome() {
    Stop();
    fs::remove_all(home());
    fs::copy(dir / "pristine", home(), fs::copy_options::recursive);
  }
  // The notes as they are: all as backed up, or all as they were.
  void ExpectNotes(bool restored) {
    for (int i = 0; i < kNotes + 3; ++i) {
      const fs::path note = data() / ("NOTES/N" + std::to_string(i) + ".TXT");
      if (restored) {
        EXPECT_EQ(test::ReadFile(note), "as backed up " + std::to_string(i)) << note;
      } else if (i < kNotes) {
        EXPECT_EQ(test::ReadFile(note), "old") << note;
      } else {
        EXPECT_FALSE(fs::exists(note)) << note;
      }
    }
    EXPECT_FALSE(fs::exists(data() / "QLZ-RESTORE.TMP"));
    EXPECT_FALSE(fs::exists(data() / "REBUILD.NOW"));
  }

  static constexpr int kNotes = 6;
  fs::path archive = dir / "SAMPLE.QLZ";
  size_t moves = 0;
};

TEST_F(RestoreCutShort, AfterAnyMoveTheOpeningFinishesItAndSaysSoOnce) {
  for (size_t moved = 0; moved <= moves; ++moved) {
    SCOPED_TRACE(moved);
    ResetHome();
    RestoreOptions options;
    options.cut = [moved](const std::string& at, size_t n) { return at == "moving" && n == moved; };
    ASSERT_FALSE(ExtractArchive(archive, data(), options).ok);
    const std::string subspecies = SubspeciesLine();
    ASSERT_TRUE(Start());
    EXPECT_EQ(OnlyMessage(),
              "The restore of " + data().string() + " from the backup file " + archive.string() +
                  " was cut short after every file of the backup had been read.\n\rIt has now "
                  "been finished: the data set holds the backup's files.\n\rThe sighting file's "
                  "indexes were rebuilt after the restore." +
                  subspecies);
    ExpectNotes(true);
    ExpectSightingsSound();
    if (HasFailure()) return;
  }
}

// A restorer process killed with SIGKILL half way through its moves.
TEST_F(RestoreCutShort, KilledHalfWayTheOpeningFinishesIt) {
  ResetHome();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RestoreOptions options;
    options.cut = [this](const std::string& at, size_t n) {
      if (at == "moving" && n == moves / 2) ::raise(SIGKILL);
      return false;
    };
    ExtractArchive(archive, data(), options);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_TRUE(Start());
  EXPECT_NE(OnlyMessage().find("It has now been finished"), std::string::npos);
  ExpectNotes(true);
  ExpectSightingsSound();
}

// Cut while the backup was being read: nothing had moved, the files read so
// far go, and the user is told.
TEST_F(RestoreCutShort, DuringTheExtractionNothingChangesAndTheUserIsTold) {
  ResetHome();
  RestoreOptions options;
  options.cut = [](const std::string& at, size_t n) { return at == "extracting" && n == 5; };
  ASSERT_FALSE(ExtractArchive(archive, data(), options).ok);
  ASSERT_TRUE(fs::exists(data() / "QLZ-RESTORE.TMP"));
  const std::string subspecies = SubspeciesLine();
  ASSERT_TRUE(Start());
  EXPECT_EQ(OnlyMessage(),
            "The restore of " + data().string() + " from the backup file " + archive.string() +
                " was cut short while the backup was being read.\n\rNothing in the data set was "
                "changed; the files read so far were removed." +
                subspecies);
  ExpectNotes(false);
}

// A renumbering or an update run in a child that is killed at a step, as a
// kill of quillo during the run would leave the data set.
class MaintenanceKilled : public InterruptedWorkOpening {
 protected:
  void RunKilledAt(bool update, const std::string& step) {
    if (update) {
      AppState copy;
      copy.DataDir = data();
      test::ScriptedUi quiet;
      ASSERT_TRUE(LoadMaster(copy, quiet));
      for (SpeciesNode* node = copy.WorldList.head(); node; node = node->next)
        if (!node->record.IsFamily())
          node->record.species_number = static_cast<int16_t>(node->record.species_number * 2);
      test::WriteFile(data() / "MASTER.UPD", MasterFileBytes(copy.WorldList));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::ScriptedUi quiet;
      AppState run;
      run.ProgDir = home();
      run.DataDir = data();
      if (!LoadMaster(run, quiet)) _exit(2);
      SetWorldMode(run);
      engine::IsamStart(0, 24);
      SightingFile sightings(quiet, (data() / "SIGHTING").string());
      auto checkpoint = [&step](const std::string& at, int64_t) {
        if (at == step) ::raise(SIGKILL);
      };
      if (update) {
        UpdatePlan plan = PlanUpdate(run, sightings);
        if (!plan.allowed) _exit(2);
        SpeciesRewrite rewrite;
        rewrite.operation = MaintenanceOperation::kUpdate;
        rewrite.new_numbers = plan.new_numbers;
        rewrite.master_bytes = plan.master_bytes;
        rewrite.checkpoint = checkpoint;
        _exit(RunSpeciesRewrite(run, quiet, sightings, rewrite) == RewriteOutcome::kDone ? 0 : 4);
      }
      RenumberPlan plan = PlanRenumber(run, sightings);
      if (!plan.allowed) _exit(2);
      RenumberHooks hooks;
      hooks.checkpoint = checkpoint;
      _exit(RunRenumber(run, quiet, sightings, plan, hooks) == RewriteOutcome::kDone ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (step.empty()) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
  }
};

// Killed after the new master was in place ("done": only the index rebuild
// was left) or just before ("sightings-done": the next start swaps it in).
// Either way the next start rebuilds the indexes without calling the file
// damaged, asks nothing and says in one message what it finished.
TEST_F(MaintenanceKilled, AfterTheSwapTheOpeningRebuildsWithoutAskingAndSaysSoOnce) {
  const std::string improper = "Quillo was improperly terminated when last used.\n\r";
  const std::string power_off = "\n\rPower off only after exiting Quillo with File/Exit.";
  const struct {
    bool update;
    const char* step;
    std::string said;  // and the subspecies line, when the file is built
    bool proper_exit = false;
  } cases[] = {
      {false, "done",
       improper +
           "The sighting file's indexes were rebuilt after the master checklist was renumbered."},
      {false, "sightings-done",
       improper +
           "The last Renumber Master Checklist was interrupted after every sighting was "
           "rewritten.\n\rIt has now been finished.\n\rThe sighting file's indexes were rebuilt."},
      {true, "done",
       improper +
           "The sighting file's indexes were rebuilt, as the last master checklist update or "
           "renumbering asked."},
      {true, "sightings-done",
       improper +
           "The last Update Master Checklist was interrupted after every sighting was "
           "rewritten.\n\rIt has now been finished.\n\rThe sighting file's indexes were rebuilt."},
      // An update that ran to its end; quillo then closed as it should.
      {true, "", "Updating records --- Master Checklist update.\n\rThis could take a while.", true},
      // A renumbering that ran to its end, its subspecies file gone as
      // quillo's menu item leaves it; then quillo was killed.
      {false, "",
       improper +
           "The sighting file was checked, and the seen and checklist marks were set again from "
           "your sightings."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.update ? "update " : "renumber ") + c.step);
    FreshHome();
    RunKilledAt(c.update, c.step);
    // The subspecies file goes with the old numbers, as quillo's menu items
    // and the opening's finish leave it.
    fs::remove(data() / "SSDATA.DAT");
    fs::remove(data() / "SSDATA.IX");
    SetProperExit(c.proper_exit);
    const std::string subspecies = SubspeciesLine();
    EXPECT_NE(subspecies, "");
    ASSERT_TRUE(Start()) << ui.LastText();
    EXPECT_EQ(OnlyMessage(), c.said + subspecies + (c.proper_exit ? "" : power_off));
    EXPECT_FALSE(fs::exists(data() / "REBUILD.NOW"));
    EXPECT_FALSE(fs::exists(data() / "MAINTAIN.RUN"));
    ExpectSightingsSound();
    if (HasFailure()) return;
  }
}

// The master checklist update from its Start button, run in a child that is
// killed at a step: before its rewrite (the name changes saved, the match
// made, the user ready) or during it. The next start says in one message
// that the update was cut short, whether its name changes are in, that the
// sightings and their numbers are as before, and how to run it again.
class UpdateCutShort : public MaintenanceKilled {
 protected:
  // MASTER.UPD with every number doubled and the first three species with
  // sightings renamed, and the name table that renames them.
  void WriteUpdateWithNewNames() {
    AppState copy;
    copy.DataDir = data();
    test::ScriptedUi quiet;
    ASSERT_TRUE(LoadMaster(copy, quiet));
    std::set<int16_t> seen;
    for (const auto& [ref, species] : SpeciesOfEveryRecord()) seen.insert(species);
    std::vector<NameChange> changes;
    for (SpeciesNode* node = copy.WorldList.head(); node; node = node->next) {
      if (node->record.IsFamily()) continue;
      if (changes.size() < 3 && seen.contains(node->record.species_number)) {
        changes.emplace_back(node->record.english_name, "Renamed " + node->record.english_name);
        node->record.english_name = changes.back().second.substr(0, 36);
        changes.back().second = node->record.english_name;
      }
      node->record.species_number = static_cast<int16_t>(node->record.species_number * 2);
    }
    ASSERT_EQ(changes.size(), 3u);
    renames = changes;
    test::WriteFile(data() / "MASTER.UPD", MasterFileBytes(copy.WorldList));
    test::WriteFile(data() / "NEWNAMES11.QLO", NameTableBytes(changes));
  }

  // The species number of every live sighting by record number, read with
  // no program running.
  std::map<int32_t, int16_t> SpeciesOfEveryRecord() {
    Stop();
    engine::IsamStart(0, 24);
    std::map<int32_t, int16_t> species;
    {
      test::ScriptedUi quiet;
      SightingFile file(quiet, (data() / "SIGHTING").string());
      EXPECT_TRUE(file.OpenSF()) << engine::IsamError;
      std::array<uint8_t, kSightingRecSize> buffer{};
      for (int32_t ref = 1; ref < engine::FileLen(file.SightFile()); ++ref) {
        engine::GetRec(file.SightFile(), ref, buffer);
        const SightingRecType record = UnpackSighting(buffer.data());
        if (record.link == 0) species.emplace(ref, record.species);
      }
      file.CloseSF();
    }
    engine::IsamStop();
    return species;
  }

  std::set<std::string> MasterNamesOnDisk() {
    AppState loaded;
    loaded.DataDir = data();
    test::ScriptedUi quiet;
    EXPECT_TRUE(LoadMaster(loaded, quiet));
    std::set<std::string> names;
    for (SpeciesNode* node = loaded.WorldList.head(); node; node = node->next)
      names.insert(node->record.english_name);
    return names;
  }

  // The update as its Start button runs it (backed up, names applied,
  // ready), killed at `step`; for "record", after `records` records.
  void RunUpdateKilledAt(const std::string& step, int64_t records) {
    Stop();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::ScriptedUi quiet;
      quiet.answers = {true, true, true};
      AppState run;
      run.ProgDir = home();
      run.DataDir = data();
      if (!LoadMaster(run, quiet)) _exit(2);
      SetWorldMode(run);
      engine::IsamStart(0, 24);
      SightingFile sightings(quiet, (data() / "SIGHTING").string());
      UpdateHooks hooks;
      hooks.checkpoint = [&](const std::string& at, int64_t count) {
        if (at == step && (step != "record" || count == records)) ::raise(SIGKILL);
      };
      RunMasterUpdate(run, quiet, sightings, hooks);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  std::vector<NameChange> renames;
};

TEST_F(UpdateCutShort, AtEveryStepBeforeTheSightingsAreDoneTheNextStartSaysSoOnce) {
  const std::string head =
      "Quillo was improperly terminated when last used.\n\rThe last Update Master Checklist "
      "was cut short.\n\r";
  const std::string names_in =
      "Its English-name changes are in the master checklist; the sightings and the species "
      "numbering are as they were before it.";
  const std::string nothing =
      "Nothing was changed: the sightings and the master checklist are as they were before it.";
  const std::string again =
      "\n\rUtilities > Update Master Checklist (from update file) runs it again while "
      "MASTER.UPD is in the data-set folder.";
  const struct {
    const char* step;
    int64_t records;
    bool names_in;
  } cases[] = {
      {"started", 0, false},  // at the name question
      {"names", 0, true},     // the name changes saved
      {"matched", 0, true},   // "There were no exceptions --- update continuing"
      {"ready", 0, true},     // "Are you ready to update your data?" answered
      {"copied", 0, true},    // the sighting file copied
      {"record", 20, true},   // part way through the sightings
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step));
    FreshHome();
    ASSERT_NO_FATAL_FAILURE(WriteUpdateWithNewNames());
    const std::map<int32_t, int16_t> before = SpeciesOfEveryRecord();
    const std::string update = test::ReadFile(data() / "MASTER.UPD");
    ASSERT_NO_FATAL_FAILURE(RunUpdateKilledAt(c.step, c.records));
    SetProperExit(false);
    const std::string subspecies = SubspeciesLine();
    ASSERT_TRUE(Start()) << ui.LastText();
    // Then what the opening did about the indexes, and the end's own words.
    const std::string said = OnlyMessage();
    EXPECT_EQ(said.rfind(head + (c.names_in ? names_in : nothing) + again, 0), 0u) << said;
    const std::string end = subspecies + "\n\rPower off only after exiting Quillo with File/Exit.";
    EXPECT_TRUE(said.size() > end.size() &&
                said.compare(said.size() - end.size(), end.size(), end) == 0)
        << said;
    Stop();
    const std::set<std::string> names = MasterNamesOnDisk();
    for (const auto& [old_name, new_name] : renames) {
      EXPECT_EQ(names.contains(new_name), c.names_in) << new_name;
      EXPECT_EQ(names.contains(old_name), !c.names_in) << old_name;
    }
    EXPECT_EQ(SpeciesOfEveryRecord(), before);
    EXPECT_EQ(test::ReadFile(data() / "MASTER.UPD"), update);
    for (const char* gone : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW"})
      EXPECT_FALSE(fs::exists(data() / gone)) << gone;
    ExpectSightingsSound();
    if (HasFailure()) return;
  }
}

// Killed just after the update copied the sightings, while it wrote the
// marker of that step: the new marker (whole, or cut off) is still under the
// safe writer's temporary name beside the old one. The next start undoes the
// update as it does at "ready", and leaves nothing of the run behind.
TEST_F(UpdateCutShort, WhileTheCopiesWereMarkedTheNextStartLeavesNoMarkerBehind) {
  const std::string head =
      "Quillo was improperly terminated when last used.\n\rThe last Update Master Checklist "
      "was cut short.\n\rIts English-name changes are in the master checklist";
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "the new marker whole" : "the new marker cut off");
    FreshHome();
    ASSERT_NO_FATAL_FAILURE(WriteUpdateWithNewNames());
    const std::map<int32_t, int16_t> before = SpeciesOfEveryRecord();
    ASSERT_NO_FATAL_FAILURE(RunUpdateKilledAt("ready", 0));
    // What the rewrite had done when it was killed: the copies made, the
    // marker that says so not yet renamed into place.
    ASSERT_TRUE(fs::exists(data() / "MAINTAIN.RUN"));
    fs::copy_file(data() / "SIGHTING.DAT", data() / "SIGHTING.MDT");
    fs::copy_file(data() / "SIGHTING.IX", data() / "SIGHTING.MIX");
    MaintenanceMarker copied{MaintenanceOperation::kUpdate,
                             MaintenancePhase::kCopied,
                             {"MASTER.NEW", "REBUILD.NOW"},
                             true};
    const std::string text = MaintenanceMarkerText(copied);
    test::WriteFile(data() / "MAINTAIN.RUN.new~", whole ? text : text.substr(0, text.size() / 2));
    SetProperExit(false);
    ASSERT_TRUE(Start()) << ui.LastText();
    EXPECT_EQ(OnlyMessage().rfind(head, 0), 0u) << ui.LastText();
    Stop();
    for (const char* gone : {"MAINTAIN.RUN.new~", "MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX",
                             "MASTER.NEW", "REBUILD.NOW"})
      EXPECT_FALSE(fs::exists(data() / gone)) << gone;
    EXPECT_EQ(SpeciesOfEveryRecord(), before);
    EXPECT_TRUE(fs::exists(data() / "MASTER.UPD"));
    ExpectSightingsSound();
    if (HasFailure()) return;
  }
}

// Saves killed before their rename leave the writer's temporary file beside
// the file they saved, or beside its backup copy; the opening deletes those
// of the data set's own files, and nothing that is the user's, and names the
// user's files whose save was cut.
TEST_F(InterruptedWorkOpening, TheOpeningDeletesWhatCutShortSavesLeftAndNothingElse) {
  const std::vector<std::string> leftovers = {
      "MAINTAIN.RUN.new~", "PLACES.QLO.new~", "PLACES.BKP.new~",  "MASTER.BKP.new~",
      "CHKLIST.QLO.new~",  "trips.qlo.new~",  "REPORTS.STO.new~", "ASSOCIAT.QLO.new~",
      "COUNTY.TMP.new~",   "REBUILD.NOW.new~"};
  for (const std::string& name : leftovers) test::WriteFile(data() / name, "half a save");
  const std::string places = test::ReadFile(data() / "PLACES.QLO");
  // The user's own files, and a folder where a leftover could be.
  test::WriteFile(data() / "MY NOTES.TXT.new~", "mine");
  test::WriteFile(data() / "PLACES.QLO.new", "mine too");
  fs::create_directories(data() / "WORLDSEL.QLO.new~");
  SetProperExit(true);
  ASSERT_TRUE(Start()) << ui.LastText();
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(data() / name)) << name;
  for (const char* kept : {"MY NOTES.TXT.new~", "PLACES.QLO.new", "WORLDSEL.QLO.new~"})
    EXPECT_TRUE(fs::exists(data() / kept)) << kept;
  EXPECT_EQ(test::ReadFile(data() / "PLACES.QLO"), places);
  // The files they were saving are as they were: each save of the user's
  // own work that was cut short is told once, by the file's name, and the
  // program's work files not at all.
  auto cut = [](const std::string& words) {
    return "A save of " + words +
           " was cut short: the file is as it was before that save, so the last change made "
           "there before Quillo stopped is not in it.";
  };
  EXPECT_EQ(OnlyMessage(), cut("the master checklist (MASTER.QLO)") + "\n\r" +
                               cut("the places table (PLACES.QLO)") + "\n\r" +
                               cut("the checklists (CHKLIST.QLO)") + "\n\r" +
                               cut("the stored reports (REPORTS.STO)") + "\n\r" +
                               cut("the trip log (TRIPS.QLO)") + "\n\r" +
                               cut("the eBird associations (ASSOCIAT.QLO)"));
  for (const auto& shown : ui.shown) EXPECT_EQ(shown.text.find(".new~"), std::string::npos);
}

}  // namespace
}  // namespace quillo
