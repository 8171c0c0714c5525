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

#include "core/io/safe_replace.h"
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

  // The FILE line's <before> of what is under `file` now.
  std::string IdentityText(const fs::path& file) {
    const std::optional<FileIdentity> identity = IdentityOf(file);
    return std::to_string(identity->size) + "/" + std::to_string(identity->modified) + "/" +
           std::to_string(identity->inode);
  }

  // The mark of the one record in the program folder: the dead work's.
  std::string OnlyMark() const {
    const std::vector<std::string> names = Records(home);
    if (names.size() != 1) return "(" + std::to_string(names.size()) + " records)";
    const std::string& name = names.front();
    return name.substr(8, name.size() - 8 - 4);  // WRITING-<mark>.RUN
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

// Each work's staging names, and names that only look like them: a work's
// names carry its mark; a record of the earlier version, with none, had
// the one shared name of its file.
TEST(StagingNames, EachWorkRemovesOnlyItsOwnStagingNames) {
  const std::string mark = "123-4-0a1b2c3d";
  const struct {
    StagedWork work;
    const char* file;
    std::string name;
    const char* mark;  // empty: the earlier version's record
    bool staging;
  } cases[] = {
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV." + mark + ".new~", mark.c_str(), true},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV.123-4-0a1b2c3e.new~", mark.c_str(), false},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV.new~", mark.c_str(), false},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV", mark.c_str(), false},
      {StagedWork::kCommaExport, "/o/E.CSV", "e.csv." + mark + ".new~", mark.c_str(), false},
      {StagedWork::kCommaExport, "/o/E.CSV", "F.CSV." + mark + ".new~", mark.c_str(), false},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV." + mark + ".whole~", mark.c_str(), false},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV.1-1.new~", "1-1", false},
      {StagedWork::kStreamExport, "/o/H24.FNR", "H24.FNR." + mark + ".new~", mark.c_str(), true},
      {StagedWork::kStreamSave, "/o/H24.STR", "H24.STR." + mark + ".new~.new~", mark.c_str(),
       false},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV." + mark + ".whole~", mark.c_str(), true},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV." + mark + ".new~", mark.c_str(), true},
      {StagedWork::kReportFile, "/o/SS.PDF", "SS.PDF." + mark + ".new~", mark.c_str(), true},
      {StagedWork::kReportFile, "/o/SS.PDF", "SS.PDF.part", mark.c_str(), false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new." + mark + ".QLZ", mark.c_str(), true},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new." + mark + ".QLZ.aB3xY9", mark.c_str(),
       true},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new." + mark + ".QLZ.aB3-Y9", mark.c_str(),
       false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ", mark.c_str(), false},
      // The earlier version's names.
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV.new~", "", true},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV." + mark + ".new~", "", false},
      {StagedWork::kCommaExport, "/o/E.CSV", "E.CSV.part", "", false},
      {StagedWork::kStreamSave, "/o/H24.STR", "H24.STR.new~.new~", "", false},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV.whole~", "", true},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV.whole~.new~", "", true},
      {StagedWork::kEBirdExport, "/o/EB-2.CSV", "EB-2.CSV.new~", "", false},
      {StagedWork::kReportFile, "/o/SS.PDF", "SS.PDF.part", "", true},
      {StagedWork::kReportFile, "/o/SS.RTF", "SS.RTF.new~", "", true},
      {StagedWork::kReportFile, "/o/SS.PDF", "SS.PDF.BKP", "", false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ", "", true},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ.aB3xY9", "", true},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", ".SAMPLE-new.QLZ.aB3xY", "", false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", "SAMPLE-new.QLZ", "", false},
      {StagedWork::kBackup, "/b/SAMPLE.QLZ", "SAMPLE.QLZ", "", false},
  };
  for (const auto& entry : cases) {
    const bool staging = *entry.mark == '\0'
                             ? IsEarlierStagingNameOf(entry.work, entry.file, entry.name)
                             : IsStagingNameOf(entry.work, entry.file, entry.name, entry.mark);
    EXPECT_EQ(staging, entry.staging) << entry.file << " / " << entry.name << " / " << entry.mark;
  }
  // Two works never share a staging name, nor a mark.
  StagedWrite first, second;
  EXPECT_NE(first.StagingFor("/o/E.CSV"), second.StagingFor("/o/E.CSV"));
  EXPECT_TRUE(IsWorkMark(first.Mark())) << first.Mark();
  EXPECT_TRUE(IsStagingNameOf(StagedWork::kCommaExport, "/o/E.CSV",
                              first.StagingFor("/o/E.CSV").filename().string(), first.Mark()));
}

// A work that ends, stops or fails takes its record with it; one still
// running is not taken for a dead one, whoever looks.
TEST_F(StagedWrites, ARunningWorkIsLeftAloneAndAnEndedOneLeavesNothing) {
  {
    StagedWrite record(home, StagedWork::kCommaExport, StagingProgram::kQuillo, out / "E.CSV",
                       {out / "E.CSV"});
    ASSERT_TRUE(record.Recorded());
    EXPECT_EQ(record.RecordPath().filename(), "WRITING-" + record.Mark() + ".RUN");
    WriteBytes(record.StagingFor(out / "E.CSV"), "half");
    EXPECT_EQ(Records(home).size(), 1u);
    EXPECT_TRUE(ResolveCutWrites(home).empty());
    EXPECT_TRUE(fs::exists(record.StagingFor(out / "E.CSV")));
    EXPECT_EQ(Records(home).size(), 1u);
    fs::remove(record.StagingFor(out / "E.CSV"));
  }
  EXPECT_TRUE(Records(home).empty());
  EXPECT_TRUE(ResolveCutWrites(home).empty());

  // Without a program folder nothing is recorded, and the work goes on
  // under names of its own.
  StagedWrite unrecorded;
  EXPECT_FALSE(unrecorded.Recorded());
  EXPECT_TRUE(IsWorkMark(unrecorded.Mark()));
  StagedWrite nowhere(dir / "missing", StagedWork::kBackup, StagingProgram::kArchiver,
                      out / "A.QLZ", {out / "A.QLZ"});
  EXPECT_FALSE(nowhere.Recorded());
  EXPECT_NE(nowhere.StagingFor(out / "A.QLZ"), unrecorded.StagingFor(out / "A.QLZ"));
}

// Killed while the comma file was half written: the next start removes the
// half file, keeps the earlier one and says both; the record goes. The
// staging files of other works of the same file, a running one's and one
// of the earlier version's, are not its own and stay.
TEST_F(StagedWrites, AKilledExportIsNamedWithItsFileAndItsHalfFileRemoved) {
  WriteBytes(out / "E.CSV", "an earlier export\r\n");
  WriteBytes(out / "F.CSV.new~", "another work's file");
  WriteBytes(out / "E.CSV.part", "not a comma export's name");
  WriteBytes(out / "E.CSV.new~", "the earlier version's running export");
  StagedWrite running(dir / "other home", StagedWork::kCommaExport, StagingProgram::kQuillo,
                      out / "E.CSV", {out / "E.CSV"});
  WriteBytes(running.StagingFor(out / "E.CSV"), "a running export of another program folder");
  Killed([&] {
    StagedWrite record(home, StagedWork::kCommaExport, StagingProgram::kQuillo, out / "E.CSV",
                       {out / "E.CSV"});
    WriteBytes(record.StagingFor(out / "E.CSV"), "\"half a li");
    ::raise(SIGKILL);
  });
  const std::string mark = OnlyMark();
  const fs::path half = StagingPathFor(StagedWork::kCommaExport, out / "E.CSV", mark);
  ASSERT_TRUE(fs::exists(half)) << half;
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{"The export of sightings to " + (out / "E.CSV").string() +
                                     " was cut short when Quillo stopped: E.CSV was not written; "
                                     "the earlier E.CSV is kept as it was. The half-written " +
                                     half.filename().string() + " was removed."});
  EXPECT_FALSE(fs::exists(half));
  EXPECT_EQ(ReadBytes(out / "E.CSV"), "an earlier export\r\n");
  EXPECT_EQ(ReadBytes(out / "F.CSV.new~"), "another work's file");
  EXPECT_EQ(ReadBytes(out / "E.CSV.part"), "not a comma export's name");
  EXPECT_EQ(ReadBytes(out / "E.CSV.new~"), "the earlier version's running export");
  EXPECT_EQ(ReadBytes(running.StagingFor(out / "E.CSV")),
            "a running export of another program folder");
  EXPECT_TRUE(Records(home).empty());
  // Said once only.
  EXPECT_TRUE(ResolveCutWriteNotices(home).empty());
}

// A record the earlier version left names no mark: its work wrote under the
// one shared staging name of its file, which the next start removes as that
// version did; a staging name of this version's works is not its own.
TEST_F(StagedWrites, ARecordOfTheEarlierVersionRemovesItsSharedStagingName) {
  WriteBytes(out / "E.CSV", "an earlier export\r\n");
  WriteBytes(out / "E.CSV.new~", "\"half a li");
  const fs::path marked = StagingPathFor(StagedWork::kCommaExport, out / "E.CSV", "9-9-0a1b2c3d");
  WriteBytes(marked, "another work's file");
  StagedWriteRecord record;
  record.name = out / "E.CSV";
  record.files.push_back({out / "E.CSV", IdentityOf(out / "E.CSV")});
  WriteBytes(home / "WRITING-77-1.RUN",
             StagedWriteHeadText(record) + StagedFileLine(record.files[0]));
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "The export of sightings to " + (out / "E.CSV").string() +
                " was cut short when Quillo stopped: E.CSV was not written; the earlier E.CSV is "
                "kept as it was. The half-written E.CSV.new~ was removed."});
  EXPECT_FALSE(fs::exists(out / "E.CSV.new~"));
  EXPECT_EQ(ReadBytes(marked), "another work's file");
  EXPECT_TRUE(Records(home).empty());
}

// What the record shows of each file: not begun, half written, put in
// place whole before the kill, with and without an earlier file.
TEST_F(StagedWrites, EachFileOfAWorkIsToldAsTheKillLeftIt) {
  WriteBytes(out / "EB.CSV", "earlier first part");
  WriteBytes(out / "EB-3.CSV", "earlier third part");
  Killed([&] {
    StagedWrite record(home, StagedWork::kEBirdExport, StagingProgram::kQuillo, out / "EB.CSV");
    record.Add(out / "EB.CSV");
    WriteBytes(record.StagingFor(out / "EB.CSV", StagingPart::kWaiting), "whole first part");
    record.Add(out / "EB-2.CSV");
    WriteBytes(record.StagingFor(out / "EB-2.CSV"), "half");
    record.Add(out / "EB-3.CSV");
    record.Add(out / "EB-3.CSV");  // a retry
    ::raise(SIGKILL);
  });
  std::string mark = OnlyMark();
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "The eBird export to " + (out / "EB.CSV").string() +
                " was cut short when Quillo stopped: EB.CSV, EB-2.CSV and EB-3.CSV were not "
                "written; the earlier EB.CSV and EB-3.CSV are kept as they were. The "
                "half-written EB.CSV." +
                mark + ".whole~ and EB-2.CSV." + mark + ".new~ were removed."});
  EXPECT_EQ(ReadBytes(out / "EB.CSV"), "earlier first part");
  EXPECT_FALSE(fs::exists(out / "EB-2.CSV"));

  // A backup killed after its archive was renamed into place, before its
  // record went: the archive is the new one, and nothing is removed.
  WriteBytes(out / "SAMPLE.QLZ", "older archive");
  Killed([&] {
    StagedWrite record(home, StagedWork::kBackup, StagingProgram::kArchiver, out / "SAMPLE.QLZ",
                       {out / "SAMPLE.QLZ"});
    WriteBytes(record.StagingFor(out / "SAMPLE.QLZ"), "a whole new archive");
    fs::rename(record.StagingFor(out / "SAMPLE.QLZ"), out / "SAMPLE.QLZ");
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
    fs::path temporary = record.StagingFor(out / "NEW.QLZ");
    temporary += ".Xy12Zq";
    WriteBytes(temporary, "PK half");
    ::raise(SIGKILL);
  });
  mark = OnlyMark();
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{"The backup to " + (out / "NEW.QLZ").string() +
                                     " was cut short when Quillo stopped: NEW.QLZ was not "
                                     "written. The half-written .NEW-new." +
                                     mark +
                                     ".QLZ.Xy12Zq was removed. To have this backup, back the "
                                     "data set up again: Utilities > Back Up Data in Quillo, or "
                                     "the archiver."});
  EXPECT_FALSE(fs::exists(out / (".NEW-new." + mark + ".QLZ.Xy12Zq")));
}

// The words of a cut work: files named once and counted when there are
// many (an eBird export cut into a hundred files), every count with its
// thousands separator.
TEST(CutWriteWords, ManyFilesAreNamedOnceAndCounted) {
  auto files = [](int count) {
    std::vector<fs::path> names;
    for (int n = 1; n <= count; ++n)
      names.push_back(n == 1 ? fs::path("/o/EB.CSV")
                             : fs::path("/o/EB-" + std::to_string(n) + ".CSV"));
    return names;
  };
  auto staged = [](const std::vector<fs::path>& names) {
    std::vector<fs::path> half;
    for (const fs::path& name : names) half.push_back(name.string() + ".1-1-0a1b2c3d.whole~");
    return half;
  };
  const std::string head = "The eBird export to /o/EB.CSV was cut short when Quillo stopped";
  const struct {
    const char* why;
    std::vector<fs::path> not_written, kept, written, removed;
    std::string said;
  } cases[] = {
      {"three files, named",
       files(3),
       {files(3)[0]},
       {},
       {files(3)[1]},
       head + ": EB.CSV, EB-2.CSV and EB-3.CSV were not written; the earlier EB.CSV is kept as "
              "it was. The half-written EB-2.CSV was removed."},
      {"107 files, each earlier one kept",
       files(107),
       files(107),
       {},
       staged(files(107)),
       head + ": 107 files (EB.CSV, EB-2.CSV ... EB-107.CSV) were not written; the earlier "
              "files of those names are kept as they were. 107 half-written files were "
              "removed."},
      {"1,200 files, some kept, one removed",
       files(1200),
       files(2),
       {},
       {files(1)[0]},
       head + ": 1,200 files (EB.CSV, EB-2.CSV ... EB-1200.CSV) were not written; the earlier "
              "files of 2 of those names are kept as they were. 1 half-written file was "
              "removed."},
      {"some finished before the kill",
       {fs::path("/o/EB-5.CSV"), fs::path("/o/EB-6.CSV")},
       {},
       files(4),
       {},
       head + ": EB-5.CSV and EB-6.CSV were not written. It had finished 4 files (EB.CSV, "
              "EB-2.CSV ... EB-4.CSV) before it stopped."},
  };
  for (const auto& entry : cases) {
    CutWrite cut;
    cut.record.work = StagedWork::kEBirdExport;
    cut.record.name = "/o/EB.CSV";
    cut.not_written = entry.not_written;
    cut.kept = entry.kept;
    cut.written = entry.written;
    cut.removed = entry.removed;
    EXPECT_EQ(CutWriteNotice(cut), entry.said) << entry.why;
  }
}
// A record changed by hand names files of its own choosing: only staging
// names of its work beside them may go, and only regular files; never the
// file itself, a folder or what a link points at.
TEST_F(StagedWrites, ARecordChangedByHandRemovesNothingButStagingFiles) {
  // A record of the earlier version (no mark in its name) and one of this
  // version, each with a link and a folder under its staging names, and a
  // link and a folder under the names of the files it names: nothing it
  // did not make goes, and it is not said to have finished any of them.
  for (const std::string mark : {std::string("1-1"), std::string("1-1-0a1b2c3d")}) {
    SCOPED_TRACE(mark);
    fs::remove_all(out);
    fs::create_directories(out / "keep");
    WriteBytes(out / "victim.txt", "precious");
    WriteBytes(out / "target.txt", "pointed at");
    fs::create_symlink(out / "target.txt", out / "link.CSV");
    const bool earlier = !IsWorkMark(mark);
    auto staging = [&](const char* file) {
      return earlier ? TemporaryFor(out / file)
                     : StagingPathFor(StagedWork::kCommaExport, out / file, mark);
    };
    fs::create_symlink(out / "target.txt", staging("victim.txt"));
    fs::create_directories(staging("folder.CSV"));
    WriteBytes(staging("folder.CSV") / "inside", "x");
    WriteBytes(home / ("WRITING-" + mark + ".RUN"),
               "QUILLO WRITING\nWORK=COMMA\nPROGRAM=QUILLO\nNAME=" + (out / "victim.txt").string() +
                   "\nFILE=" + IdentityText(out / "victim.txt") + " " +
                   (out / "victim.txt").string() + "\nFILE=- " + (out / "folder.CSV").string() +
                   "\nFILE=- " + (out / "keep").string() + "\nFILE=- " +
                   (out / "link.CSV").string() + "\n");
    const std::vector<CutWrite> cuts = ResolveCutWrites(home);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_TRUE(cuts[0].removed.empty());
    EXPECT_TRUE(cuts[0].written.empty());
    EXPECT_EQ(CutWriteNotice(cuts[0]).find("It had finished"), std::string::npos)
        << CutWriteNotice(cuts[0]);
    EXPECT_EQ(ReadBytes(out / "victim.txt"), "precious");
    EXPECT_EQ(ReadBytes(out / "target.txt"), "pointed at");
    EXPECT_TRUE(fs::is_symlink(staging("victim.txt")));
    EXPECT_TRUE(fs::is_symlink(out / "link.CSV"));
    EXPECT_TRUE(fs::exists(staging("folder.CSV") / "inside"));
    EXPECT_TRUE(fs::is_directory(out / "keep"));
  }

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
