// Every step of a whole-file save failed in turn: what the user is told,
// what is on disk afterwards, and that nothing is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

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

}  // namespace
}  // namespace quillo
