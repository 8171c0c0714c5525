// The records of files written under a staging name: what a work that died
// left is removed at the next start, and said in one line; a running work's
// record, every file the record does not name as a staging file, and the
// earlier file under the real name are left as they are.
#include "core/io/staged_writes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>

#include "core/io/safe_replace.h"
#include "tests/support/killed_half_way.h"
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

// The lock files of works in a folder.
std::vector<std::string> Locks(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("WRITING-", 0) == 0 && name.find(".LCK") != std::string::npos)
      names.push_back(name);
  }
  return names;
}

// The number of a process that has ended, for the marks of records left by
// the earlier versions.
std::string EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return std::to_string(child);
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
    ASSERT_NO_FATAL_FAILURE(test::KilledInAChild(work));
  }

  // A comma export to out/E.CSV killed with a line half written: by `then`,
  // given the work's record, or else at once.
  void KilledWhileExporting(const std::function<void(StagedWrite&)>& then = {}) {
    Killed([&] {
      StagedWrite record(home, StagedWork::kCommaExport, StagingProgram::kQuillo, out / "E.CSV",
                         {out / "E.CSV"});
      WriteBytes(record.StagingFor(out / "E.CSV"), "\"half a li");
      if (then) then(record);
      ::raise(SIGKILL);
    });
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
  record.began = 1700000000987654321;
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
      {"began twice", head + "BEGAN=12\n"},
      {"began not a time", "QUILLO WRITING\nWORK=COMMA\nPROGRAM=QUILLO\nBEGAN=-5\nNAME=/a/B.CSV\n"},
  };
  // The earlier versions' records had no BEGAN.
  StagedWriteRecord earlier = record;
  earlier.began.reset();
  StagedWriteRecord read_earlier;
  ASSERT_TRUE(ParseStagedWriteRecord(StagedWriteHeadText(earlier), read_earlier));
  EXPECT_FALSE(read_earlier.began.has_value());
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
    // The work holds its lock where it writes.
    EXPECT_EQ(Locks(out), std::vector<std::string>{"WRITING-" + record.Mark() + ".LCK"});
    EXPECT_EQ(WorkLockPathFor(out, record.Mark()), out / Locks(out).front());
    WriteBytes(record.StagingFor(out / "E.CSV"), "half");
    EXPECT_EQ(Records(home).size(), 1u);
    EXPECT_TRUE(ResolveCutWrites(home).empty());
    EXPECT_TRUE(fs::exists(record.StagingFor(out / "E.CSV")));
    EXPECT_EQ(Records(home).size(), 1u);
    fs::remove(record.StagingFor(out / "E.CSV"));
  }
  EXPECT_TRUE(Records(home).empty());
  EXPECT_TRUE(Locks(out).empty());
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

// A record copied with its program folder (a user's copy made by hand) is
// held by nobody: whether its work runs is told by the lock the work holds
// where it writes. A start on the copy leaves a running work's staging file
// and says nothing; once the work has ended the copy goes without a word;
// a dead work is told once, by whichever program folder starts first.
TEST_F(StagedWrites, ACopiedRecordIsNeverTakenForADeadWork) {
  const fs::path copy = dir / "copy";
  fs::create_directories(copy);
  auto copy_records = [&] {
    for (const std::string& name : Records(home))
      fs::copy_file(home / name, copy / name, fs::copy_options::overwrite_existing);
  };
  {
    StagedWrite export_work(home, StagedWork::kCommaExport, StagingProgram::kQuillo, out / "E.CSV",
                            {out / "E.CSV"});
    WriteBytes(export_work.StagingFor(out / "E.CSV"), "half");
    // Gathering its records, before the first file: the record has no FILE
    // line yet.
    StagedWrite ebird(home, StagedWork::kEBirdExport, StagingProgram::kQuillo, out / "EB.CSV");
    copy_records();
    ASSERT_EQ(Records(copy).size(), 2u);
    EXPECT_TRUE(ResolveCutWriteNotices(copy).empty());
    EXPECT_EQ(ReadBytes(export_work.StagingFor(out / "E.CSV")), "half");
    EXPECT_EQ(Records(copy).size(), 2u);
    fs::remove(export_work.StagingFor(out / "E.CSV"));
  }
  // Both works ended: the copies go, and nothing is said.
  EXPECT_TRUE(ResolveCutWriteNotices(copy).empty());
  EXPECT_TRUE(Records(copy).empty());
  EXPECT_TRUE(Locks(out).empty());

  // A killed work's record, copied before any start: told once.
  WriteBytes(out / "E.CSV", "an earlier export\r\n");
  KilledWhileExporting();
  copy_records();
  const std::string half =
      StagingPathFor(StagedWork::kCommaExport, out / "E.CSV", OnlyMark()).filename().string();
  EXPECT_EQ(ResolveCutWriteNotices(copy),
            std::vector<std::string>{"The export of sightings to " + (out / "E.CSV").string() +
                                     " was cut short when Quillo stopped: E.CSV was not written; "
                                     "the earlier E.CSV is kept as it was. The half-written " +
                                     half + " was removed."});
  EXPECT_TRUE(ResolveCutWriteNotices(home).empty());
  EXPECT_TRUE(Records(home).empty());
  EXPECT_TRUE(Records(copy).empty());
  EXPECT_TRUE(Locks(out).empty());
  EXPECT_EQ(ReadBytes(out / "E.CSV"), "an earlier export\r\n");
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
  KilledWhileExporting();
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
  EXPECT_TRUE(Locks(out).empty());
  // Said once only.
  EXPECT_TRUE(ResolveCutWriteNotices(home).empty());
}

// A record the earlier version left names no mark: its work wrote under the
// one shared staging name of its file, which the next start removes as that
// version did; a staging name of this version's works is not its own. It
// held no lock where it wrote: while a process of its number runs, its work
// may, and the record waits for a later start.
TEST_F(StagedWrites, ARecordOfTheEarlierVersionRemovesItsSharedStagingName) {
  WriteBytes(out / "E.CSV", "an earlier export\r\n");
  WriteBytes(out / "E.CSV.new~", "\"half a li");
  const fs::path marked = StagedWrite().StagingFor(out / "E.CSV");
  WriteBytes(marked, "another work's file");
  StagedWriteRecord record;
  record.name = out / "E.CSV";
  record.files.push_back({out / "E.CSV", IdentityOf(out / "E.CSV")});
  const std::string text = StagedWriteHeadText(record) + StagedFileLine(record.files[0]);
  WriteBytes(home / ("WRITING-" + std::to_string(::getpid()) + "-1.RUN"), text);
  EXPECT_TRUE(ResolveCutWriteNotices(home).empty());
  EXPECT_EQ(ReadBytes(out / "E.CSV.new~"), "\"half a li");
  fs::remove(home / ("WRITING-" + std::to_string(::getpid()) + "-1.RUN"));
  WriteBytes(home / ("WRITING-" + EndedProcess() + "-1.RUN"), text);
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
  ASSERT_TRUE(fs::exists(
      StagingPathFor(StagedWork::kEBirdExport, out / "EB.CSV", mark, StagingPart::kWaiting)));
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "The eBird export to " + (out / "EB.CSV").string() +
                " was cut short when Quillo stopped: EB.CSV, EB-2.CSV and EB-3.CSV were not "
                "written; the earlier EB.CSV and EB-3.CSV are kept as they were. The "
                "half-written upload file and the whole upload file that waited to be put in "
                "place were removed."});
  EXPECT_FALSE(fs::exists(
      StagingPathFor(StagedWork::kEBirdExport, out / "EB.CSV", mark, StagingPart::kWaiting)));
  EXPECT_FALSE(fs::exists(StagingPathFor(StagedWork::kEBirdExport, out / "EB-2.CSV", mark)));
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

// The words of a cut eBird export: its upload files named as one run by
// the first and last when there are many (an export cut into a hundred
// files), the check listing apart and by its name alone, what was removed
// told by what it was, every count with its thousands separator.
TEST(CutWriteWords, ManyFilesAreNamedOnceAndCounted) {
  auto files = [](int count) {
    std::vector<fs::path> names;
    for (int n = 1; n <= count; ++n)
      names.push_back(n == 1 ? fs::path("/o/EB.CSV")
                             : fs::path("/o/EB-" + std::to_string(n) + ".CSV"));
    return names;
  };
  auto with = [](std::vector<fs::path> names, const fs::path& more) {
    names.push_back(more);
    return names;
  };
  const fs::path listing = "/home/ann/quillo/SAMPLE/ETESTER.TXT";
  const std::string head = "The eBird export to /o/EB.CSV was cut short when Quillo stopped";
  const struct {
    const char* why;
    std::vector<fs::path> not_written, kept, written, half_written, waiting;
    std::string said;
  } cases[] = {
      {"three files, named",
       files(3),
       {files(3)[0]},
       {},
       {files(3)[1]},
       {},
       head + ": EB.CSV, EB-2.CSV and EB-3.CSV were not written; the earlier EB.CSV is kept as "
              "it was. The half-written upload file was removed."},
      {"killed in the check listing, 107 upload files waiting, each earlier one kept",
       with(files(107), listing),
       with(files(107), listing),
       {},
       {listing},
       files(107),
       head + ": 107 upload files (EB.CSV ... EB-107.CSV) and the check listing ETESTER.TXT "
              "were not written; the earlier files of those names are kept as they were. The "
              "half-written check listing and the 107 whole upload files that waited to be put "
              "in place were removed."},
      {"one upload file waiting, the check listing half written",
       {files(1)[0], listing},
       {listing},
       {},
       {listing},
       files(1),
       head + ": EB.CSV and the check listing ETESTER.TXT were not written; the earlier "
              "ETESTER.TXT is kept as it was. The half-written check listing and the whole "
              "upload file that waited to be put in place were removed."},
      {"1,200 files, some kept, one removed",
       files(1200),
       files(2),
       {},
       {files(1)[0]},
       {},
       head + ": 1,200 upload files (EB.CSV ... EB-1200.CSV) were not written; the earlier "
              "files of 2 of those names are kept as they were. The half-written upload file "
              "was removed."},
      {"1,200 files, one kept",
       files(1200),
       files(1),
       {},
       {},
       {},
       head + ": 1,200 upload files (EB.CSV ... EB-1200.CSV) were not written; the earlier "
              "file of one of those names is kept as it was."},
      {"some finished before the kill",
       {fs::path("/o/EB-5.CSV"), fs::path("/o/EB-6.CSV")},
       {},
       with(files(4), listing),
       {},
       {},
       head + ": EB-5.CSV and EB-6.CSV were not written. It had finished 4 upload files "
              "(EB.CSV ... EB-4.CSV) and the check listing ETESTER.TXT before it stopped."},
  };
  for (const auto& entry : cases) {
    CutWrite cut;
    cut.record.work = StagedWork::kEBirdExport;
    cut.record.name = "/o/EB.CSV";
    cut.not_written = entry.not_written;
    cut.kept = entry.kept;
    cut.written = entry.written;
    cut.half_written = entry.half_written;
    cut.waiting = entry.waiting;
    for (const fs::path& file : entry.half_written) cut.removed.push_back(file.string() + ".x");
    for (const fs::path& file : entry.waiting) cut.removed.push_back(file.string() + ".y");
    EXPECT_EQ(CutWriteNotice(cut), entry.said) << entry.why;
  }
}

// A record changed by hand names files of its own choosing: only staging
// names of its work beside them may go, and only regular files; never the
// file itself, a folder or what a link points at. Nothing untrue is said of
// a file the work did not make: a record of this version that names one of
// the user's own files, older than the work, does not say the work finished
// it, and a folder that holds no lock of the work is not the work's at all.
TEST_F(StagedWrites, ARecordChangedByHandRemovesNothingButStagingFiles) {
  // A record of the earlier version (no mark in its name), one of the
  // version before this (a mark, no BEGAN) and one of this version, each
  // with a link and a folder under its staging names, and a link and a
  // folder under the names of the files it names: nothing it did not make
  // goes, and it is not said to have finished any of them.
  const std::string ended = EndedProcess();
  for (const std::string& mark : {ended + "-1", ended + "-1-0a1b2c3d", ended + "-2-0a1b2c3d"}) {
    SCOPED_TRACE(mark);
    const bool began = mark == ended + "-2-0a1b2c3d";
    fs::remove_all(out);
    fs::create_directories(out / "keep");
    fs::create_directories(dir / "elsewhere");
    WriteBytes(out / "victim.txt", "precious");
    WriteBytes(out / "target.txt", "pointed at");
    WriteBytes(out / "own.txt", "the user's own file");
    fs::last_write_time(out / "own.txt",
                        fs::last_write_time(out / "own.txt") - std::chrono::hours(1));
    fs::create_symlink(out / "target.txt", out / "link.CSV");
    const bool earlier = !IsWorkMark(mark);
    auto staging = [&](const fs::path& file) {
      return earlier ? TemporaryFor(file) : StagingPathFor(StagedWork::kCommaExport, file, mark);
    };
    fs::create_symlink(out / "target.txt", staging(out / "victim.txt"));
    fs::create_directories(staging(out / "folder.CSV"));
    WriteBytes(staging(out / "folder.CSV") / "inside", "x");
    WriteBytes(staging(dir / "elsewhere" / "mine.CSV"), "not in a folder of the work");
    std::string record = "QUILLO WRITING\nWORK=COMMA\nPROGRAM=QUILLO\n";
    if (began) {
      // As the work left it: its lock where it wrote, held by nobody.
      record += "BEGAN=" +
                std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count()) +
                "\n";
      WriteBytes(WorkLockPathFor(out, mark), "");
    }
    record += "NAME=" + (out / "victim.txt").string() +
              "\nFILE=" + IdentityText(out / "victim.txt") + " " + (out / "victim.txt").string() +
              "\nFILE=- " + (out / "folder.CSV").string() + "\nFILE=- " + (out / "keep").string() +
              "\nFILE=- " + (out / "link.CSV").string() + "\n";
    if (began) {
      record += "FILE=- " + (out / "own.txt").string() + "\nFILE=- " +
                (dir / "elsewhere" / "mine.CSV").string() + "\n";
    }
    WriteBytes(home / ("WRITING-" + mark + ".RUN"), record);
    const std::vector<CutWrite> cuts = ResolveCutWrites(home);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_TRUE(cuts[0].removed.empty());
    EXPECT_TRUE(cuts[0].written.empty());
    const std::string said = CutWriteNotice(cuts[0]);
    EXPECT_EQ(said.find("It had finished"), std::string::npos) << said;
    EXPECT_EQ(said.find("own.txt"), std::string::npos) << said;
    EXPECT_EQ(said.find("mine.CSV"), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(out / "victim.txt"), "precious");
    EXPECT_EQ(ReadBytes(out / "target.txt"), "pointed at");
    EXPECT_EQ(ReadBytes(out / "own.txt"), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(staging(out / "victim.txt")));
    EXPECT_TRUE(fs::is_symlink(out / "link.CSV"));
    EXPECT_TRUE(fs::exists(staging(out / "folder.CSV") / "inside"));
    EXPECT_TRUE(fs::is_directory(out / "keep"));
    EXPECT_EQ(ReadBytes(staging(dir / "elsewhere" / "mine.CSV")), "not in a folder of the work");
    EXPECT_TRUE(Locks(out).empty());
    fs::remove_all(dir / "elsewhere");
  }

  // A record that does not read removes nothing and says so; a head cut off
  // under its temporary name is dropped without a word.
  WriteBytes(out / "X.CSV.new~", "stays");
  WriteBytes(home / ("WRITING-" + ended + "-2.RUN"),
             "QUILLO WRITING\nWORK=COMMA\nFILE=- " + (out / "X.CSV").string() + "\n");
  WriteBytes(home / ("WRITING-" + ended + "-3.RUN.new~"), "QUILLO WRI");
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "A file was being written when a Quillo program stopped, but the record of that "
                "work " +
                (home / ("WRITING-" + ended + "-2.RUN")).string() +
                " could not be read, so a half-written file it left may still be there. The "
                "record was removed."});
  EXPECT_EQ(ReadBytes(out / "X.CSV.new~"), "stays");
  EXPECT_TRUE(Records(home).empty());
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// The record file of the one record in the program folder.
std::string OnlyRecordText(const fs::path& home) {
  const std::vector<std::string> names = Records(home);
  return names.size() == 1 ? ReadBytes(home / names.front()) : std::string();
}

// A work killed while its folder is away (a drive unplugged, a folder
// renamed) keeps its record: the start says once that the folder is away,
// later starts say nothing, and the first start that finds the folder back
// names the cut work and removes what it left there, its lock file too. A
// FILE line the kill cut off is not joined to what the start notes.
TEST_F(StagedWrites, ARecordWhoseFolderIsAwayIsKeptAndNamedOnceTheFolderIsBack) {
  const fs::path drive = out / "stick";
  const fs::path unplugged = out / "elsewhere";
  fs::create_directories(drive);
  WriteBytes(drive / "D.CSV", "an earlier export\r\n");
  Killed([&] {
    StagedWrite record(home, StagedWork::kCommaExport, StagingProgram::kQuillo, drive / "D.CSV",
                       {drive / "D.CSV"});
    WriteBytes(record.StagingFor(drive / "D.CSV"), "\"half a li");
    ::raise(SIGKILL);
  });
  const std::string mark = OnlyMark();
  const std::string half =
      StagingPathFor(StagedWork::kCommaExport, drive / "D.CSV", mark).filename().string();
  {
    std::ofstream torn(home / Records(home).front(), std::ios::binary | std::ios::app);
    torn << "FILE=- " << (drive / "D-2.C").string();
  }
  fs::rename(drive, unplugged);
  const std::string head = "The export of sightings to " + (drive / "D.CSV").string() +
                           " was cut short when Quillo stopped";
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                head + ", but its folder " + drive.string() +
                " is not there now (a drive that is not plugged in, or a folder renamed or "
                "moved). What it left there is removed, and said, at the first start that "
                "finds the folder back."});
  EXPECT_EQ(Records(home).size(), 1u);
  StagedWriteRecord kept;
  ASSERT_TRUE(ParseStagedWriteRecord(OnlyRecordText(home), kept)) << OnlyRecordText(home);
  EXPECT_EQ(kept.files.size(), 1u);
  EXPECT_EQ(kept.away_told, std::vector<fs::path>{drive});
  // Said once: every later start while it is away says nothing.
  for (int start = 0; start < 2; ++start) {
    EXPECT_TRUE(ResolveCutWriteNotices(home).empty());
    EXPECT_TRUE(ResolveCutWritesText(home).empty());
  }
  EXPECT_EQ(Records(home).size(), 1u);
  EXPECT_EQ(ReadBytes(unplugged / half), "\"half a li");

  fs::rename(unplugged, drive);
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{head +
                                     ": D.CSV was not written; the earlier D.CSV is kept as it "
                                     "was. The half-written " +
                                     half + " was removed."});
  EXPECT_FALSE(fs::exists(drive / half));
  EXPECT_TRUE(Locks(drive).empty());
  EXPECT_TRUE(Records(home).empty());
  EXPECT_EQ(ReadBytes(drive / "D.CSV"), "an earlier export\r\n");
  EXPECT_TRUE(ResolveCutWriteNotices(home).empty());

  // A work writing in two folders (the eBird export: the upload file on
  // the drive, the check listing in the data set) waits for the one away,
  // and leaves the other's files to that start too.
  const fs::path data_set = dir / "home" / "SAMPLE";
  fs::create_directories(data_set);
  Killed([&] {
    StagedWrite record(home, StagedWork::kEBirdExport, StagingProgram::kQuillo, drive / "EB.CSV");
    record.Add(drive / "EB.CSV");
    WriteBytes(record.StagingFor(drive / "EB.CSV", StagingPart::kWaiting), "whole");
    record.Add(data_set / "ETESTER.TXT");
    WriteBytes(record.StagingFor(data_set / "ETESTER.TXT"), "half");
    ::raise(SIGKILL);
  });
  const std::string ebird = OnlyMark();
  fs::rename(drive, unplugged);
  ASSERT_EQ(ResolveCutWriteNotices(home).size(), 1u);
  EXPECT_TRUE(ResolveCutWriteNotices(home).empty());
  EXPECT_TRUE(
      fs::exists(StagingPathFor(StagedWork::kEBirdExport, data_set / "ETESTER.TXT", ebird)));
  fs::rename(unplugged, drive);
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{"The eBird export to " + (drive / "EB.CSV").string() +
                                     " was cut short when Quillo stopped: EB.CSV and the check "
                                     "listing ETESTER.TXT were not written. The half-written "
                                     "check listing and the whole upload file that waited to be "
                                     "put in place were removed."});
  EXPECT_TRUE(Records(home).empty());
  EXPECT_TRUE(Locks(drive).empty());
  EXPECT_TRUE(Locks(data_set).empty());
}

// A lock file of a dead work taken away by hand, or with a folder put in
// its place, does not make the work one that ended: its half-written file
// is still there, so the start names the work and removes that file. A
// folder under the lock's name is not the work's to remove.
TEST_F(StagedWrites, ALockFileRemovedByHandDoesNotHideADeadWork) {
  const struct {
    const char* how;
    bool folder;
  } cases[] = {{"removed", false}, {"a folder in its place", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    KilledWhileExporting();
    const std::string mark = OnlyMark();
    const fs::path lock = WorkLockPathFor(out, mark);
    const fs::path half = StagingPathFor(StagedWork::kCommaExport, out / "E.CSV", mark);
    ASSERT_TRUE(fs::remove(lock));
    if (c.folder) fs::create_directories(lock);
    EXPECT_EQ(ResolveCutWriteNotices(home),
              std::vector<std::string>{"The export of sightings to " + (out / "E.CSV").string() +
                                       " was cut short when Quillo stopped: E.CSV was not "
                                       "written. The half-written " +
                                       half.filename().string() + " was removed."});
    EXPECT_FALSE(fs::exists(half));
    EXPECT_TRUE(Records(home).empty());
    EXPECT_EQ(fs::is_directory(lock), c.folder);
    fs::remove(lock);
  }
}

// A work killed with its failure up on the screen (a message, a question
// whether to try again) has told the user what became of its files: the
// next start removes what it left and says nothing. Killed after the
// question was answered and the work went on, it is named as any other.
TEST_F(StagedWrites, AWorkKilledWithItsFailureToldIsNotToldAgain) {
  const struct {
    const char* when;
    bool told;
  } cases[] = {{"with its failure up", true}, {"after the failure was answered", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    KilledWhileExporting([&](StagedWrite& record) {
      FailureTelling told(&record);
      if (c.told) ::raise(SIGKILL);
    });
    const fs::path half = StagingPathFor(StagedWork::kCommaExport, out / "E.CSV", OnlyMark());
    const std::vector<std::string> said = ResolveCutWriteNotices(home);
    EXPECT_EQ(said.size(), c.told ? 0u : 1u);
    EXPECT_FALSE(fs::exists(half));
    EXPECT_TRUE(Records(home).empty());
    EXPECT_TRUE(Locks(out).empty());
  }
}

// A backup killed while it read its archive back to check it had written
// the archive whole: the start says so, not that it was half written.
TEST_F(StagedWrites, ABackupKilledWhileItWasCheckedIsToldAsWhole) {
  Killed([&] {
    StagedWrite record(home, StagedWork::kBackup, StagingProgram::kArchiver, out / "SAMPLE.QLZ",
                       {out / "SAMPLE.QLZ"});
    WriteBytes(record.StagingFor(out / "SAMPLE.QLZ", StagingPart::kWaiting), "PK whole");
    ::raise(SIGKILL);
  });
  const std::string mark = OnlyMark();
  EXPECT_EQ(ResolveCutWriteNotices(home),
            std::vector<std::string>{
                "The backup to " + (out / "SAMPLE.QLZ").string() +
                " was cut short when the Quillo Backup Archiver stopped: SAMPLE.QLZ was not "
                "written. It had written the backup whole and was reading it back to check it: "
                "the unchecked .SAMPLE-whole." +
                mark +
                ".QLZ was removed. To have this backup, back the data set up again: Utilities > "
                "Back Up Data in Quillo, or the archiver."});
  EXPECT_FALSE(fs::exists(out / (".SAMPLE-whole." + mark + ".QLZ")));
}

// Staging files of ours with no record to tell of them (a folder copied
// while a work wrote into it): a dead work's go, with its free lock file,
// whether the whole folder is swept (a data set opened) or only the names
// of one file (a work coming to it). A running work's, the earlier
// version's shared names, files of other names when one file's are swept,
// and a link under a staging name stay.
TEST_F(StagedWrites, DeadStagingFilesWithoutARecordAreRemovedAndHeldOnesLeft) {
  auto dead_work = [&](const fs::path& file, StagedWork work, StagingPart part) {
    fs::path staging;
    Killed([&] {
      StagedWrite record(home, work, StagingProgram::kQuillo, file, {file});
      WriteBytes(record.StagingFor(file, part), "left by a dead work");
      ::raise(SIGKILL);
    });
    const std::string mark = OnlyMark();
    // The record is not copied with the data set.
    fs::remove(home / ("WRITING-" + mark + ".RUN"));
    return StagingPathFor(work, file, mark, part);
  };
  // Running before the others die: a dead work's sweep of its name leaves it.
  fs::create_directories(dir / "other home");
  StagedWrite running(dir / "other home", StagedWork::kCommaExport, StagingProgram::kQuillo,
                      out / "ETESTER.TXT", {out / "ETESTER.TXT"});
  ASSERT_TRUE(running.Recorded());
  WriteBytes(running.StagingFor(out / "ETESTER.TXT"), "a running work's");
  const fs::path listing =
      dead_work(out / "ETESTER.TXT", StagedWork::kEBirdExport, StagingPart::kWriting);
  const fs::path upload =
      dead_work(out / "EB.CSV", StagedWork::kEBirdExport, StagingPart::kWaiting);
  const fs::path backup = dead_work(out / "SAMPLE.QLZ", StagedWork::kBackup, StagingPart::kWriting);
  // With no lock beside it and no process of its number.
  const fs::path unlocked =
      StagingPathFor(StagedWork::kReportFile, out / "R.PDF", EndedProcess() + "-1-0a1b2c3d");
  WriteBytes(unlocked, "left by a dead work");
  const std::string lone = EndedProcess() + "-2-0a1b2c3d";
  WriteBytes(WorkLockPathFor(out, lone), "");
  WriteBytes(out / "ETESTER.TXT.new~", "the earlier version's");
  const fs::path link =
      StagingPathFor(StagedWork::kCommaExport, out / "L.CSV", EndedProcess() + "-3-0a1b2c3d");
  fs::create_symlink(out / "ETESTER.TXT.new~", link);

  // A work coming to ETESTER.TXT: only that name's dead files.
  {
    StagedWrite coming(home, StagedWork::kEBirdExport, StagingProgram::kQuillo, out / "EB2.CSV");
    coming.Add(out / "ETESTER.TXT");
    EXPECT_EQ(coming.Removed(), std::vector<fs::path>{listing});
  }
  EXPECT_FALSE(fs::exists(listing));
  EXPECT_TRUE(fs::exists(upload));

  // The data set opened: every dead one, and the lone free lock.
  const std::vector<fs::path> removed = RemoveDeadStaging(out);
  std::vector<fs::path> expected{upload, backup, unlocked};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  EXPECT_EQ(RemovedStagingText({upload}),
            "A file left in " + out.string() +
                " by a write that was cut short was removed: " + upload.filename().string() + ".");
  EXPECT_EQ(RemovedStagingText({upload, backup}),
            "Files left in " + out.string() + " by a write that was cut short were removed: " +
                upload.filename().string() + " and " + backup.filename().string() + ".");
  EXPECT_EQ(RemovedStagingText({}), "");
  EXPECT_EQ(Locks(out), std::vector<std::string>{"WRITING-" + running.Mark() + ".LCK"});
  EXPECT_EQ(ReadBytes(running.StagingFor(out / "ETESTER.TXT")), "a running work's");
  EXPECT_EQ(ReadBytes(out / "ETESTER.TXT.new~"), "the earlier version's");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(RemoveDeadStaging(out).empty());
}

}  // namespace
}  // namespace quillo
