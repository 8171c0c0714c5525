// Every step of a whole-file save failed in turn: what the user is told,
// what is on disk afterwards, and that nothing is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/files/checklist_slots.h"
#include "core/files/master_file.h"
#include "core/files/places_file.h"
#include "core/files/print_prefs.h"
#include "core/io/safe_replace.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

enum class Step { kCreate, kWrite, kSync, kClose, kDuplicate, kBackupRename, kReplaceRename };

// The real file calls, except that `step` fails `failures` times with `cause`.
class FailingCalls : public ReplaceFileCalls {
 public:
  FailingCalls(Step step, int cause) : step_(step), cause_(cause) {}
  mutable int failures = 1;

  int Create(const fs::path& file) const override {
    return Fails(Step::kCreate) ? -1 : ReplaceFileCalls::Create(file);
  }
  ssize_t Write(int fd, const char* data, size_t size) const override {
    return Fails(Step::kWrite) ? -1 : ReplaceFileCalls::Write(fd, data, size);
  }
  int Sync(int fd) const override { return Fails(Step::kSync) ? -1 : ReplaceFileCalls::Sync(fd); }
  int Close(int fd) const override {
    int closed = ReplaceFileCalls::Close(fd);  // the descriptor is released either way
    return Fails(Step::kClose) ? -1 : closed;
  }
  bool Duplicate(const fs::path& file, const fs::path& copy) const override {
    return !Fails(Step::kDuplicate) && ReplaceFileCalls::Duplicate(file, copy);
  }
  // The backup copy is renamed into place first, the new file after it.
  int Rename(const fs::path& from, const fs::path& to) const override {
    bool backup = from.filename().string().find(".BKP") != std::string::npos;
    if (Fails(backup ? Step::kBackupRename : Step::kReplaceRename)) return -1;
    return ReplaceFileCalls::Rename(from, to);
  }

 private:
  bool Fails(Step step) const {
    if (step != step_ || failures == 0) return false;
    --failures;
    errno = cause_;
    return true;
  }
  Step step_;
  int cause_;
};

struct SavedFile {
  const char* name;
  const char* backup;
  std::function<bool(AppState&, UiServices&)> save;
};

const SavedFile kPlaces{"PLACES.QLO", "PLACES.BKP", SavePlaces};
const SavedFile kMaster{"MASTER.QLO", "MASTER.BKP", SaveMaster};
const SavedFile kChecklists{"CHKLIST.QLO", "CHKLIST.BKP", SaveChecklists};
const SavedFile kPrintPrefs{"PRTPREF.QLO", "PRTPREF.BKP", SavePrintPrefs};

struct Case {
  const SavedFile* file;
  Step step;
  int cause;
  // What was shown, kind and first line, in order.
  std::vector<std::pair<std::string, std::string>> shown;
  bool saved;
  const char* backup_after;  // "old" or "older"
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.file->name << " step " << static_cast<int>(c.step);
}

class SaveFailure : public ::testing::TestWithParam<Case> {};

TEST_P(SaveFailure, IsToldInTheProgramsWordsAndCostsNoCopy) {
  const Case& c = GetParam();
  test::TempDir dir;
  fs::create_directories(dir / "SET");
  AppState state;
  state.DataDir = dir / "SET";
  state.WorldList.Append(test::Species(1, "Emu"), 2);  // something to write
  FailingCalls calls(c.step, c.cause);
  state.SaveFileCalls = &calls;
  WriteBytes(dir / "SET" / c.file->name, "old");
  WriteBytes(dir / "SET" / c.file->backup, "older");
  test::ScriptedUi ui;
  ui.FormsReady = true;

  EXPECT_EQ(c.file->save(state, ui), c.saved);

  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& s : ui.shown) shown.emplace_back(s.kind, s.text.substr(0, s.text.find('\n')));
  EXPECT_EQ(shown, c.shown);
  // Each message goes on to say what the system reported.
  for (const auto& s : ui.shown) EXPECT_NE(s.text.find("\n\r"), std::string::npos) << s.text;
  if (c.saved) {
    EXPECT_NE(ReadBytes(dir / "SET" / c.file->name), "old");
  } else {
    EXPECT_EQ(ReadBytes(dir / "SET" / c.file->name), "old");
  }
  EXPECT_EQ(ReadBytes(dir / "SET" / c.file->backup), c.backup_after);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "SET"), {}), 2) << "a work file was left";
}

using Shown = std::vector<std::pair<std::string, std::string>>;

INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFailure,
    testing::Values(
        // Places: creating and writing are offered again; a failed backup is
        // reported and the places are saved all the same.
        Case{&kPlaces, Step::kCreate, EACCES, Shown{{"retry", "Failed Rewrite - Places"}}, false,
             "older"},
        Case{&kPlaces, Step::kWrite, EIO, Shown{{"retry", "Failed writing PLACES.QLO"}}, false,
             "older"},
        Case{&kPlaces, Step::kWrite, ENOSPC, Shown{{"retry", "Fatal error writing Places file"}},
             false, "older"},
        Case{&kPlaces, Step::kSync, EIO, Shown{{"retry", "Failed writing PLACES.QLO"}}, false,
             "older"},
        Case{&kPlaces, Step::kClose, EIO, Shown{{"retry", "Failed writing PLACES.QLO"}}, false,
             "older"},
        Case{&kPlaces, Step::kReplaceRename, EACCES, Shown{{"retry", "Failed Rewrite - Places"}},
             false, "old"},
        Case{&kPlaces, Step::kDuplicate, EACCES, Shown{{"mess", "Failed ReName PLACES.QLO - BKP"}},
             true, "older"},
        Case{&kPlaces, Step::kBackupRename, EACCES,
             Shown{{"mess", "Failed ReName PLACES.QLO - BKP"}}, true, "older"},
        // The master checklist.
        Case{&kMaster, Step::kCreate, EACCES, Shown{{"retry", "Failed Rewrite Master Checklist"}},
             false, "older"},
        Case{&kMaster, Step::kWrite, ENOSPC,
             Shown{{"retry", "Disk error - Failed Writing Master Checklist"}}, false, "older"},
        Case{&kMaster, Step::kClose, EIO, Shown{{"retry", "Failed Close Master Checklist"}}, false,
             "older"},
        Case{&kMaster, Step::kReplaceRename, EACCES,
             Shown{{"retry", "Failed Rewrite Master Checklist"}}, false, "old"},
        Case{&kMaster, Step::kDuplicate, EACCES,
             Shown{{"info", "Failed ReName Master Checklist Bkp"}}, true, "older"},
        // The checklist slots keep their backup or are not saved.
        Case{&kChecklists, Step::kCreate, EACCES,
             Shown{{"retry", "Failed re-write open CHKLIST.QLO"}}, false, "older"},
        Case{&kChecklists, Step::kWrite, EIO, Shown{{"retry", "Failed writing CHKLIST.QLO"}}, false,
             "older"},
        Case{&kChecklists, Step::kDuplicate, EACCES,
             Shown{{"retry", "Failed re-write open CHKLIST.QLO"}}, false, "older"},
        // Print preferences: every step reports, none is offered again.
        Case{&kPrintPrefs, Step::kCreate, EACCES,
             Shown{{"mess", "Failed re-write PrintPref file."},
                   {"mess", "Failed writing PRTPREF.QLO"}},
             false, "older"},
        Case{&kPrintPrefs, Step::kWrite, EIO, Shown{{"mess", "Failed writing PRTPREF.QLO"}}, false,
             "older"},
        Case{&kPrintPrefs, Step::kClose, EIO, Shown{{"mess", "Failure closing PrintPref file"}},
             false, "older"},
        Case{&kPrintPrefs, Step::kReplaceRename, EACCES,
             Shown{{"mess", "Failed re-write PrintPref file."},
                   {"mess", "Failed writing PRTPREF.QLO"}},
             false, "old"}));

TEST(SaveFailure, AStepThatFailsOnceSucceedsWhenTriedAgain) {
  test::TempDir dir;
  fs::create_directories(dir / "SET");
  AppState state;
  state.DataDir = dir / "SET";
  state.Places[1].place_number = 1;
  state.Places[1].name = "Backyard";
  FailingCalls calls(Step::kWrite, EIO);
  state.SaveFileCalls = &calls;
  WriteBytes(dir / "SET" / "PLACES.QLO", "old");
  test::ScriptedUi ui;
  ui.answers = {true};
  ASSERT_TRUE(SavePlaces(state, ui));
  EXPECT_EQ(ui.Texts("retry").size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "SET" / "PLACES.QLO"), PlacesFileBytes(state.Places));
  EXPECT_EQ(ReadBytes(dir / "SET" / "PLACES.BKP"), "old");
}

// A file made only once its first bytes come (a stream's notes): the work is
// told just before it is made, nothing is made for a writer that sends
// nothing and gives up, an empty file for one that sends nothing and wants
// it, and a file that cannot be made is told as such either way.
TEST(SaveFailure, AFileMadeWhenWrittenIsMadeOnlyWhenItsBytesCome) {
  test::TempDir dir;
  const fs::path target = dir / "TRIP.FNR", staging = dir / "TRIP.FNR.w~";
  const struct {
    const char* name;
    std::string bytes;  // what the writer sends; none sends nothing
    bool wanted;
    bool fails_create;
    ReplaceStep step;
    const char* left;  // the target afterwards; null for none
  } cases[] = {
      {"notes sent", "NOTE", true, false, ReplaceStep::kNone, "NOTE"},
      {"nothing sent, given up", "", false, false, ReplaceStep::kAbandoned, nullptr},
      {"nothing sent, wanted", "", true, false, ReplaceStep::kNone, ""},
      {"cannot be made", "NOTE", true, true, ReplaceStep::kCreate, nullptr},
      {"nothing sent, wanted, cannot be made", "", true, true, ReplaceStep::kCreate, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(target);
    FailingCalls calls(Step::kCreate, EACCES);
    calls.failures = c.fails_create ? 1 : 0;
    ReplaceOptions options;
    options.keep_backup = false;
    options.calls = &calls;
    options.temporary = staging;
    options.create_when_written = true;
    std::vector<std::string> events;
    options.before_create = [&] { events.push_back("told"); };
    const ReplaceResult result = ReplaceFile(
        target,
        [&](const ByteSink& sink) {
          events.push_back(fs::exists(staging) ? "made before the bytes" : "not made yet");
          if (!c.bytes.empty()) {
            sink(c.bytes.substr(0, 2));
            sink(c.bytes.substr(2));
          }
          return c.wanted;
        },
        options);
    EXPECT_EQ(result.failed_step, c.step) << result.error;
    EXPECT_EQ(result.saved, c.step == ReplaceStep::kNone);
    if (c.step == ReplaceStep::kCreate) {
      EXPECT_NE(result.error.find(target.string()), std::string::npos) << result.error;
    }
    const bool tried = !c.bytes.empty() || c.wanted;
    EXPECT_EQ(events, tried ? (std::vector<std::string>{"not made yet", "told"})
                            : std::vector<std::string>{"not made yet"});
    EXPECT_EQ(fs::exists(target), c.left != nullptr);
    if (c.left) {
      EXPECT_EQ(ReadBytes(target), c.left);
    }
    EXPECT_FALSE(fs::exists(staging));
  }
}

}  // namespace
}  // namespace quillo
