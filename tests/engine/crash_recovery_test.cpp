// A writer killed with SIGKILL at many different points while it adds records
// with their keys: the file is refused at the next open, the rebuild succeeds
// (even when the rebuilds before it were killed too), and nothing whose add
// had returned is lost.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "engine/maintenance.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

constexpr int kLen = 40;

// Like the sighting file: a unique key and two with many duplicates.
void BuildKey(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  char text[16];
  const int32_t v = ValueOf(rec);
  if (key_nr == 1) std::snprintf(text, sizeof text, "%08d", v);
  if (key_nr == 2) std::snprintf(text, sizeof text, "%d", v % 7);
  if (key_nr == 3) std::snprintf(text, sizeof text, "%04d", v % 100);
  key = text;
}

IsamKeyDescr SightingLikeKeys() {
  return Keys({{8, false}, {1, true}, {4, true}});
}

bool AddWithKeys(IsamFile f, int32_t value) {
  TestRecord rec(kLen, value);
  int32_t ref = 0;
  AddRec(f, ref, rec.data());
  for (int16_t k = 1; IsamOK && k <= 3; ++k) {
    IsamKeyStr key;
    BuildKey(rec.data(), k, key);
    AddKey(f, k, ref, key);
  }
  return IsamOK;
}

// The child: adds records 1000, 1001, ... and reports each value once its
// add and keys have returned. It runs until it is killed.
[[noreturn]] void Writer(const std::string& name, int report_fd) {
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  if (!IsamOK) _exit(2);
  for (int32_t value = 1000;; ++value) {
    if (!AddWithKeys(f, value)) _exit(3);
    if (::write(report_fd, &value, sizeof value) != sizeof value) _exit(4);
  }
}

class CrashRecovery : public EngineTest {
 protected:
  // Records 1 to 60 of which every third was deleted again, closed properly.
  std::set<int32_t> MakeStartingFile() {
    IsamFile f = IsamFile::Nil;
    CreateIsamFile(Name(), kLen, 3, SightingLikeKeys());
    OpenIsamFile(f, Name(), false);
    std::set<int32_t> live;
    for (int32_t v = 1; v <= 60; ++v) {
      AddWithKeys(f, v);
      live.insert(v);
    }
    for (int32_t ref = 3; ref <= 60; ref += 3) {
      TestRecord rec(kLen);
      GetRec(f, ref, rec.data());
      for (int16_t k = 1; k <= 3; ++k) {
        IsamKeyStr key;
        BuildKey(rec.data(), k, key);
        DeleteKey(f, k, ref, key);
      }
      DeleteRec(f, ref);
      live.erase(rec.Value());
    }
    EXPECT_ISAM_OK();
    CloseIsamFile(f);
    EXPECT_ISAM_OK();
    return live;
  }

  // Runs a rebuild in a child and kills it: when the pass reaches `step`
  // records of `pass` (0 the copy, 1 to 3 an index), or after `delay_us`
  // when that is not negative. The child may finish first.
  void KillRebuild(uint16_t pass, int32_t step, int delay_us) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (delay_us < 0) {
        IsamProgressHook = [&](uint16_t key_nr, int32_t read, int32_t, std::span<uint8_t>,
                               uint16_t) {
          if (key_nr == pass && read == step) ::raise(SIGKILL);
        };
      }
      RebuildIsamFile(Name(), kLen, 3, SightingLikeKeys(), BuildKey);
      _exit(IsamOK ? 0 : 1);
    }
    if (delay_us >= 0) {
      ::usleep(static_cast<useconds_t>(delay_us));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A rebuild that ran to its end must have succeeded.
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }

  // Every live record's value, after checking that each index holds exactly
  // the keys of the live records.
  std::multiset<int32_t> LiveValues() { return CheckedLiveValues(Name(), kLen, 3, BuildKey); }
};

TEST_F(CrashRecovery, KilledWriterLosesNothingThatHadBeenAdded) {
  std::mt19937 rng(7);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const std::set<int32_t> before = MakeStartingFile();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      Writer(Name(), fds[1]);
    }
    ::close(fds[1]);
    // Let the writer get through a random number of adds (some reusing the
    // deleted records, some appending), then kill it mid-step.
    const int target = std::uniform_int_distribution<int>(1, 300)(rng);
    std::set<int32_t> reported;
    int32_t value = 0;
    while (static_cast<int>(reported.size()) < target &&
           ::read(fds[0], &value, sizeof value) == sizeof value) {
      reported.insert(value);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    while (::read(fds[0], &value, sizeof value) == sizeof value) reported.insert(value);
    ::close(fds[0]);

    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrNotClosedProperly);
    // Up to two rebuilds killed part way: one at a step of its passes, one
    // at whatever it is doing after a random time.
    const int killed_rebuilds = std::uniform_int_distribution<int>(0, 2)(rng);
    for (int k = 0; k < killed_rebuilds; ++k) {
      const uint16_t pass = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 3)(rng));
      const int32_t step = std::uniform_int_distribution<int32_t>(1, 300)(rng);
      const int delay_us = std::uniform_int_distribution<int>(0, 20000)(rng);
      KillRebuild(k == 0 ? pass : 0, k == 0 ? step : 0, k == 0 ? -1 : delay_us);
    }
    RebuildIsamFile(Name(), kLen, 3, SightingLikeKeys(), BuildKey);
    ASSERT_TRUE(IsamOK) << IsamError;

    const std::multiset<int32_t> after = LiveValues();
    std::set<int32_t> must_have = before;
    must_have.insert(reported.begin(), reported.end());
    for (int32_t v : must_have) EXPECT_EQ(after.count(v), 1u) << "value " << v;
    // At most the one add under way when the writer died comes on top.
    EXPECT_LE(after.size(), must_have.size() + 1);
    for (int32_t v : after) {
      EXPECT_TRUE(must_have.count(v) || v == 1000 + static_cast<int32_t>(reported.size()))
          << "value " << v;
    }
  }
}

// Whether a file was left changed is told from its header alone, whether or
// not the engine runs, without touching the last call's result: only a file
// a killed writer left is, until its rebuild.
TEST_F(CrashRecovery, AFileLeftChangedIsToldWithoutOpeningIt) {
  EXPECT_FALSE(IsamFileLeftChanged(Name()));  // no file
  MakeStartingFile();
  EXPECT_FALSE(IsamFileLeftChanged(Name()));  // closed properly
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    if (!IsamOK || !AddWithKeys(f, 1000)) _exit(2);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  IsamClearError();
  SetIsamError(kErrKeyNotFound);
  EXPECT_TRUE(IsamFileLeftChanged(Name()));
  EXPECT_ISAM_ERROR(kErrKeyNotFound);
  IsamStop();
  EXPECT_TRUE(IsamFileLeftChanged(Name()));
  EXPECT_TRUE(IsamFileLeftChanged(Name() + ";" + Name()));
  StartEngine(24);
  RebuildIsamFile(Name(), kLen, 3, SightingLikeKeys(), BuildKey);
  ASSERT_TRUE(IsamOK) << IsamError;
  EXPECT_FALSE(IsamFileLeftChanged(Name()));
  // A data file too short for its header says nothing.
  std::filesystem::resize_file(File("BIRDS.DAT"), 20);
  EXPECT_FALSE(IsamFileLeftChanged(Name()));
}

// The child of a key batch: adds `count` records from 1000 on, reporting each
// value once its add and keys have returned, then closes, which writes the
// gathered keys into their indexes; it is killed when index `pass` has
// `step` entries placed.
[[noreturn]] void BatchWriter(const std::string& name, int report_fd, int32_t count,
                              uint16_t pass, int32_t step) {
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  if (!IsamOK) _exit(2);
  BeginKeyBatch(f, count);
  for (int32_t value = 1000; value < 1000 + count; ++value) {
    if (!AddWithKeys(f, value)) _exit(3);
    if (::write(report_fd, &value, sizeof value) != sizeof value) _exit(4);
  }
  IsamProgressHook = [&](uint16_t key_nr, int32_t placed, int32_t, std::span<uint8_t>, uint16_t) {
    if (key_nr == pass && placed >= step) ::raise(SIGKILL);
  };
  CloseIsamFile(f);
  _exit(5);
}

TEST_F(CrashRecovery, WriterKilledWhileWritingABatchOfKeysLosesNoRecord) {
  constexpr int32_t kCount = 1500;
  // Index 1 is unique and takes its keys one by one; 2 and 3 gather theirs.
  const std::pair<uint16_t, int32_t> kills[] = {{2, 1}, {2, 800}, {3, 1}, {3, 1400}};
  for (const auto& [pass, step] : kills) {
    SCOPED_TRACE(std::to_string(pass) + " at " + std::to_string(step));
    const std::set<int32_t> before = MakeStartingFile();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      BatchWriter(Name(), fds[1], kCount, pass, step);
    }
    ::close(fds[1]);
    std::set<int32_t> reported;
    int32_t value = 0;
    while (::read(fds[0], &value, sizeof value) == sizeof value) reported.insert(value);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    EXPECT_EQ(reported.size(), static_cast<size_t>(kCount));

    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrNotClosedProperly);
    RebuildIsamFile(Name(), kLen, 3, SightingLikeKeys(), BuildKey);
    ASSERT_TRUE(IsamOK) << IsamError;
    std::multiset<int32_t> expected(before.begin(), before.end());
    expected.insert(reported.begin(), reported.end());
    EXPECT_EQ(LiveValues(), expected);
  }
}

// The child of a batch of changes: adds records 1000 to 2499 one by one,
// then in a key batch deletes every second of them and adds 3000 to 3749,
// reporting each value once its step has returned (a deletion as the value
// negated); then closes, which writes the indexes anew, and is killed when
// index `pass` has `step` entries placed.
[[noreturn]] void ChangeBatchWriter(const std::string& name, int report_fd, uint16_t pass,
                                    int32_t step) {
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  if (!IsamOK) _exit(2);
  auto report = [&](int32_t value) {
    if (::write(report_fd, &value, sizeof value) != sizeof value) _exit(4);
  };
  std::map<int32_t, int32_t> ref_of;
  for (int32_t value = 1000; value < 2500; ++value) {
    if (!AddWithKeys(f, value)) _exit(3);
    report(value);
  }
  // Where each record went: walk the unique index.
  ClearKey(f, 1);
  for (;;) {
    int32_t ref = 0;
    IsamKeyStr key;
    NextKey(f, 1, ref, key);
    if (!IsamOK) break;
    ref_of[std::stoi(key)] = ref;
  }
  BeginKeyBatch(f, 3000);
  if (!IsamOK) _exit(5);
  for (int32_t value = 1000; value < 2500; value += 2) {
    TestRecord rec(kLen, value);
    const int32_t ref = ref_of[value];
    for (int16_t k = 1; k <= 3; ++k) {
      IsamKeyStr key;
      BuildKey(rec.data(), k, key);
      DeleteKey(f, k, ref, key);
      if (!IsamOK) _exit(6);
    }
    DeleteRec(f, ref);
    if (!IsamOK) _exit(7);
    report(-value);
  }
  for (int32_t value = 3000; value < 3750; ++value) {
    if (!AddWithKeys(f, value)) _exit(8);
    report(value);
  }
  IsamProgressHook = [&](uint16_t key_nr, int32_t placed, int32_t, std::span<uint8_t>, uint16_t) {
    if (key_nr == pass && placed >= step) ::raise(SIGKILL);
  };
  CloseIsamFile(f);
  _exit(9);
}

TEST_F(CrashRecovery, WriterKilledWhileABatchOfChangesWritesItsIndexesLosesNoRecord) {
  // Index 1 is unique and changes one by one; 2 and 3 write theirs anew.
  const std::pair<uint16_t, int32_t> kills[] = {{2, 1}, {2, 1200}, {3, 1}, {3, 1400}};
  for (const auto& [pass, step] : kills) {
    SCOPED_TRACE(std::to_string(pass) + " at " + std::to_string(step));
    const std::set<int32_t> before = MakeStartingFile();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      ChangeBatchWriter(Name(), fds[1], pass, step);
    }
    ::close(fds[1]);
    std::multiset<int32_t> expected(before.begin(), before.end());
    size_t steps = 0;
    int32_t value = 0;
    while (::read(fds[0], &value, sizeof value) == sizeof value) {
      ++steps;
      if (value > 0) {
        expected.insert(value);
      } else {
        expected.erase(expected.find(-value));
      }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    EXPECT_EQ(steps, 1500u + 750u + 750u);

    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_ERROR(kErrNotClosedProperly);
    RebuildIsamFile(Name(), kLen, 3, SightingLikeKeys(), BuildKey);
    ASSERT_TRUE(IsamOK) << IsamError;
    EXPECT_EQ(LiveValues(), expected);
  }
}

TEST_F(CrashRecovery, ProgramEndClosesTheFilesStillOpen) {
  const std::set<int32_t> before = MakeStartingFile();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    std::exit(IsamOK && AddWithKeys(f, 5000) ? 0 : 1);  // no close, no IsamStop
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::set<int32_t> expected = before;
  expected.insert(5000);
  const std::multiset<int32_t> after = LiveValues();
  EXPECT_EQ(std::set<int32_t>(after.begin(), after.end()), expected);
}

}  // namespace
}  // namespace quillo::engine::test
