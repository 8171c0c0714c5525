// The records of files written under a staging name: what a work that died
// left is removed at the next start, and said in one line; a running work's
// record, every file the record does not name as a staging file, and the
// earlier file under the real name are left as they are.
#include "core/io/staged_writes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>

#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Records(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("WRITING-", 0) == 0) names.push_back(name);
  }
  return names;
}

class StagedWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home);
    fs::create_directories(out);
  }

  // Runs `work` in a child that must die by SIGKILL, as a kill during the
  // work would.
  void Killed(const std::function<void()>& work) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      work();
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  test::TempDir dir;
  const fs::path home = dir / "home";
  const fs::path out = dir / "out";
};

TEST(StagedWriteRecordText, ReadsBackWhatIsWrittenAndRefusesWhatIsNotARecord) {
  StagedWriteRecord record;
  record.work = StagedWork::kEBirdExport;
  record.program = StagingProgram::kQuillo;
  record.name = "/data/My Exports/EB.CSV";
  record.files.push_back({"/data/My Exports/EB.CSV", FileIdentity{120, 1700000000123456789, 42}});
  record.files.push_back({"/data/My Exports/EB-2.CSV", std::nullopt});
  record.files.push_back({"/q/SAMPLE/line\nbreak\\.TXT", std::nullopt});
  const std::string text = StagedWriteHeadText(record) + StagedFileLine(record.files[0]) +
                           StagedFileLine(record.files[1]) + StagedFileLine(record.files[2]);
  StagedWriteRecord read;
  ASSERT_TRUE(ParseStagedWriteRecord(text, read)) << text;
  EXPECT_EQ(read, record);

  // A FILE line cut off as it was appended is not there.
  StagedWriteRecord torn;
  ASSERT_TRUE(ParseStagedWriteRecord(text + "FILE=- /data/My Ex", torn));
  EXPECT_EQ(torn, record);

  const std::string head = StagedWriteHeadText(record);
  const struct {
    const char* why;
    std::string text;
  } refused[] = {
      {"empty", ""},
      {"head cut off", head.substr(0, head.size() - 4)},
      {"another heading", "QUILLO IMPORT\n" + head.substr(head.find('\n') + 1)},
      {"unknown work", "QUILLO WRITING\nWORK=PRINT\nPROGRAM=QUILLO\nNAME=/a/B.CSV\n"},
      {"unknown program", "QUILLO WRITING\nWORK=COMMA\nPROGRAM=LIFTON\nNAME=/a/B.CSV\n"},
      {"no name", "QUILLO WRITING\nWORK=COMMA\nPROGRAM=QUILLO\n"},
      {"relative file", head + "FILE=- ../../etc/passwd\n"},
      {"folder for a file", head + "FILE=- /home/\n"},
      {"bad identity", head + "FILE=12/x/3 /a/B.CSV\n"},
      {"unknown line", head + "DELETE=/a/B.CSV\n"},
  };
  for (const auto& entry : refused) {
    StagedWriteRecord ignored;
    EXPECT_FALSE(ParseStagedWriteRecord(entry.text, ignored)) << entry.why;
  }
}

// Each work's staging names, and names that only look like them.
TEST(StagingNames, EachWorkRemovesOnlyItsOwnStagingNames) {
  const struct {
    StagedWork work;
    const char* file;
    const char* name;
    bool staging;
  } cases[] = {
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV.new~", true},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV", false},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV.part", false},
      {StagedWork::kCommaExport, "/o/E.CSV", "e.csv.new~", false},
      {StagedWork::kCommaExport, "/o/E.CSV", "F.CSV.new~", false},
      {StagedWork::kStreamExport, "/o/H24.FNR", "H24.FNR.new~", true},
      {StagedWork::kStreamSave, "/o/H24.STR", "H24.STR.new~", true},
      {StagedWork::kStreamSave, "/o/H24.STR", "H24.STR.new~.new~", false},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV.whole~", true},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV.whole~.new~", true},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV.new~", false},
      {StagedWork::kReportFile, "/o/SS.PDF", "SS.PDF.part", true},
      {StagedWork::kReportFile, "/o/SS.RTF", "SS.RTF.new~", true},
      {StagedWork::kReportFile, "/o/SS.PDF", "SS.PDF.BKP", false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ", true},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ.aB3xY9", true},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ.aB3xY", false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ.aB3-Y9", false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", "SAMPLE-new.QLZ", false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", "SAMPLE.QLZ", false},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(IsStagingNameOf(entry.work, entry.file, entry.name), entry.staging)
        << entry.file << " / " << entry.name;
}

// A work that ends, stops or fails takes its record with it; one still
// running is not taken for a dead one, whoever looks.
TEST_F(StagedWrites, ARunningWorkIsLeftAloneAndAnEndedOneLeavesNothing) {
  WriteBytes(out / "E.CSV.new~", "half");
  {
    StagedWrite record(home, StagedWork::kCommaExport, StagingProgram::kQuillo, out / "E.CSV",
                       {out / "E.CSV"});
    ASSERT_TRUE(record.Recorded());
    EXPECT_EQ(Records(home).size(), 1u);
    EXPECT_TRUE(ResolveCutWrites(home).empty());
    EXPECT_TRUE(fs::exists(out / "E.CSV.new~"));
    EXPECT_EQ(Records(home).size(), 1u);
  }
  EXPECT_TRUE(Records(home).empty());
  EXPECT_TRUE(ResolveCutWrites(home).empty());

  // Without a program folder nothing is recorded, and the work goes on.
  StagedWrite unrecorded;
  EXPECT_FALSE(unrecorded.Recorded());
  StagedWrite nowhere(dir / "missing", StagedWork::kBackup, StagingProgram::kArchiver,
                      out / "A.QLZ", {out / "A.QLZ"});
  EXPECT_FALSE(nowhere.Recorded());
}

// Killed while the comma file was half written: the next start removes the
// half file, keeps the earlier one and says both; the record goes.
TEST_F(StagedWrites, AKilledExportIsNamedWithItsFileAndItsHalfFileRemoved) {
  WriteBytes(out / "E.CSV", "an earlier export\r\n");
  WriteBytes(out / "F.CSV.new~", "another work's file");
  WriteBytes(out / "E.CSV.part", "not a comma export's name");
  Killed([&] {
    StagedWrite record(home, StagedWork::kCommaExport, StagingProgram::kQuillo, out / "E.CSV",
                       {out / "E.CSV"});
    WriteBytes(out / "E.CSV.new~", "\"half a li");
    ::raise(SIGKILL);
  });
  ASSERT_EQ(Records(home).size(), 1u);
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "The export of sightings to " + (out / "E.CSV").string() +
                " was cut short when Quillo stopped: E.CSV was not written; the earlier E.CSV is "
                "kept as it was. The half-written E.CSV.new~ was removed."});
  EXPECT_FALSE(fs::exists(out / "E.CSV.new~"));
  EXPECT_EQ(ReadBytes(out / "E.CSV"), "an earlier export\r\n");
  EXPECT_EQ(ReadBytes(out / "F.CSV.new~"), "another work's file");
  EXPECT_EQ(ReadBytes(out / "E.CSV.part"), "not a comma export's name");
  EXPECT_TRUE(Records(home).empty());
  // Said once only.
  EXPECT_TRUE(ResolveCutWriteNotices(home).empty());
}

// What the record shows of each file: not begun, half written, put in
// place whole before the kill, with and without an earlier file.
TEST_F(StagedWrites, EachFileOfAWorkIsToldAsTheKillLeftIt) {
  WriteBytes(out / "EB.CSV", "earlier first part");
  WriteBytes(out / "EB-3.CSV", "earlier third part");
  Killed([&] {
    StagedWrite record(home, StagedWork::kEBirdExport, StagingProgram::kQuillo, out / "EB.CSV");
    record.Add(out / "EB.CSV");
    WriteBytes(out / "EB.CSV.whole~", "whole first part");
    record.Add(out / "EB-2.CSV");
    WriteBytes(out / "EB-2.CSV.whole~.new~", "half");
    record.Add(out / "EB-3.CSV");
    record.Add(out / "EB-3.CSV");  // a retry
    ::raise(SIGKILL);
  });
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "The eBird export to " + (out / "EB.CSV").string() +
                " was cut short when Quillo stopped: EB.CSV, EB-2.CSV and EB-3.CSV were not "
                "written; the earlier EB.CSV and EB-3.CSV are kept as they were. The "
                "half-written EB.CSV.whole~ and EB-2.CSV.whole~.new~ were removed."});
  EXPECT_EQ(ReadBytes(out / "EB.CSV"), "earlier first part");
  EXPECT_FALSE(fs::exists(out / "EB-2.CSV"));

  // A backup killed after its archive was renamed into place, before its
  // record went: the archive is the new one, and nothing is removed.
  WriteBytes(out / "SAMPLE.QLZ", "older archive");
  Killed([&] {
    StagedWrite record(home, StagedWork::kBackup, StagingProgram::kArchiver, out / "SAMPLE.QLZ",
                       {out / "SAMPLE.QLZ"});
    WriteBytes(out / ".SAMPLE-new.QLZ", "a whole new archive");
    fs::rename(out / ".SAMPLE-new.QLZ", out / "SAMPLE.QLZ");
    ::raise(SIGKILL);
  });
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{"The backup to " + (out / "SAMPLE.QLZ").string() +
                                     " was cut short when the Quillo Backup Archiver stopped. It "
                                     "had finished SAMPLE.QLZ before it stopped."});
  EXPECT_EQ(ReadBytes(out / "SAMPLE.QLZ"), "a whole new archive");

  // Killed as the library wrote its temporary file of the work file; no
  // earlier archive of that name.
  Killed([&] {
    StagedWrite record(home, StagedWork::kBackup, StagingProgram::kQuillo, out / "NEW.QLZ",
                       {out / "NEW.QLZ"});
    WriteBytes(out / ".NEW-new.QLZ.Xy12Zq", "PK half");
    ::raise(SIGKILL);
  });
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{"The backup to " + (out / "NEW.QLZ").string() +
                                     " was cut short when Quillo stopped: NEW.QLZ was not "
                                     "written. The half-written .NEW-new.QLZ.Xy12Zq was "
                                     "removed."});
  EXPECT_FALSE(fs::exists(out / ".NEW-new.QLZ.Xy12Zq"));
}

// A record changed by hand names files of its own choosing: only staging
// names of its work beside them may go, and only regular files; never the
// file itself, a folder or what a link points at.
TEST_F(StagedWrites, ARecordChangedByHandRemovesNothingButStagingFiles) {
  fs::create_directories(out / "keep");
  WriteBytes(out / "victim.txt", "precious");
  WriteBytes(out / "target.txt", "pointed at");
  fs::create_symlink(out / "target.txt", out / "victim.txt.new~");
  fs::create_directories(out / "folder.CSV.new~");
  WriteBytes(out / "folder.CSV.new~" / "inside", "x");
  WriteBytes(home / "WRITING-1-1.RUN",
             "QUILLO WRITING\nWORK=COMMA\nPROGRAM=QUILLO\nNAME=" + (out / "victim.txt").string() +
                 "\nFILE=- " + (out / "victim.txt").string() + "\nFILE=- " +
                 (out / "folder.CSV").string() + "\nFILE=- " + (out / "keep").string() + "\n");
  const std::vector<CutWrite> cuts = ResolveCutWrites(home);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_TRUE(cuts[0].removed.empty());
  EXPECT_EQ(ReadBytes(out / "victim.txt"), "precious");
  EXPECT_EQ(ReadBytes(out / "target.txt"), "pointed at");
  EXPECT_TRUE(fs::is_symlink(out / "victim.txt.new~"));
  EXPECT_TRUE(fs::exists(out / "folder.CSV.new~" / "inside"));
  EXPECT_TRUE(fs::is_directory(out / "keep"));

  // A record that does not read removes nothing and says so; a head cut off
  // under its temporary name is dropped without a word.
  WriteBytes(out / "X.CSV.new~", "stays");
  WriteBytes(home / "WRITING-1-2.RUN",
             "QUILLO WRITING\nWORK=COMMA\nFILE=- " + (out / "X.CSV").string() + "\n");
  WriteBytes(home / "WRITING-1-3.RUN.new~", "QUILLO WRI");
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "A file was being written when a Quillo program stopped, but the record of that "
                "work " +
                (home / "WRITING-1-2.RUN").string() +
                " could not be read, so a half-written file it left may still be there. The "
                "record was removed."});
  EXPECT_EQ(ReadBytes(out / "X.CSV.new~"), "stays");
  EXPECT_TRUE(Records(home).empty());
}

}  // namespace
}  // namespace quillo
