#include "exchange/zip_archive.h"

#include <gtest/gtest.h>

#include "exchange/backup_files.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

using test::WriteFile;

TEST(ArchiveWriter, OtherToolsReadWhatWeWrite) {
  test::TempDir dir;
  fs::path from = dir / "ZEPHA";
  std::string big(200000, 'a');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  WriteFile(from / "MASTER.QLO", big);
  WriteFile(from / "Sub Folder/notes.txt", "field notes\r\n");
  WriteFile(from / "empty.dat", "");
  auto groups = ListBackupGroups(from, BackupChoice::kEntireFolder, dir / "ZEPHA.QLZ");
  ArchiveWriter writer;
  std::string error;
  std::vector<int> progress;
  ASSERT_TRUE(writer.Create(dir / "ZEPHA.QLZ", 6, &error)) << error;
  writer.SetHooks({{}, [&](int percent) { progress.push_back(percent); }, {}});
  ASSERT_TRUE(writer.Add(groups[0].files, &error)) << error;
  ASSERT_TRUE(writer.Close(&error)) << error;
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);

  std::string output;
  ASSERT_EQ(test::RunCommand("unzip -t '" + (dir / "ZEPHA.QLZ").string() + "'", &output), 0)
      << output;
  std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in sorted(z.infolist(), key=lambda i: i.filename):\n"
      "    assert i.compress_type == zipfile.ZIP_DEFLATED, i.filename\n"
      "    assert i.flag_bits & 0x1 == 0\n"
      "    print(i.filename, i.file_size, len(z.read(i)))\n";
  WriteFile(dir / "check.py", script);
  ASSERT_EQ(test::RunCommand("python3 '" + (dir / "check.py").string() + "' '" +
                                 (dir / "ZEPHA.QLZ").string() + "'",
                             &output),
            0)
      << output;
  EXPECT_EQ(output, "MASTER.QLO 200000 200000\nSub Folder/notes.txt 13 13\nempty.dat 0 0\n");
}

TEST(ArchiveWriter, AGroupWithAnUnreadableFileAddsNothing) {
  test::TempDir dir;
  WriteFile(dir / "A.QLO", "a");
  ArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(dir / "X.QLZ", 1, &error));
  EXPECT_FALSE(writer.Add({{dir / "A.QLO", "A.QLO"}, {dir / "GONE.QLO", "GONE.QLO"}}, &error));
  EXPECT_NE(error.find("GONE.QLO"), std::string::npos);
  ASSERT_TRUE(writer.Add({{dir / "A.QLO", "B.QLO"}}, &error));
  ASSERT_TRUE(writer.Close(&error)) << error;
  std::vector<ArchiveEntry> entries;
  ASSERT_TRUE(ReadArchiveEntries(dir / "X.QLZ", entries, &error));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "B.QLO");
}

TEST(ArchiveWriter, AFailedCloseLeavesTheOlderArchive) {
  test::TempDir dir;
  WriteFile(dir / "A.QLO", "a");
  WriteFile(dir / "X.QLZ", "the older archive");
  ArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(dir / "X.QLZ", 1, &error));
  ASSERT_TRUE(writer.Add({{dir / "A.QLO", "A.QLO"}}, &error));
  fs::remove(dir / "A.QLO");  // gone before the archive is written
  ArchiveFailure failure;
  EXPECT_FALSE(writer.Close(&error, &failure));
  EXPECT_EQ(failure, ArchiveFailure::kUnreadable);
  EXPECT_EQ(writer.UnreadableFile(), dir / "A.QLO");
  EXPECT_EQ(writer.UnreadableReason(), "No such file or directory");
  EXPECT_EQ(test::ReadFile(dir / "X.QLZ"), "the older archive");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);  // no temporary left behind
}

TEST(ArchiveWriter, NothingAddedKeepsTheOlderArchive) {
  test::TempDir dir;
  WriteFile(dir / "X.QLZ", "the older archive");
  ArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(dir / "X.QLZ", 1, &error));
  ASSERT_TRUE(writer.Add({}, &error));
  ArchiveFailure failure;
  EXPECT_FALSE(writer.Close(&error, &failure));
  EXPECT_EQ(failure, ArchiveFailure::kNothingAdded);
  EXPECT_EQ(test::ReadFile(dir / "X.QLZ"), "the older archive");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);
}

TEST(ArchiveWriter, AnArchiveThatDoesNotReadBackKeepsTheOlderOne) {
  test::TempDir dir;
  WriteFile(dir / "from/A.QLO", std::string(100000, 'a'));
  WriteFile(dir / "X.QLZ", "the older archive");
  ArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(dir / "X.QLZ", 1, &error));
  ASSERT_TRUE(writer.Add({{dir / "from/A.QLO", "A.QLO"}}, &error));
  // Once written whole, the new archive is spoiled before it is read back.
  ArchiveCloseHooks hooks;
  hooks.progress = [&](int percent) {
    if (percent < 100) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      if (entry.is_regular_file() && entry.path().filename() != "X.QLZ") {
        std::string bytes = test::ReadFile(entry.path());
        for (size_t i = 40; i < 200 && i < bytes.size(); ++i) bytes[i] ^= 0x55;
        WriteFile(entry.path(), bytes);
      }
    }
  };
  writer.SetHooks(hooks);
  ArchiveFailure failure;
  EXPECT_FALSE(writer.Close(&error, &failure));
  EXPECT_EQ(failure, ArchiveFailure::kOther);
  EXPECT_NE(error.find("does not read back"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFile(dir / "X.QLZ"), "the older archive");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 3u);  // from/, from/A.QLO, X.QLZ
}

// A stop asked for at any point of the close (as the files are packed, as
// the archive is read back, at the last moment before it replaces the older
// one) ends it there: nothing more is packed or read, the older archive
// stays byte for byte, and no work file is left beside it.
TEST(ArchiveWriter, AStopAtAnyPointKeepsTheOlderArchiveAndLeavesNoWorkFile) {
  test::TempDir dir;
  WriteFile(dir / "from/SIGHTING.DAT", test::Noise(1 << 20, 4711));
  WriteFile(dir / "from/MASTER.QLO", std::string(1 << 18, 'm'));
  const auto files = ListBackupGroups(dir / "from", BackupChoice::kEntireFolder, dir / "X.QLZ");
  struct Step {
    std::string stage;
    int percent;
  };
  // Closes with the stop asked for at the `stop_at`-th question (0: never);
  // what the hooks heard goes to `heard`, the questions asked to `asked`.
  auto close = [&](const fs::path& archive, int stop_at, std::vector<Step>& heard, int& asked,
                   ArchiveFailure& failure) {
    ArchiveWriter writer;
    std::string error;
    EXPECT_TRUE(writer.Create(archive, 1, &error)) << error;
    EXPECT_TRUE(writer.Add(files.front().files, &error)) << error;
    std::string stage;
    ArchiveCloseHooks hooks;
    hooks.stage = [&](const std::string& name) { stage = name; };
    hooks.progress = [&](int percent) { heard.push_back({stage, percent}); };
    hooks.stop = [&] { return ++asked == stop_at; };
    writer.SetHooks(hooks);
    return writer.Close(&error, &failure);
  };
  std::vector<Step> whole;
  int questions = 0;
  ArchiveFailure failure;
  ASSERT_TRUE(close(dir / "WHOLE.QLZ", 0, whole, questions, failure));
  // The whole close: packing, then reading back, each from 0 to 100, the
  // user asked at every step and once more at the end.
  ASSERT_GT(whole.size(), 40u);
  EXPECT_EQ(whole.front().stage, "Writing the backup file");
  EXPECT_EQ(whole.back().stage, "Reading the backup file back to check it");
  EXPECT_EQ(questions, static_cast<int>(whole.size()) + 1);
  fs::remove(dir / "WHOLE.QLZ");

  auto first_of = [&whole](const std::string& stage, int percent) {
    for (size_t i = 0; i < whole.size(); ++i)
      if (whole[i].stage == stage && whole[i].percent >= percent) return static_cast<int>(i) + 1;
    return 0;
  };
  const struct {
    const char* when;
    int question;
  } stops[] = {
      {"as the packing starts", 1},
      {"half-way through the packing", first_of("Writing the backup file", 50)},
      {"as the reading back starts", first_of("Reading the backup file back to check it", 0)},
      {"half-way through the reading back",
       first_of("Reading the backup file back to check it", 50)},
      {"at the last moment", questions},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.when);
    ASSERT_GT(stop.question, 0);
    WriteFile(dir / "X.QLZ", "the older archive");
    const auto before = test::Snapshot(dir.path());
    std::vector<Step> heard;
    int asked = 0;
    EXPECT_FALSE(close(dir / "X.QLZ", stop.question, heard, asked, failure));
    EXPECT_EQ(failure, ArchiveFailure::kStopped);
    // Stopped at once: no question and no progress after the stop.
    EXPECT_EQ(asked, stop.question);
    EXPECT_EQ(heard.size(), std::min<size_t>(stop.question, whole.size()));
    EXPECT_EQ(test::Snapshot(dir.path()), before);
  }
}

// The meter of the packing follows the bytes written to the archive, for
// files of very different sizes in any order: it starts at 0, ends at 100,
// never goes back, moves a little at a time, and each value it shows is
// the share of all the bytes that the archive holds by then. (Counted per
// file it stood near 0 over a large first file, then leapt over the small
// ones.)
TEST(ArchiveWriter, ThePackingMeterFollowsTheBytesWritten) {
  test::TempDir dir;
  // Noise does not pack smaller: the bytes packed are the bytes written.
  const struct {
    const char* name;
    size_t size, copies;
  } entries[] = {
      {"SIGHTING.DAT", 3 << 20, 1}, {"note", 10, 40}, {"MASTER.QLO", 1 << 20, 1}, {"tiny", 1, 30},
      {"FNOTES.DAT", 300 << 10, 1}, {"empty", 0, 3},
  };
  std::vector<ArchiveSource> files;
  uint64_t all_bytes = 0;
  uint32_t seed = 1;
  for (const auto& entry : entries) {
    for (size_t copy = 0; copy < entry.copies; ++copy) {
      const std::string name = entry.name + std::to_string(copy);
      WriteFile(dir / "from" / name, test::Noise(entry.size, seed++));
      files.push_back({dir / "from" / name, name});
      all_bytes += entry.size;
    }
  }
  const fs::path to = dir / "to";
  fs::create_directories(to);
  // What the archive's folder holds: the work file as libzip writes it.
  auto written = [&to] {
    uint64_t bytes = 0;
    for (const auto& file : fs::directory_iterator(to))
      if (file.is_regular_file()) bytes += file.file_size();
    return bytes;
  };
  ArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Create(to / "X.QLZ", 6, &error)) << error;
  ASSERT_TRUE(writer.Add(files, &error)) << error;
  std::string stage;
  struct Step {
    int percent;
    uint64_t written;
  };
  std::vector<Step> steps;
  ArchiveCloseHooks hooks;
  hooks.stage = [&](const std::string& name) { stage = name; };
  hooks.progress = [&](int percent) {
    if (stage == "Writing the backup file") steps.push_back({percent, written()});
  };
  writer.SetHooks(hooks);
  ASSERT_TRUE(writer.Close(&error)) << error;
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front().percent, 0);
  EXPECT_EQ(steps.back().percent, 100);
  // The bytes libzip and zlib hold before they reach the file, and the
  // entries' headers.
  const double slack = 3.0;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("at " + std::to_string(steps[i].percent) + "%");
    const double share = 100.0 * static_cast<double>(steps[i].written) / all_bytes;
    EXPECT_NEAR(steps[i].percent, share, slack);
    if (i == 0) continue;
    EXPECT_GE(steps[i].percent, steps[i - 1].percent);
    EXPECT_LE(steps[i].percent - steps[i - 1].percent, 1);
  }
}

TEST(ReadArchiveEntries, NamesByTheirFlagElseCodePage437) {
  test::TempDir dir;
  // "\x82" is e acute in code page 437; the flagged name is UTF-8.
  ASSERT_TRUE(test::MakeArchive(
      dir / "x.zip",
      {{"caf\x82.txt", "1"}, {"caf\xc3\xa9-utf.txt", "2", false, true}, {"sub/", ""}}));
  std::vector<ArchiveEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadArchiveEntries(dir / "x.zip", entries, &error)) << error;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "caf\xc3\xa9.txt");
  EXPECT_EQ(entries[1].name, "caf\xc3\xa9-utf.txt");
  EXPECT_TRUE(entries[2].folder);
}

TEST(ReadArchiveEntries, NotAnArchive) {
  test::TempDir dir;
  WriteFile(dir / "x.QLZ", "PK but not really");
  std::vector<ArchiveEntry> entries;
  std::string error;
  EXPECT_FALSE(ReadArchiveEntries(dir / "x.QLZ", entries, &error));
  EXPECT_FALSE(ReadArchiveEntries(dir / "missing.QLZ", entries, &error));
  EXPECT_NE(error.find("missing.QLZ"), std::string::npos);
}

TEST(SafeEntryPath, RefusesEveryWayOut) {
  struct Case {
    const char* name;
    const char* result;  // nullptr: refused
  } cases[] = {
      {"MASTER.QLO", "MASTER.QLO"},
      {"sub\\deep\\A.TXT", "sub/deep/A.TXT"},
      {"./sub//A.TXT", "sub/A.TXT"},
      {"../evil", nullptr},
      {"..\\evil", nullptr},
      {"sub/../../evil", nullptr},
      {"sub\\..\\evil", nullptr},
      {"/etc/passwd", nullptr},
      {"\\evil", nullptr},
      {"\\\\server\\share\\evil", nullptr},
      {"C:\\evil", nullptr},
      {"c:evil", nullptr},
      {"a\x01"
       "b",
       nullptr},
      {"./", nullptr},
      {"", nullptr},
      {"..foo/a..b", "..foo/a..b"},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<std::string> path = SafeEntryPath(c.name, &why);
    if (c.result) {
      EXPECT_EQ(path.value_or("<refused>"), c.result) << c.name;
    } else {
      EXPECT_FALSE(path.has_value()) << c.name;
      EXPECT_FALSE(why.empty());
    }
  }
  EXPECT_FALSE(SafeEntryPath(std::string(256, 'a'), nullptr).has_value());
}

}  // namespace
}  // namespace quillo
