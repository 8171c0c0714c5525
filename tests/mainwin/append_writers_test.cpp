// The files that only ever grow are appended to: the running journal, the
// certification's account of deleted records, and the note an undone
// certification adds to that account. Whatever stands under such a name
// that is not a file (a folder, a named pipe, a link to a device, a link
// loop) is refused at once and named, never written into or waited on, and
// nothing else of the run is lost.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <tuple>

#include "checklists/data_set_certify.h"
#include "core/files/maintenance_marker.h"
#include "core/rules/journal.h"
#include "mainwin/running_journal.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/hostile_entries.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::HostileEntry;

class AppendWriters : public test::EntryRoadFixture {
 public:
  using EntryRoadFixture::Records;
  using EntryRoadFixture::sightings;
  using EntryRoadFixture::state;
  using EntryRoadFixture::ui;

  void Add(int species) {
    SightingRecType record;
    record.species = static_cast<int16_t>(species);
    record.place = kBackyard;
    record.date = 950312;
    record.nation = "US";
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
    AppendToJournal(state, ref, record);
  }
};

struct WriterCase {
  const char* what;
  const char* file;  // in the data-set folder
  void (*arrange)(AppendWriters& test);
  void (*run)(AppendWriters& test);
};

const WriterCase kWriters[] = {
    {"RunningJournal", "RUNNING JOURNAL.TXT",
     [](AppendWriters& test) {
       test.Add(10);
       test.state.Options.WriteJournalOnClose = true;
     },
     [](AppendWriters& test) {
       EXPECT_FALSE(WriteRunningJournal(test.state, test.ui, test.sightings, "3/14/25"));
     }},
    {"CertificationAccount", "EXCEPT.ION",
     [](AppendWriters& test) {
       test.Add(10);
       test.Add(9999);  // no such species: certification deletes it
       test.ui.answers = {true};
     },
     [](AppendWriters& test) {
       EXPECT_FALSE(CertifyDataSet(test.state, test.ui, test.sightings));
     }},
    {"UndoneCertificationNote", "EXCEPT.ION",
     [](AppendWriters& test) {
       test.Add(10);
       ASSERT_TRUE(test.sightings.CloseSF());
       // A certification cut short after its copies and marker were made.
       const fs::path dir = test.state.DataDir;
       fs::copy_file(dir / "SIGHTING.DAT", dir / "SIGHTING.MDT");
       fs::copy_file(dir / "SIGHTING.IX", dir / "SIGHTING.MIX");
       MaintenanceMarker marker;
       marker.operation = MaintenanceOperation::kCertify;
       ASSERT_TRUE(WriteMaintenanceMarker(dir, marker, nullptr));
     },
     [](AppendWriters& test) {
       // The sightings go back all the same.
       EXPECT_EQ(ResolveMaintenanceMarker(test.state.DataDir, test.ui),
                 MaintenanceResolution::kRolledBack);
     }},
};

void PrintTo(const WriterCase& writer, std::ostream* out) {
  *out << writer.what;
}

class AppendWriterRefusals
    : public AppendWriters,
      public ::testing::WithParamInterface<std::tuple<WriterCase, HostileEntry>> {};

TEST_P(AppendWriterRefusals, WhatIsNotAFileIsRefusedByName) {
  const auto& [writer, kind] = GetParam();
  writer.arrange(*this);
  ASSERT_FALSE(HasFatalFailure());
  const size_t records = Records().size();
  const fs::path path = state.DataDir / writer.file;
  test::MakeHostileEntry(path, kind);
  const fs::file_type type = fs::symlink_status(path).type();
  ui.shown.clear();
  {
    // Were the writer to wait on the pipe, the test fails instead of hanging.
    std::optional<test::PipeRelease> release;
    if (kind == HostileEntry::kPipe)
      release.emplace(path, std::chrono::seconds(5), test::PipeRelease::Waiting::kWriter);
    writer.run(*this);
    if (release) {
      EXPECT_FALSE(release->Released()) << "the writer waited on the pipe";
    }
  }
  bool named = false;
  for (const test::ScriptedUi::Shown& shown : ui.shown) {
    if (shown.text.find(path.string()) == std::string::npos) continue;
    named = true;
    if (kind == HostileEntry::kFolder) {
      EXPECT_NE(shown.text.find("it is a folder, not a file"), std::string::npos) << shown.text;
    } else if (kind != HostileEntry::kLinkLoop) {
      EXPECT_NE(shown.text.find("it is not a regular file"), std::string::npos) << shown.text;
    }
  }
  EXPECT_TRUE(named) << ui.LastText();
  EXPECT_EQ(fs::symlink_status(path).type(), type);
  // Nothing of the data set went with the refusal.
  EXPECT_EQ(Records().size(), records);
  EXPECT_FALSE(fs::exists(state.DataDir / "MAINTAIN.RUN"));
  test::RemoveHostileEntry(path);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, AppendWriterRefusals,
    ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(test::kHostileEntries)),
    [](const ::testing::TestParamInfo<std::tuple<WriterCase, HostileEntry>>& info) {
      std::string kind = test::HostileEntryName(std::get<1>(info.param));
      std::string name = std::get<0>(info.param).what;
      bool upper = true;
      for (char ch : kind) {
        if (ch == ' ') {
          upper = true;
          continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        upper = false;
      }
      return name;
    });

}  // namespace
}  // namespace quillo
