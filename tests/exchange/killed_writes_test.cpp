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

#include "core/io/staged_writes.h"
#include "exchange/listing_export.h"
#include "exchange/zip_archive.h"
#include "tests/exchange/stream_fixture.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class KilledWrites : public test::ExportFixture {
 protected:
  // Runs `work` in a child that is killed once the meter passes half-way.
  void KilledHalfWay(const std::function<void(UiServices&)>& work) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      test::MeterLog dying;
      dying.FormsReady = true;
      dying.answers = {true, true, false};
      dying.on_meter = [](const test::MeterLog::Presented& shown) {
        if (shown.visible && shown.percent >= 50) ::raise(SIGKILL);
      };
      work(dying);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
};

TEST_F(KilledWrites, EachExportKilledHalfWayIsNamedAtTheNextStartAndItsHalfFileRemoved) {
  const fs::path csv = out / "E.CSV", str = out / "H24.STR", fnr = out / "H24.FNR";
  const struct {
    const char* name;
    std::function<void(UiServices&)> run;
    std::vector<std::string> staging;
    std::string said;
  } works[] = {
      {"comma export",
       [&](UiServices& dying) { ExportSightingsText(state, dying, sightings, listed, csv); },
       {"E.CSV.new~"},
       "The export of sightings to " + csv.string() +
           " was cut short when Quillo stopped: E.CSV was not written; the earlier E.CSV is "
           "kept as it was. The half-written E.CSV.new~ was removed."},
      {"stream export",
       [&](UiServices& dying) { ExportSightingsStream(state, dying, sightings, listed, str); },
       {"H24.FNR.new~", "H24.STR.new~"},
       "The export of sightings to the stream file " + str.string() +
           " was cut short when Quillo stopped: H24.STR and H24.FNR were not written; the "
           "earlier H24.STR and H24.FNR are kept as they were. The half-written H24.STR.new~ "
           "and H24.FNR.new~ were removed."},
      {"Write Stream to File",
       [&](UiServices& dying) { WriteStreamToFile(state, dying, Pick(str)); },
       {"H24.FNR.new~", "H24.STR.new~"},
       "The saving of the Sighting Record Stream to " + str.string() +
           " was cut short when Quillo stopped: H24.STR and H24.FNR were not written; the "
           "earlier H24.STR and H24.FNR are kept as they were. The half-written H24.STR.new~ "
           "and H24.FNR.new~ were removed."},
  };
  for (const auto& work : works) {
    SCOPED_TRACE(work.name);
    WriteBytes(csv, "an earlier export\r\n");
    WriteBytes(str, std::string(kStreamRecSize, 'S'));
    WriteBytes(fnr, std::string(kStreamNoteRecSize, 'N'));
    const std::map<std::string, std::string> before = Files();
    ASSERT_NO_FATAL_FAILURE(KilledHalfWay(work.run));
    std::map<std::string, std::string> left = Files();
    for (const std::string& staging : work.staging) {
      EXPECT_TRUE(left.count(staging)) << staging << " was not there to remove";
      left.erase(staging);
    }
    EXPECT_EQ(left, before);

    EXPECT_EQ(ResolveCutWriteNotices(state.ProgDir), std::vector<std::string>{work.said});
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
      if (name.rfind(".SAMPLE-new.QLZ", 0) == 0) half = name;
    ASSERT_FALSE(half.empty()) << "no half archive was there to remove";

    EXPECT_EQ(ResolveCutWriteNotices(state.ProgDir),
              std::vector<std::string>{"The backup to " + archive.string() +
                                       " was cut short when " + program.by +
                                       " stopped: SAMPLE.QLZ was not written; the earlier "
                                       "SAMPLE.QLZ is kept as it was. The half-written " +
                                       half + " was removed."});
    EXPECT_EQ(Files(), before);
  }
}

}  // namespace
}  // namespace quillo
