// Programs killed while they add (one by one, kept open and in blocks) and
// delete sightings, and while the opening repairs what they left: after every kill
// the data set's own opening (with the user's Yes), or the engine's rebuild
// followed by the opening, ends with a sighting file where every sighting
// whose add had returned is found once under each key and every sighting
// whose delete had returned is gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "core/files/sighting_block_adder.h"
#include "core/files/sighting_check.h"
#include "core/files/sighting_start.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/sighting_contents.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

SightingRecType Numbered(int32_t number) {
  SightingRecType record;
  record.species = static_cast<int16_t>(1 + number % 61);
  record.place = static_cast<int16_t>(1 + number % 11);
  record.date = 750101 + number % 28;
  record.note_number = number;
  record.comment = "sighting " + std::to_string(number);
  return record;
}

// The engine calls of a child that dies with SIGKILL right after its
// `kill_after`-th record or key call (a block write counts as one), or at the
// `kill_at_step`-th step of a reindex or rebuild pass, or of a key batch
// written bottom-up once armed (0: neither).
class KillingCalls : public SightingEngineCalls {
 public:
  int kill_after = 0;
  int kill_at_step = 0;

  void AddRec(engine::IsamFile f, int32_t& ref_nr, std::span<uint8_t> buffer) override {
    SightingEngineCalls::AddRec(f, ref_nr, buffer);
    Count();
  }
  int32_t AddRecs(engine::IsamFile f, std::span<uint8_t> records,
                  std::span<int32_t> ref_nrs) override {
    const int32_t stored = SightingEngineCalls::AddRecs(f, records, ref_nrs);
    Count();
    return stored;
  }
  void DeleteRec(engine::IsamFile f, int32_t ref_nr) override {
    SightingEngineCalls::DeleteRec(f, ref_nr);
    Count();
  }
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
    Count();
  }
  void DeleteKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    SightingEngineCalls::DeleteKey(f, key_nr, ref_nr, key);
    Count();
  }
  void Reindex(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
               const engine::IsamBuildKey& build_key) override {
    Arm();
    SightingEngineCalls::Reindex(name, num_keys, descr, build_key);
  }
  void Rebuild(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
               const engine::IsamBuildKey& build_key) override {
    Arm();
    SightingEngineCalls::Rebuild(name, num_keys, descr, build_key);
  }
  // Wraps the opening's own progress hook (its busy meter).
  void Arm() {
    if (kill_at_step <= 0) return;
    engine::IsamProgress inner = engine::IsamProgressHook;
    engine::IsamProgressHook = [this, inner](uint16_t key_nr, int32_t read, int32_t added,
                                             std::span<uint8_t> rec, uint16_t len) {
      if (inner) inner(key_nr, read, added, rec, len);
      if (++steps_ == kill_at_step) ::raise(SIGKILL);
    };
  }

 private:
  void Count() {
    if (kill_after > 0 && ++calls_ == kill_after) ::raise(SIGKILL);
  }
  int calls_ = 0;
  int steps_ = 0;
};

// What a child reports: an intent before each change, an acknowledgement
// once the change has returned.
struct Report {
  char kind;  // 'a' add begun, 'A' added, 'd' delete begun, 'D' deleted, 'b' block adds begun
  int32_t number;
};

struct Tally {
  int rounds = 0;
  int writers_killed_at_a_call = 0;
  int writers_killed_at_a_time = 0;
  int adds_acknowledged = 0;
  int block_runs = 0;
  int deletes_acknowledged = 0;
  int openings_killed = 0;
  int repaired_by_opening = 0;
  int repaired_by_rebuild = 0;
  int offers = 0;
};

class SightingCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    state.DataDir = dir.path();
    state.ProgDir = dir.path();
  }
  void TearDown() override {
    sightings.CloseSF();
    engine::IsamStop();
  }

  // Sighting number -> record number, read through the species index.
  std::map<int32_t, int32_t> RecordNumbers() {
    std::map<int32_t, int32_t> refs;
    EXPECT_TRUE(sightings.OpenSF());
    engine::ClearKey(sightings.SightFile(), kSpeciesKey);
    int32_t ref = 0;
    engine::IsamKeyStr key;
    for (engine::NextKey(sightings.SightFile(), kSpeciesKey, ref, key); engine::IsamOK;
         engine::NextKey(sightings.SightFile(), kSpeciesKey, ref, key)) {
      std::array<uint8_t, kSightingRecSize> bytes{};
      engine::GetRec(sightings.SightFile(), ref, bytes);
      refs[UnpackSighting(bytes.data()).note_number] = ref;
    }
    sightings.CloseSF();
    return refs;
  }

  // The writer: adds and deletes until it is killed.
  [[noreturn]] void Writer(std::map<int32_t, int32_t> refs, int32_t next, int kill_after,
                           int kill_at_leaf, uint32_t seed, int fd) {
    KillingCalls killing;
    killing.kill_after = kill_after;
    killing.kill_at_step = kill_at_leaf;
    killing.Arm();
    test::ScriptedUi quiet;
    SightingFile file(quiet, sightings.SightFileName());
    file.SetEngineCalls(&killing);
    std::mt19937 random(seed);
    auto report = [&](char kind, int32_t number) {
      const Report r{kind, number};
      if (::write(fd, &r, sizeof r) != sizeof r) _exit(4);
    };
    if (!file.BeginSightingAdds()) _exit(2);
    for (;;) {
      const int op = static_cast<int>(random() % 100);
      if (op < 40 || refs.empty()) {
        const int32_t number = next++;
        int32_t ref = 0;
        report('a', number);
        if (!file.AddOpenSightingRecord(Numbered(number), ref)) _exit(3);
        refs[number] = ref;
        report('A', number);
      } else if (op < 75) {
        auto at = refs.begin();
        std::advance(at, static_cast<long>(random() % refs.size()));
        const auto [number, ref] = *at;
        report('d', number);
        if (!file.DeleteSightingRecord(Numbered(number), ref)) _exit(3);
        refs.erase(at);
        report('D', number);
      } else if (op < 88) {
        // One by one: the file is opened and closed around the add.
        if (!file.CloseSF()) _exit(3);
        const int32_t number = next++;
        int32_t ref = 0;
        report('a', number);
        if (!file.AddSightingRecord(Numbered(number), ref)) _exit(3);
        refs[number] = ref;
        report('A', number);
        if (!file.BeginSightingAdds()) _exit(2);
      } else if (op < 95) {
        // In blocks, the count told, so a large run has the indexes gather
        // its keys and write themselves bottom-up at the next delete or close.
        const int count = 1 + static_cast<int>(random() % 1500);
        if (!file.CloseSF() || !file.BeginSightingAdds(count)) _exit(3);
        report('b', count);
        SightingBlockAdder::Hooks hooks;
        hooks.stored = [&](int64_t number, int32_t ref, const SightingRecType&) {
          refs[static_cast<int32_t>(number)] = ref;
          report('A', static_cast<int32_t>(number));
        };
        hooks.refused = [](int64_t, const SightingRecType&) -> bool { _exit(3); };
        SightingBlockAdder adder(file, std::move(hooks));
        for (int i = 0; i < count; ++i) {
          const int32_t number = next++;
          report('a', number);
          if (!adder.Add(Numbered(number), number)) _exit(3);
        }
        if (!adder.Flush()) _exit(3);
      } else {
        if (!file.CloseSF() || !file.BeginSightingAdds()) _exit(3);
      }
    }
  }

  // The opening in a child, answered Yes and killed part way.
  void KillAnOpening(int kill_at_step, int delay_us) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillingCalls killing;
      killing.kill_at_step = kill_at_step;
      test::ScriptedUi yes;
      yes.answers = {true};
      SightingFile file(yes, sightings.SightFileName());
      file.SetEngineCalls(&killing);
      DataInitHooks hooks;
      AppState child_state;
      child_state.DataDir = dir.path();
      _exit(DataInit(child_state, yes, file, hooks) == DataInitResult::kReady ? 0 : 1);
    }
    if (delay_us >= 0) {
      ::usleep(static_cast<useconds_t>(delay_us));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An opening that ran to its end must have made the file ready.
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }

  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
  SightingFile sightings{ui, (dir / "SIGHTING").string()};
};

TEST_F(SightingCrash, EveryKillIsRepairedByTheOpeningWithNothingAcknowledgedLost) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  ASSERT_TRUE(sightings.CreateSightingFile());
  std::set<int32_t> live;
  int32_t next = 1;
  ASSERT_TRUE(sightings.BeginSightingAdds());
  for (; next <= 300; ++next) {
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddOpenSightingRecord(Numbered(next), ref));
    live.insert(next);
  }
  ASSERT_TRUE(sightings.CloseSF());

  Tally tally;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ++tally.rounds;
    const std::map<int32_t, int32_t> refs = RecordNumbers();
    ASSERT_EQ(refs.size(), live.size());
    // Half the writers die right after a chosen engine call (any step of an
    // add or a delete), some of them earlier at a leaf of a key batch written
    // bottom-up; half after a chosen number of changes.
    const bool at_a_call = random() % 2 == 0;
    const int kill_after = at_a_call ? 1 + static_cast<int>(random() % 400) : 0;
    const int kill_at_leaf =
        at_a_call && random() % 3 == 0 ? 1 + static_cast<int>(random() % 20) : 0;
    const int changes = 1 + static_cast<int>(random() % 120);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      Writer(refs, next, kill_after, kill_at_leaf, static_cast<uint32_t>(random()), fds[1]);
    }
    ::close(fds[1]);
    std::vector<Report> reports;
    Report r{};
    int acknowledged = 0;
    while ((at_a_call || acknowledged < changes) && ::read(fds[0], &r, sizeof r) == sizeof r) {
      reports.push_back(r);
      if (r.kind == 'A' || r.kind == 'D') ++acknowledged;
    }
    if (!at_a_call) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    while (::read(fds[0], &r, sizeof r) == sizeof r) reports.push_back(r);
    ::close(fds[0]);
    (at_a_call ? tally.writers_killed_at_a_call : tally.writers_killed_at_a_time) += 1;

    // What must be there, what must be gone, and the changes under way: one,
    // or the records of a block not yet reported stored.
    std::set<int32_t> gone;
    std::set<int32_t> in_flight;
    for (const Report& report : reports) {
      if (report.kind == 'b') ++tally.block_runs;
      if (report.kind == 'a' || report.kind == 'd') in_flight.insert(report.number);
      if (report.kind == 'A') {
        live.insert(report.number);
        ++tally.adds_acknowledged;
        in_flight.erase(report.number);
      }
      if (report.kind == 'D') {
        live.erase(report.number);
        gone.insert(report.number);
        ++tally.deletes_acknowledged;
        in_flight.erase(report.number);
      }
      if (report.kind == 'a' || report.kind == 'A') next = std::max(next, report.number + 1);
    }

    // Now and then the repair itself is killed: at a step of its passes, or
    // at whatever it does after a random time.
    if (random() % 3 == 0) {
      ++tally.openings_killed;
      if (random() % 2 == 0) {
        KillAnOpening(1 + static_cast<int>(random() % 1500), -1);
      } else {
        KillAnOpening(0, static_cast<int>(random() % 30000));
      }
    }

    ui.shown.clear();
    ui.answers = {true};
    DataInitHooks hooks;
    if (round % 2 == 0) {
      ++tally.repaired_by_opening;
      ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
      EXPECT_LE(ui.Texts("confirm").size(), 1u);
    } else {
      ++tally.repaired_by_rebuild;
      engine::RebuildIsamFile(sightings.SightFileName(), static_cast<int>(kSightingRecSize), 3,
                              SightKeyDescr(),
                              [](std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key) {
                                BuildSightingKey(UnpackSighting(rec.data()), key_nr, key);
                              });
      ASSERT_TRUE(engine::IsamOK) << engine::IsamError;
      ASSERT_EQ(DataInit(state, ui, sightings, hooks), DataInitResult::kReady) << ui.LastText();
      EXPECT_TRUE(ui.Texts("confirm").empty()) << ui.Texts("info").front();
    }
    tally.offers += static_cast<int>(ui.Texts("confirm").size());
    for (const std::string& text : ui.Texts("info")) {
      EXPECT_EQ(text.find("Internal error"), std::string::npos) << text;
    }

    const test::SightingContents contents = test::ReadSightingContents(sightings);
    ASSERT_TRUE(contents.opened) << contents.fault;
    ASSERT_EQ(contents.fault, "");
    for (int key_nr = 1; key_nr <= 3; ++key_nr) {
      const auto& found = contents.by_index[static_cast<size_t>(key_nr)];
      for (int32_t number : live) {
        if (in_flight.count(number)) continue;
        const auto at = found.find(number);
        EXPECT_TRUE(at != found.end() && at->second == 1)
            << "index " << key_nr << ", sighting " << number << " added and not deleted";
      }
      for (int32_t number : gone) {
        if (in_flight.count(number)) continue;
        EXPECT_EQ(found.count(number), 0u)
            << "index " << key_nr << ", sighting " << number << " deleted";
      }
      for (const auto& [number, count] : found) {
        EXPECT_EQ(count, 1) << "index " << key_nr << ", sighting " << number;
        EXPECT_TRUE(live.count(number) || in_flight.count(number))
            << "index " << key_nr << ", sighting " << number << " never added";
      }
    }
    ASSERT_TRUE(sightings.OpenSF());
    const SightingCheckResult checked = CheckSightingFileWhole(sightings);
    ASSERT_TRUE(sightings.CloseSF());
    ASSERT_TRUE(checked.sound) << checked.fault;
    if (::testing::Test::HasFailure()) break;
    // The change under way counts as done when its sighting is there.
    live.clear();
    for (const auto& [number, count] : contents.by_index[kSpeciesKey]) live.insert(number);
  }
  std::cout << "crash tally: rounds " << tally.rounds << ", writers killed at an engine call "
            << tally.writers_killed_at_a_call << ", at a time " << tally.writers_killed_at_a_time
            << ", block add runs " << tally.block_runs << ", adds acknowledged "
            << tally.adds_acknowledged << ", deletes acknowledged " << tally.deletes_acknowledged
            << ", openings killed " << tally.openings_killed << ", repaired by the opening "
            << tally.repaired_by_opening << ", by the rebuild " << tally.repaired_by_rebuild
            << ", rebuild offers " << tally.offers << "\n";
}

}  // namespace
}  // namespace quillo
