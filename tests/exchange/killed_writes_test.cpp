// Exports, stream files and backups killed half-way: the half-written file
// under its staging name is there until the next start of a program, which
// removes it, keeps the earlier file of the same name byte for byte, and
// says which work was cut and which file was not written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <optional>

#include "core/io/staged_writes.h"
#include "exchange/listing_export.h"
#include "exchange/zip_archive.h"
#include "tests/exchange/stream_fixture.h"
#include "tests/support/killed_half_way.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class KilledWrites : public test::ExportFixture {
 protected:
  // Runs `work` in a child that is killed once the meter passes half-way;
  // its questions are answered Yes, Yes, then No.
  static void KilledHalfWay(const std::function<void(UiServices&)>& work) {
    test::KilledHalfWay([&](test::MeterLog& dying) { work(dying); }, {true, true, false});
  }

  // The mark of the one work record in the program folder: the dead work's.
  std::string DeadMark() const {
    std::vector<std::string> marks;
    for (const fs::directory_entry& entry : fs::directory_iterator(state.ProgDir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("WRITING-", 0) == 0 && name.size() > 12 &&
          name.compare(name.size() - 4, 4, ".RUN") == 0)
        marks.push_back(name.substr(8, name.size() - 12));
    }
    return marks.size() == 1 ? marks.front() : std::to_string(marks.size()) + " records";
  }
};

TEST_F(KilledWrites, EachExportKilledHalfWayIsNamedAtTheNextStartAndItsHalfFileRemoved) {
  const fs::path csv = out / "E.CSV", str = out / "H24.STR", fnr = out / "H24.FNR";
  // The notes wait in memory until a block of them is full: half-way
  // through these listings no note file has been begun, so none is named or
  // left. The listed records that have no field note: their stream has no
  // note file at all.
  std::vector<int32_t> without_notes;
  for (size_t i = 0; i < listed.size(); ++i)
    if (i % 10 != 0) without_notes.push_back(listed[i]);
  const struct {
    const char* name;
    std::function<void(UiServices&)> run;
    StagedWork kind;
    std::vector<std::string> staged;  // the files whose staging files are left
    std::string said;                 // "~1" and "~2" stand for their names
  } works[] = {
      {"comma export",
       [&](UiServices& dying) { ExportSightingsText(state, dying, sightings, listed, csv); },
       StagedWork::kCommaExport,
       {"E.CSV"},
       "The export of sightings to " + csv.string() +
           " was cut short when Quillo stopped: E.CSV was not written; the earlier E.CSV is "
           "kept as it was. The half-written ~1 was removed."},
      {"stream export",
       [&](UiServices& dying) { ExportSightingsStream(state, dying, sightings, listed, str); },
       StagedWork::kStreamExport,
       {"H24.STR"},
       "The export of sightings to the stream file " + str.string() +
           " was cut short when Quillo stopped: H24.STR was not written; the earlier H24.STR is "
           "kept as it was. The half-written ~1 was removed."},
      {"stream export without notes",
       [&](UiServices& dying) {
         ExportSightingsStream(state, dying, sightings, without_notes, str);
       },
       StagedWork::kStreamExport,
       {"H24.STR"},
       "The export of sightings to the stream file " + str.string() +
           " was cut short when Quillo stopped: H24.STR was not written; the earlier H24.STR is "
           "kept as it was. The half-written ~1 was removed."},
      {"Write Stream to File",
       [&](UiServices& dying) { WriteStreamToFile(state, dying, Pick(str)); },
       StagedWork::kStreamSave,
       {"H24.STR"},
       "The saving of the Sighting Record Stream to " + str.string() +
           " was cut short when Quillo stopped: H24.STR was not written; the earlier H24.STR is "
           "kept as it was. The half-written ~1 was removed."},
  };
  for (const auto& work : works) {
    SCOPED_TRACE(work.name);
    WriteBytes(csv, "an earlier export\r\n");
    WriteBytes(str, std::string(kStreamRecSize, 'S'));
    WriteBytes(fnr, std::string(kStreamNoteRecSize, 'N'));
    const std::map<std::string, std::string> before = Files();
    ASSERT_NO_FATAL_FAILURE(KilledHalfWay(work.run));
    std::map<std::string, std::string> left = Files();
    const std::string mark = DeadMark();
    std::string said = work.said;
    for (size_t k = 0; k < work.staged.size(); ++k) {
      const std::string staging =
          StagingPathFor(work.kind, out / work.staged[k], mark).filename().string();
      EXPECT_TRUE(left.count(staging)) << staging << " was not there to remove";
      left.erase(staging);
      said.replace(said.find("~" + std::to_string(k + 1)), 2, staging);
    }
    // The lock the work held where it wrote, left unheld by the kill.
    const std::string lock = WorkLockPathFor(out, mark).filename().string();
    EXPECT_TRUE(left.count(lock)) << lock << " was not there";
    left.erase(lock);
    EXPECT_EQ(left, before);

    EXPECT_EQ(ResolveCutWriteNotices(state.ProgDir), std::vector<std::string>{said});
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(ResolveCutWriteNotices(state.ProgDir).empty());
  }
}

// A backup killed while the archive library writes it, by quillo and by the
// archiver: the next start removes the library's file and keeps the older
// archive.
TEST_F(KilledWrites, ABackupKilledHalfWayLeavesTheOlderArchiveAndNoHalfArchive) {
  const fs::path archive = out / "SAMPLE.QLZ";
  const struct {
    StagingProgram program;
    std::string by;
  } programs[] = {{StagingProgram::kQuillo, "Quillo"},
                  {StagingProgram::kArchiver, "the Quillo Backup Archiver"}};
  for (const auto& program : programs) {
    SCOPED_TRACE(program.by);
    WriteBytes(archive, "an older archive");
    const std::map<std::string, std::string> before = Files();
    ASSERT_NO_FATAL_FAILURE(KilledHalfWay([&](UiServices&) {
      ArchiveWriter writer;
      writer.RecordIn(state.ProgDir, program.program);
      std::string why;
      if (!writer.Create(archive, 1, &why)) return;
      std::vector<ArchiveSource> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(state.DataDir))
        if (entry.is_regular_file())
          files.push_back({entry.path(), entry.path().filename().string()});
      if (!writer.Add(files, &why)) return;
      ArchiveCloseHooks hooks;
      hooks.progress = [](int percent) {
        if (percent >= 50) ::raise(SIGKILL);
      };
      writer.SetHooks(hooks);
      writer.Close(&why);
    }));
    const std::map<std::string, std::string> left = Files();
    std::string half;
    for (const auto& [name, bytes] : left)
      if (name.rfind(".SAMPLE-new." + DeadMark() + ".QLZ", 0) == 0) half = name;
    ASSERT_FALSE(half.empty()) << "no half archive was there to remove";

    EXPECT_EQ(ResolveCutWriteNotices(state.ProgDir),
              std::vector<std::string>{"The backup to " + archive.string() +
                                       " was cut short when " + program.by +
                                       " stopped: SAMPLE.QLZ was not written; the earlier "
                                       "SAMPLE.QLZ is kept as it was. The half-written " +
                                       half +
                                       " was removed. To have this backup, back the data set up "
                                       "again: Utilities > Back Up Data in Quillo, or the "
                                       "archiver."});
    EXPECT_EQ(Files(), before);
  }
}

// Two program folders, one file: in folder A a comma export to X.CSV was
// killed half-way, its record left; in folder B a live export writes the
// same X.CSV. Coming to X.CSV, B's export removes A's dead half file, whose
// lock nobody holds, and names it. A start of each of the four programs on
// folder A while B's meter is past 30 % (quillo, the archiver, the restorer
// and the converter each resolve the program folder's records as they
// start) then finds nothing of A's work left to tell, drops its record, and
// never touches B's half file: B's export finishes whole and says so.
TEST_F(KilledWrites, AStartOnAnotherProgramFolderNeverRemovesALiveExportsFile) {
  const fs::path csv = out / "X.CSV";
  const fs::path folder_a = dir / "A", folder_b = state.ProgDir;
  fs::create_directories(folder_a);
  // What the live export writes when nothing disturbs it.
  test::MeterLog quiet;
  quiet.FormsReady = true;
  quiet.answers = {true, true, false};
  ASSERT_TRUE(ExportSightingsText(state, quiet, sightings, listed, out / "WHOLE.CSV"));
  const std::string whole = ReadBytes(out / "WHOLE.CSV");
  fs::remove(out / "WHOLE.CSV");

  const struct {
    const char* program;
    std::function<std::string()> start;
  } starts[] = {
      {"quillo",
       [&] {
         std::string said;
         for (const std::string& line : ResolveCutWriteNotices(folder_a)) said += line;
         return said;
       }},
      {"archiver", [&] { return ResolveCutWritesText(folder_a); }},
      {"restorer", [&] { return ResolveCutWritesText(folder_a); }},
      {"lifton",
       [&] {
         std::string said;
         for (const std::string& line : ResolveCutWriteNotices(folder_a)) said += line;
         return said;
       }},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.program);
    WriteBytes(csv, "an earlier export\r\n");
    state.ProgDir = folder_a;
    ASSERT_NO_FATAL_FAILURE(KilledHalfWay(
        [&](UiServices& dying) { ExportSightingsText(state, dying, sightings, listed, csv); }));
    state.ProgDir = folder_b;
    fs::path dead_half;
    for (const fs::directory_entry& entry : fs::directory_iterator(out))
      if (entry.path().filename().string().rfind("X.CSV.", 0) == 0) dead_half = entry.path();
    ASSERT_FALSE(dead_half.empty());

    std::optional<std::string> said;
    bool live_half_stayed = false;
    test::MeterLog live;
    live.FormsReady = true;
    live.answers = {true, true, false};
    live.on_meter = [&](const test::MeterLog::Presented& shown) {
      if (said || !shown.visible || shown.percent < 30) return;
      said = start.start();
      // B's own half file is still there, growing.
      for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("X.CSV.", 0) == 0 && entry.path() != dead_half) live_half_stayed = true;
      }
    };
    ASSERT_TRUE(ExportSightingsText(state, live, sightings, listed, csv));
    EXPECT_EQ(said, std::string());
    EXPECT_EQ(live.Texts("info"),
              std::vector<std::string>{"A file left in " + out.string() +
                                       " by a write that was cut short was removed: " +
                                       dead_half.filename().string() + "."});
    EXPECT_TRUE(live_half_stayed);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_a))
      ADD_FAILURE() << entry.path() << " was left in folder A";
    EXPECT_EQ(live.LastText().rfind("Export complete - " + csv.string(), 0), 0u) << live.LastText();
    EXPECT_EQ(ReadBytes(csv), whole);
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"X.CSV", whole}}));
  }
}

// A user copies the program folder while an export runs, as one does to
// back it up by hand: the copy holds the export's record, which no process
// holds.
// Each program started on the copy (quillo and the converter
// ResolveCutWriteNotices, the archiver and the restorer
// ResolveCutWritesText) leaves the live export's staging file alone and says
// nothing of it; the export ends writing its file whole. Started again once
// the export has ended, it drops the copied record without a word.
TEST_F(KilledWrites, AStartOnACopyOfTheProgramFolderLeavesALiveExportAlone) {
  const fs::path csv = out / "X.CSV";
  const fs::path live_home = state.ProgDir, copy_home = dir / "COPY";
  test::MeterLog quiet;
  quiet.FormsReady = true;
  quiet.answers = {true, true, false};
  ASSERT_TRUE(ExportSightingsText(state, quiet, sightings, listed, out / "WHOLE.CSV"));
  const std::string whole = ReadBytes(out / "WHOLE.CSV");
  fs::remove(out / "WHOLE.CSV");

  const struct {
    const char* program;
    std::function<std::string()> start;
  } starts[] = {
      {"quillo",
       [&] {
         std::string said;
         for (const std::string& line : ResolveCutWriteNotices(copy_home)) said += line;
         return said;
       }},
      {"archiver", [&] { return ResolveCutWritesText(copy_home); }},
      {"restorer", [&] { return ResolveCutWritesText(copy_home); }},
      {"lifton",
       [&] {
         std::string said;
         for (const std::string& line : ResolveCutWriteNotices(copy_home)) said += line;
         return said;
       }},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.program);
    WriteBytes(csv, "an earlier export\r\n");
    fs::remove_all(copy_home);
    std::string said = "(no start)";
    bool live_half_stayed = false;
    test::MeterLog live;
    live.FormsReady = true;
    live.answers = {true, true, false};
    live.on_meter = [&](const test::MeterLog::Presented& shown) {
      if (said != "(no start)" || !shown.visible || shown.percent < 30) return;
      // The program folder's files copied as they are, the export's record
      // among them.
      fs::create_directories(copy_home);
      for (const fs::directory_entry& entry : fs::directory_iterator(live_home))
        if (entry.is_regular_file())
          fs::copy_file(entry.path(), copy_home / entry.path().filename());
      said = start.start();
      for (const fs::directory_entry& entry : fs::directory_iterator(out))
        if (entry.path().filename().string().rfind("X.CSV.", 0) == 0) live_half_stayed = true;
    };
    ASSERT_TRUE(ExportSightingsText(state, live, sightings, listed, csv));
    EXPECT_EQ(said, "");
    EXPECT_TRUE(live_half_stayed);
    EXPECT_EQ(live.LastText().rfind("Export complete - " + csv.string(), 0), 0u) << live.LastText();
    EXPECT_EQ(ReadBytes(csv), whole);
    // Nothing of the work is left where it wrote, its lock file included.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"X.CSV", whole}}));
    // The copied record, its work ended: dropped, and nothing said.
    EXPECT_EQ(start.start(), "");
    for (const fs::directory_entry& entry : fs::directory_iterator(copy_home))
      EXPECT_NE(entry.path().filename().string().rfind("WRITING-", 0), 0u) << entry.path();
  }
}

}  // namespace
}  // namespace quillo
