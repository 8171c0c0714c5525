// "REPORTS.STO": the record layout, storing, loading and deleting set-ups.
#include "reports/stored_reports.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/text/bytes.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

using test::ScriptedUi;
using test::TempDir;

// Every criteria, date and year field is filled, so a byte comparison or a round trip catches any
// field the packer skips; kind 6 is one the unpacker accepts.
StoredReportType Report(const std::string& name, int kind = 6) {
  StoredReportType r;
  r.name = name;
  r.kind = static_cast<uint8_t>(kind);
  r.criteria.place_set = true;
  r.criteria.place_number = 17;
  r.criteria.place_name = "Texas";
  r.criteria.date_set = true;
  r.criteria.start = 740101;
  r.criteria.end = 741231;
  r.from_date = MakeDateRec(2004, 1, 1);
  r.to_date = MakeDateRec(2004, 12, 31);
  r.checklist_place = 9;
  r.this_year = true;
  return r;
}

// Reads REPORTS.STO whole and in binary; if the file cannot be opened the stream yields nothing,
// so the result is empty.
std::string FileBytes(const TempDir& dir) {
  std::ifstream in(dir / "REPORTS.STO", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers a scripted name, optionally deleting some first.
class ScriptedPicker : public StoredReportPicker {
 public:
  // Left empty, the picker returns no name, which cancels the load.
  std::optional<std::string> answer;
  std::vector<std::string> delete_first;
  std::vector<std::string> shown;
  // The names are copied before deleting through the remove callback, so shown holds the list as
  // it stood before any deletion; each removal must succeed.
  std::optional<std::string> Pick(std::vector<std::string> names,
                                  const std::function<bool(const std::string&)>& remove) override {
    shown = names;
    for (const auto& name : delete_first) EXPECT_TRUE(remove(name));
    return answer;
  }
};

TEST(StoredReportLayout, FieldsAtTheirOffsetsAndBack) {
  StoredReportType r = Report("Texas 2004");
  r.criteria.checklist_set = true;
  r.last_year = true;
  std::array<uint8_t, kStoredReportSize> b;
  PackStoredReport(r, b.data());
  EXPECT_EQ(GetShortString(b.data(), 36), "Texas 2004");
  // Byte 37 is the kind, and the criteria block starts at 38.
  EXPECT_EQ(b[37], 6);
  EXPECT_EQ(b[38], 1);                            // the criteria's place flag
  EXPECT_EQ(GetI16(b.data() + 39), 17);           // and its place number
  EXPECT_EQ(GetI32(b.data() + 38 + 57), 741231);  // the criteria's end
  // The date records start at 211 and 259, 48 bytes apart; within a record the date code is at 44
  // and the day is at 36.
  EXPECT_EQ(GetI32(b.data() + 211 + 44), MakeDateRec(2004, 1, 1).date_code);
  EXPECT_EQ(GetI16(b.data() + 259 + 36), 31);  // the end date's day
  EXPECT_EQ(GetI16(b.data() + 307), 9);
  // Bytes 309 and 310 are the two year flags, both set here.
  EXPECT_EQ(b[309], 1);
  EXPECT_EQ(b[310], 1);
  std::string error;
  auto back = UnpackStoredReport(b.data(), &error);
  ASSERT_TRUE(back);
  // The unpacked set-up must equal the original in every field.
  EXPECT_EQ(*back, r);
}

TEST(StoredReportLayout, DamagedKindsAndDayCountsAreRefused) {
  struct Case {
    int kind;
    int32_t end;
    bool accepted;
  };
  // Kinds 3, 13 and 20 are accepted and 2, 12, 15, 21 and 255 are refused; kind 11 passes only
  // when the criteria end is from 1 to 12, so 0 and 13 fail.
  const Case cases[] = {{2, 0, false},  {3, 0, true},  {12, 0, false}, {13, 0, true},
                        {15, 0, false}, {20, 0, true}, {21, 0, false}, {255, 0, false},
                        {11, 0, false}, {11, 1, true}, {11, 12, true}, {11, 13, false}};
  for (const Case& c : cases) {
    StoredReportType r = Report("x", c.kind);
    r.criteria.end = c.end;
    std::array<uint8_t, kStoredReportSize> b;
    PackStoredReport(r, b.data());
    std::string error;
    EXPECT_EQ(UnpackStoredReport(b.data(), &error).has_value(), c.accepted)
        << "kind " << c.kind << " end " << c.end;
    if (!c.accepted) {
      // A refusal's error text quotes the set-up's name.
      EXPECT_NE(error.find("\"x\""), std::string::npos);
    }
  }
}

TEST(StoredReports, StoreAppendsInOrderAndLoadChoosesByName) {
  TempDir dir;
  ScriptedUi ui;
  // Each store appends a record in call order, and a store with no duplicate shows no message.
  ASSERT_TRUE(StoreReport(dir.path(), Report("Zebra"), ui));
  ASSERT_TRUE(StoreReport(dir.path(), Report("Alpha", 7), ui));
  const std::string bytes = FileBytes(dir);
  ASSERT_EQ(bytes.size(), 2 * kStoredReportSize);
  std::array<uint8_t, kStoredReportSize> expected;
  PackStoredReport(Report("Zebra"), expected.data());
  // The first record on file is exactly what PackStoredReport writes for Zebra.
  EXPECT_EQ(bytes.substr(0, kStoredReportSize),
            std::string(reinterpret_cast<const char*>(expected.data()), kStoredReportSize));
  EXPECT_TRUE(ui.shown.empty());

  ScriptedPicker picker;
  picker.answer = "Alpha";
  StoredReportType loaded;
  ASSERT_TRUE(LoadStoredReport(dir.path(), picker, ui, loaded));
  // The picker is offered the names in sorted order, Alpha before Zebra, even though Zebra was
  // stored first.
  EXPECT_EQ(picker.shown, (std::vector<std::string>{"Alpha", "Zebra"}));
  EXPECT_EQ(loaded, Report("Alpha", 7));
}

TEST(StoredReports, OverwriteAsksAndNoLeavesTheFileAlone) {
  TempDir dir;
  ScriptedUi ui;
  ASSERT_TRUE(StoreReport(dir.path(), Report("Same"), ui));
  const std::string before = FileBytes(dir);
  ui.answers = {false};
  // A declined overwrite leaves the file unchanged and returns false.
  EXPECT_FALSE(StoreReport(dir.path(), Report("Same", 7), ui));
  EXPECT_EQ(FileBytes(dir), before);
  EXPECT_EQ(ui.LastText(), "Report not stored - duplicate");
  ui.answers = {true};
  EXPECT_TRUE(StoreReport(dir.path(), Report("Same", 7), ui));
  EXPECT_EQ(ui.LastText(), "Stored report replaced");
  // An accepted overwrite replaces the record in place: one record remains, and its kind byte is
  // now 7.
  EXPECT_EQ(FileBytes(dir).size(), kStoredReportSize);
  EXPECT_EQ(static_cast<uint8_t>(FileBytes(dir)[37]), 7);
}

TEST(StoredReports, AHundredAndFirstIsRefusedAndALongerFileIsReadWhole) {
  TempDir dir;
  ScriptedUi ui;
  StoredReportFile file;
  for (int k = 0; k < 103; ++k) {
    std::string record(kStoredReportSize, '\0');
    PackStoredReport(Report("R" + std::to_string(k)), reinterpret_cast<uint8_t*>(record.data()));
    file.records.push_back(record);
  }
  std::string error;
  // WriteStoredReports writes 103 records directly, more than StoreReport will let the file grow
  // to.
  ASSERT_TRUE(WriteStoredReports(dir.path(), file, &error)) << error;
  StoredReportFile read;
  ASSERT_EQ(ReadStoredReports(dir.path(), read, &error), StoredReportsRead::kRead);
  EXPECT_EQ(read.records.size(), 103u);
  // A new name is refused because the file is already full.
  EXPECT_FALSE(StoreReport(dir.path(), Report("New"), ui));
  EXPECT_NE(ui.LastText().find("Report not stored"), std::string::npos);
  // Replacing one of them is still allowed.
  ui.answers = {true};
  // Replacing an existing name still goes through and keeps 103 records.
  EXPECT_TRUE(StoreReport(dir.path(), Report("R102", 7), ui));
  EXPECT_EQ(FileBytes(dir).size(), 103 * kStoredReportSize);
}

TEST(StoredReports, DeletingEveryRecordLeavesNoReportsStored) {
  TempDir dir;
  ScriptedUi ui;
  ASSERT_TRUE(StoreReport(dir.path(), Report("One"), ui));
  ASSERT_TRUE(StoreReport(dir.path(), Report("Two"), ui));
  ScriptedPicker picker;
  // Both records are deleted from inside the picker, each one after its own confirmation.
  picker.delete_first = {"One", "Two"};
  ui.answers = {true, true};  // each Delete asks first
  StoredReportType loaded;
  // The load fails and leaves a zero-length file; the next load reports kNoReportsStored and
  // removes that file.
  EXPECT_FALSE(LoadStoredReport(dir.path(), picker, ui, loaded));
  EXPECT_EQ(FileBytes(dir).size(), 0u);
  ScriptedPicker again;
  EXPECT_FALSE(LoadStoredReport(dir.path(), again, ui, loaded));
  EXPECT_EQ(ui.LastText(), kNoReportsStored);
  EXPECT_FALSE(std::filesystem::exists(dir / "REPORTS.STO"));
}

// Gives a packed record as a string, so expected file contents can be built by concatenation.
std::string PackedReport(const std::string& name, int kind = 6) {
  std::string record(kStoredReportSize, '\0');
  PackStoredReport(Report(name, kind), reinterpret_cast<uint8_t*>(record.data()));
  return record;
}

// A file whose end is damaged (a partial record, or less than one record in
// all) keeps every byte through Load, Store and Delete; the whole records
// stay usable and the user is told of the damage each time.
TEST(StoredReports, ADamagedEndIsToldAndKeptThroughEveryCommand) {
  // The first 100 bytes of a packed record, shorter than a whole record, form the damaged end.
  const std::string tail = PackedReport("Cut short").substr(0, 100);
  enum Command { kLoad, kStore, kDelete };
  struct Case {
    const char* name;
    std::vector<std::string> records;
    Command command;
    std::vector<std::string> after;  // the whole records afterwards
    // When empty, the damage message must be the only message shown.
    std::string last_message;
  };
  const Case cases[] = {
      {"load from a partial record alone", {}, kLoad, {}, kNoReportsStored},
      {"store into a partial record alone", {}, kStore, {"New"}, ""},
      {"load beside whole records", {"One", "Two"}, kLoad, {"One", "Two"}, ""},
      {"store beside whole records", {"One"}, kStore, {"One", "New"}, ""},
      {"delete beside whole records", {"One", "Two"}, kDelete, {"Two"}, ""},
      {"delete the last whole record", {"One"}, kDelete, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptedUi ui;
    ui.FormsReady = true;
    std::string bytes;
    for (const std::string& name : c.records) bytes += PackedReport(name);
    // The tail is written after the whole records, so the file never ends on a record boundary.
    std::ofstream(dir / "REPORTS.STO", std::ios::binary) << bytes + tail;
    ScriptedPicker picker;
    StoredReportType loaded;
    switch (c.command) {
      case kLoad:
        // Picks the last whole record when there is one; with only the tail, the picker must be
        // offered no names at all.
        picker.answer = c.records.empty() ? std::nullopt : std::optional(c.records.back());
        EXPECT_EQ(LoadStoredReport(dir.path(), picker, ui, loaded), !c.records.empty());
        EXPECT_EQ(picker.shown.size(), c.records.size());
        break;
      case kStore:
        EXPECT_TRUE(StoreReport(dir.path(), Report("New"), ui));
        break;
      case kDelete:
        picker.delete_first = {"One"};
        ui.answers = {true};  // "OK to DELETE the stored report "One"?"
        // picker.answer is unset, so the load is cancelled after the deletion and returns false.
        EXPECT_FALSE(LoadStoredReport(dir.path(), picker, ui, loaded));
        break;
    }
    std::string expected;
    for (const std::string& name : c.after) expected += PackedReport(name);
    ASSERT_TRUE(std::filesystem::exists(dir / "REPORTS.STO"));
    EXPECT_EQ(FileBytes(dir), expected + tail);
    const std::vector<std::string> messages = ui.Texts("mess");
    ASSERT_FALSE(messages.empty());
    // In every case the damage message comes first, naming the file and the tail's byte count.
    EXPECT_EQ(messages[0], (dir / "REPORTS.STO").string() +
                               " ends in a partial report set-up of 100 bytes; it is kept as it "
                               "is.");
    if (!c.last_message.empty()) {
      EXPECT_EQ(messages.back(), c.last_message);
    }
    // A second message appears only when there are no whole records, and then it is
    // kNoReportsStored.
    EXPECT_EQ(messages.size(), c.last_message.empty() ? 1u : 2u);
  }
}

// Every rewrite keeps the file as it stood before as "REPORTS.BKP", as
// "LISTINGS.STO" keeps "LISTINGS.BKP": a set-up deleted or overwritten by
// mistake can still be had back.
TEST(StoredReports, EachRewriteKeepsThePreviousFileAsItsBackup) {
  enum Command { kStore, kOverwrite, kDelete };
  struct Case {
    const char* name;
    Command command;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"a set-up stored beside the others", kStore, {"One", "Two", "New"}},
      {"a set-up overwritten", kOverwrite, {"One", "Two"}},
      {"a set-up deleted", kDelete, {"Two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptedUi ui;
    // The file before each command holds One and Two; the backup must equal these bytes exactly.
    const std::string before = PackedReport("One") + PackedReport("Two");
    std::ofstream(dir / "REPORTS.STO", std::ios::binary) << before;
    ScriptedPicker picker;
    StoredReportType loaded;
    switch (c.command) {
      case kStore:
        ASSERT_TRUE(StoreReport(dir.path(), Report("New"), ui));
        break;
      case kOverwrite:
        ui.answers = {true};
        ASSERT_TRUE(StoreReport(dir.path(), Report("Two", 7), ui));
        break;
      case kDelete:
        picker.delete_first = {"One"};
        ui.answers = {true};  // "OK to DELETE the stored report "One"?"
        EXPECT_FALSE(LoadStoredReport(dir.path(), picker, ui, loaded));
        break;
    }
    std::string expected;
    for (const std::string& name : c.after)
      expected += PackedReport(name, c.command == kOverwrite && name == "Two" ? 7 : 6);
    EXPECT_EQ(FileBytes(dir), expected);
    std::ifstream backup(dir / "REPORTS.BKP", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), before);
  }

  // A backup that cannot be kept stops the rewrite, which names it; the
  // stored set-ups stay as they were.
  TempDir dir;
  ScriptedUi ui;
  std::ofstream(dir / "REPORTS.STO", std::ios::binary) << PackedReport("One");
  // A directory at the backup's path stops the backup from being written.
  std::filesystem::create_directory(dir / "REPORTS.BKP");
  // The store fails, its message names the backup path, and REPORTS.STO keeps its single record.
  EXPECT_FALSE(StoreReport(dir.path(), Report("New"), ui));
  EXPECT_NE(ui.LastText().find((dir / "REPORTS.BKP").string()), std::string::npos) << ui.LastText();
  EXPECT_EQ(FileBytes(dir), PackedReport("One"));
}

TEST(StoredReports, UnreadableFileAndDamagedChoiceAreTold) {
  TempDir dir;
  ScriptedUi ui;
  // A directory named REPORTS.STO cannot be read as a file, so both load and store fail with a
  // message naming it.
  std::filesystem::create_directory(dir / "REPORTS.STO");  // not a readable file
  StoredReportType loaded;
  ScriptedPicker picker;
  EXPECT_FALSE(LoadStoredReport(dir.path(), picker, ui, loaded));
  EXPECT_NE(ui.LastText().find("REPORTS.STO"), std::string::npos);
  EXPECT_FALSE(StoreReport(dir.path(), Report("X"), ui));
  EXPECT_NE(ui.LastText().find("REPORTS.STO"), std::string::npos);

  TempDir other;
  ASSERT_TRUE(StoreReport(other.path(), Report("Bad"), ui));
  std::string bytes = FileBytes(other);
  // Byte 37 is the kind, and 12 is a kind the layout test refuses, so picking this record reports
  // damage.
  bytes[37] = 12;
  std::ofstream(other / "REPORTS.STO", std::ios::binary) << bytes;
  picker.answer = "Bad";
  EXPECT_FALSE(LoadStoredReport(other.path(), picker, ui, loaded));
  EXPECT_NE(ui.LastText().find("damaged"), std::string::npos);
}

}  // namespace
}  // namespace quillo
