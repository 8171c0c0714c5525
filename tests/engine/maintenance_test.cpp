/*
 * Tests the calls that rebuild a file from its data: reindex, rebuild, restructure and the rebuild
 * of variable records. MakeFile writes records and keys through the engine and closes the file,
 * and Contents reopens it and checks that every index holds exactly the keys of the live records.
 * The tests then damage the data, remove files, stop a callback part way or plant a duplicate key.
 * They check the error code, the message log, the files left on disk and whether a later open
 * accepts the file.
 */
#include "engine/maintenance.h"

#include <cstdio>
#include <map>

#include "engine/var_records.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/tree_checker.h"

namespace quillo::engine::test {
namespace {

constexpr int kLen = 24;

// Index 1: the value, unique; index 2: its last digit, duplicates.
void BuildKey(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  // Index 1 gets the value in five digits, so 40 gives "00040"; index 2 gets its last digit only,
  // so 47 gives "7".
  char text[16];
  const int32_t v = ValueOf(rec);
  std::snprintf(text, sizeof text, key_nr == 1 ? "%05d" : "%d", key_nr == 1 ? v : v % 10);
  key = text;
}

// Must match the layout MakeFile creates (5 bytes unique, 3 bytes with duplicates), since the
// reindex and the rebuild build the indexes from this description.
IsamKeyDescr TwoKeys() {
  return Keys({{5, false}, {3, true}});
}

class Maintenance : public EngineTest {
 protected:
  // The progress hook is global and tests set it to lambdas that capture their locals by
  // reference, so it is cleared before the fixture tears down.
  void TearDown() override {
    IsamProgressHook = nullptr;
    EngineTest::TearDown();
  }
  // A file holding records of these values (0 = a record deleted afterwards),
  // each live one with its keys.
  void MakeFile(const std::vector<int32_t>& values) {
    // Records valued 0 get no keys but are added all the same, so they take up a record number
    // until the second pass deletes them.
    IsamFile f = CreateOpen(kLen, {{5, false}, {3, true}});
    for (int32_t v : values) {
      TestRecord rec(kLen, v);
      int32_t ref = 0;
      AddRec(f, ref, rec.data());
      for (int k = 1; k <= 2; ++k) {
        IsamKeyStr key;
        BuildKey(rec.data(), static_cast<int16_t>(k), key);
        if (v != 0) AddKey(f, k, ref, key);
      }
    }
    // The second pass relies on AddRec having handed out numbers 1, 2, … in the order of `values`.
    int32_t ref = 1;
    for (int32_t v : values) {
      if (v == 0) DeleteRec(f, ref);
      ++ref;
    }
    ASSERT_ISAM_OK();
    CloseIsamFile(f);
    ASSERT_ISAM_OK();
  }
  // The live records by number, after checking that every index holds
  // exactly their keys.
  std::map<int32_t, int32_t> Contents() {
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_ISAM_OK();
    std::map<int32_t, int32_t> live;
    // Record 0 is the header, so the scan runs from 1 up to FileLen − 1.
    for (int32_t ref = 1; ref < FileLen(f); ++ref) {
      TestRecord rec(kLen);
      GetRec(f, ref, rec.data());
      int32_t link;
      // The first four bytes are the record's link, and only records whose link is 0 are taken as
      // live.
      std::memcpy(&link, rec.bytes.data(), 4);
      if (link == 0) live[ref] = rec.Value();
    }
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(CheckIndex(f, k), "");
      std::multiset<std::pair<std::string, int32_t>> expected;
      for (auto [ref, value] : live) {
        TestRecord rec(kLen, value);
        IsamKeyStr key;
        BuildKey(rec.data(), static_cast<int16_t>(k), key);
        expected.insert({key, ref});
      }
      std::multiset<std::pair<std::string, int32_t>> walked;
      ClearKey(f, k);
      int32_t ref = 0;
      IsamKeyStr key;
      // Compared as multisets, because index 2 holds the same key for several records.
      for (NextKey(f, k, ref, key); IsamOK; NextKey(f, k, ref, key)) walked.insert({key, ref});
      EXPECT_EQ(walked, expected) << "index " << k;
    }
    CloseIsamFile(f);
    EXPECT_ISAM_OK();
    return live;
  }
  std::string MessageFile() {
    auto bytes = ReadWholeFile(File("BIRDS.MSG"));
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(Maintenance, ReindexSkipsDeletedRecords) {
  MakeFile({10, 20, 0, 40, 50});
  // With the index file removed, the reindex has to write every index from the data alone.
  std::filesystem::remove(File("BIRDS.IX"));
  std::vector<std::vector<int32_t>> calls;
  IsamProgressHook = [&](uint16_t key_nr, int32_t read, int32_t added, std::span<uint8_t> rec,
                         uint16_t len) {
    calls.push_back({key_nr, read, added, ValueOf(rec), len});
  };
  // Set to true first, so the test shows that a reindex with no collisions clears it.
  bool log_written = true;
  ReindexIsamFile(Name(), 2, TwoKeys(), false, BuildKey, false, log_written);
  ASSERT_ISAM_OK();
  EXPECT_FALSE(log_written);
  EXPECT_EQ(Contents(), (std::map<int32_t, int32_t>{{1, 10}, {2, 20}, {4, 40}, {5, 50}}));
  // Eight calls: four live records times two indexes. The hook runs over all of index 1 before
  // index 2, so calls[2] is index 1 at record 4, and deleted record 3 counts as neither read nor
  // added (3, 3).
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[2], (std::vector<int32_t>{1, 3, 3, 40, kLen}));
  EXPECT_EQ(calls[7], (std::vector<int32_t>{2, 4, 4, 50, kLen}));
}

TEST_F(Maintenance, RebuildCompactsAndRenumbers) {
  MakeFile({10, 20, 0, 40, 50});
  IsamProgressHook = [](uint16_t, int32_t, int32_t, std::span<uint8_t>, uint16_t) {};
  // The deleted record's slot is squeezed out, so value 40 moves from record 4 to record 3, and
  // the file shrinks to the header plus four records: 5 × 24 bytes.
  RebuildIsamFile(Name(), kLen, 2, TwoKeys(), BuildKey);
  ASSERT_ISAM_OK();
  EXPECT_FALSE(std::filesystem::exists(File("BIRDS.SAV")));
  EXPECT_EQ(Contents(), (std::map<int32_t, int32_t>{{1, 10}, {2, 20}, {3, 40}, {4, 50}}));
  EXPECT_EQ(std::filesystem::file_size(File("BIRDS.DAT")), 5u * kLen);
}

TEST_F(Maintenance, UniqueKeyCollisionIsLoggedAndOptionallyDeleted) {
  MakeFile({10, 20, 30});
  // Record 3 takes record 1's value behind the engine's back.
  PatchFile(File("BIRDS.DAT"), 3 * kLen + 4, Le32(10));
  bool log_written = false;
  ReindexIsamFile(Name(), 2, TwoKeys(), false, BuildKey, false, log_written);
  ASSERT_ISAM_OK();
  EXPECT_TRUE(log_written);
  EXPECT_EQ(MessageFile(), "Key:<00010> KeyNr: 1 Ref: 3 not added\r\n");

  // With deletion asked for, the log also gets the raw record: 24 bytes, all zero except byte 4,
  // which holds the low byte of the value 10.
  ReindexIsamFile(Name(), 2, TwoKeys(), false, BuildKey, true, log_written);
  ASSERT_ISAM_OK();
  std::string dump(kLen, '\0');
  dump[4] = 10;
  EXPECT_EQ(MessageFile(),
            "Key:<00010> KeyNr: 1 Ref: 3 not added\r\n"
            "Data record deleted - Dump follows\r\n" +
                dump + "\r\n\r\n");
  EXPECT_EQ(Contents(), (std::map<int32_t, int32_t>{{1, 10}, {2, 20}}));

  // A clean reindex removes the old log.
  ReindexIsamFile(Name(), 2, TwoKeys(), false, BuildKey, false, log_written);
  EXPECT_FALSE(log_written);
  EXPECT_FALSE(std::filesystem::exists(File("BIRDS.MSG")));
}

TEST_F(Maintenance, SavedCopyProtocol) {
  struct Case {
    const char* what;
    bool data;
    bool sav;
    int error;
    std::map<int32_t, int32_t> after;
  } cases[] = {
      {"both present", true, true, kErrSavExists, {{1, 10}, {2, 20}, {3, 30}}},
      {"only the saved copy", false, true, 0, {{1, 77}}},
      {"neither", false, false, kErrNoDataNoSav, {}},
  };
  for (const Case& c : cases) {
    MakeFile({10, 20, 30});
    // A saved copy from an earlier, interrupted pass holding one record, 77.
    std::filesystem::copy_file(File("BIRDS.DAT"), File("BIRDS.SAV"),
                               std::filesystem::copy_options::overwrite_existing);
    auto sav = ReadWholeFile(File("BIRDS.SAV"));
    sav.resize(2 * kLen);
    sav[kLen + 4] = 77;
    WriteWholeFile(File("BIRDS.SAV"), sav);
    if (!c.sav) std::filesystem::remove(File("BIRDS.SAV"));
    if (!c.data) std::filesystem::remove(File("BIRDS.DAT"));
    RebuildIsamFile(Name(), kLen, 2, TwoKeys(), BuildKey);
    EXPECT_EQ(IsamError, c.error) << c.what;
    // With both files present the rebuild refuses and keeps the saved copy, and the data is left
    // as it was.
    if (c.error == kErrSavExists) {
      EXPECT_TRUE(std::filesystem::exists(File("BIRDS.SAV"))) << c.what;
    }
    if (c.data || c.sav) {
      EXPECT_EQ(Contents(), c.after) << c.what;
    }
    // Each case starts from a fresh MakeFile, so the saved copy must not carry over into the next
    // case.
    std::filesystem::remove(File("BIRDS.SAV"));
  }
}

TEST_F(Maintenance, RestructureChangesTheRecordLength) {
  MakeFile({10, 20, 0, 40});
  // The new length is 32 and the old one 24. DropDeletedRec refuses deleted records, so three
  // records plus the header give 4 × 32 bytes, and byte 24 lies in the room the new length adds.
  RestructureIsamFile(Name(), 32, kLen, false, 0,
                      [](std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len) {
                        if (!DropDeletedRec(old_rec, new_rec, len)) return false;
                        new_rec[24] = 0x5A;  // the new field
                        return true;
                      });
  ASSERT_ISAM_OK();
  EXPECT_EQ(std::filesystem::file_size(File("BIRDS.DAT")), 4u * 32);
  // Without its reindex the new file is not ready: it is refused at open.
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, Name(), false);
  EXPECT_ISAM_ERROR(kErrNotClosedProperly);
  auto bytes = ReadWholeFile(File("BIRDS.DAT"));
  EXPECT_EQ(bytes[3 * 32 + 4], 40);
  EXPECT_EQ(bytes[3 * 32 + 24], 0x5A);
}

TEST_F(Maintenance, FailedRestructurePutsTheOldFileBack) {
  struct Case {
    const char* what;
    int new_len;
    bool stop_in_callback;
    bool stop_in_progress;
    int error;
  } cases[] = {
      {"change callback stops", kLen, true, false, kErrChangeStopped},
      {"progress hook stops", kLen, false, true, kErrProgressStopped},
      {"new record length too small", 20, false, false, kErrRecLenTooSmall},
  };
  // One file serves all cases, and the comparison with `before` shows that each failed pass put it
  // back byte for byte.
  MakeFile({10, 20, 30});
  const auto before = ReadWholeFile(File("BIRDS.DAT"));
  for (const Case& c : cases) {
    int calls = 0;
    IsamProgressHook = [&](uint16_t, int32_t, int32_t, std::span<uint8_t>, uint16_t) {
      // `calls` is counted in the change callback, so this stops the pass from the hook once the
      // second record has been changed.
      if (c.stop_in_progress && calls == 2) IsamOK = false;
    };
    RestructureIsamFile(Name(), c.new_len, kLen, false, 0,
                        [&](std::span<uint8_t> old_rec, std::span<uint8_t> new_rec, uint16_t& len) {
                          // `++calls` comes first in the `&&`, so it runs in every case, which the
                          // progress case relies on.
                          if (++calls == 2 && c.stop_in_callback) IsamOK = false;
                          return DropDeletedRec(old_rec, new_rec, len);
                        });
    EXPECT_EQ(IsamError, c.error) << c.what;
    EXPECT_EQ(ReadWholeFile(File("BIRDS.DAT")), before) << c.what;
    EXPECT_FALSE(std::filesystem::exists(File("BIRDS.SAV"))) << c.what;
  }
}

TEST_F(Maintenance, ReindexStoppedHalfWayLeavesAFileThatOpenRefuses) {
  MakeFile({10, 20, 30, 40});
  struct Case {
    const char* what;
    bool by_progress;
    int error;
  } cases[] = {{"build-key callback", false, kErrBuildKeyStopped},
               {"progress hook", true, kErrProgressStopped}};
  for (const Case& c : cases) {
    int calls = 0;
    IsamProgressHook = [&](uint16_t, int32_t, int32_t, std::span<uint8_t>, uint16_t) {
      // Four records times two keys make eight hook calls, so the sixth stops the pass part way
      // through index 2.
      if (c.by_progress && ++calls == 6) IsamOK = false;
    };
    bool log_written = false;
    int keys = 0;
    ReindexIsamFile(
        Name(), 2, TwoKeys(), false,
        [&](std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
          BuildKey(rec, key_nr, key);
          if (!c.by_progress && ++keys == 6) IsamOK = false;
        },
        false, log_written);
    EXPECT_ISAM_ERROR(c.error);
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(), false);
    EXPECT_EQ(IsamError, kErrNotClosedProperly) << c.what;
    // Cleared before the rebuild so the hook can't stop the rebuild too; the rebuild then recovers
    // all four records.
    IsamProgressHook = nullptr;
    RebuildIsamFile(Name(), kLen, 2, TwoKeys(), BuildKey);
    ASSERT_TRUE(IsamOK) << c.what << " " << IsamError;
    EXPECT_EQ(Contents().size(), 4u);
  }
}

TEST_F(Maintenance, EmptyFileGetsEmptyIndexes) {
  MakeFile({});
  int calls = 0;
  IsamProgressHook = [&](uint16_t, int32_t, int32_t, std::span<uint8_t>, uint16_t) { ++calls; };
  bool log_written = false;
  ReindexIsamFile(Name(), 2, TwoKeys(), false, BuildKey, false, log_written);
  ASSERT_ISAM_OK();
  // No records means no hook calls at all, yet the empty indexes must still be written.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Contents().empty());
}

TEST_F(Maintenance, DamagedDataHeaderIsRefusedByTheReindex) {
  MakeFile({10, 20});
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"last record past the file", 8, Le32(5)},
      {"first deleted record is live", 0, Le32(1)},
  };
  const auto original = ReadWholeFile(File("BIRDS.DAT"));
  for (const Case& c : cases) {
    // The original bytes are written back first, so each case damages only one field.
    WriteWholeFile(File("BIRDS.DAT"), original);
    PatchFile(File("BIRDS.DAT"), c.offset, c.bytes);
    bool log_written = false;
    ReindexIsamFile(Name(), 2, TwoKeys(), false, BuildKey, false, log_written);
    EXPECT_EQ(IsamError, kErrDataHeaderMismatch) << c.what;
  }
}

// Field notes: variable records of 512-byte sections.
TEST_F(Maintenance, VariableRecordsAreRebuiltWithoutDeletedRecordsAndStraySections) {
  IsamFile f = CreateOpen(512, {{5, false}});
  ASSERT_TRUE(CreateVarRecBuffer(f));
  std::map<int32_t, size_t> lengths;  // note value -> length
  // Each note is v × 400 bytes of the byte v, with a zero link and the value at byte 4, so that
  // BuildKey and ValueOf read v. Note 2 is deleted again.
  for (int32_t v = 1; v <= 6; ++v) {
    std::vector<uint8_t> note(static_cast<size_t>(v) * 400, static_cast<uint8_t>(v));
    std::memset(note.data(), 0, 4);
    std::memcpy(note.data() + 4, &v, 4);
    int32_t ref = 0;
    AddVarRec(f, ref, note);
    IsamKeyStr key;
    BuildKey(note, 1, key);
    AddKey(f, 1, ref, key);
    if (v == 2) {
      DeleteKey(f, 1, ref, key);
      DeleteVarRec(f, ref);
    } else {
      lengths[v] = note.size();
    }
  }
  // A second note numbered 4: one of the two is deleted by the rebuild.
  std::vector<uint8_t> twin(900, 0x44);
  const int32_t four = 4;
  std::memset(twin.data(), 0, 4);
  std::memcpy(twin.data() + 4, &four, 4);
  int32_t twin_ref = 0;
  AddVarRec(f, twin_ref, twin);
  // A stray continuation section, as left by a failed write.
  std::vector<uint8_t> stray(512, 0);
  // A 512-byte section appended after the close, which no record points to.
  stray[0] = 1;
  stray[506] = 3;
  std::vector<uint8_t> data_bytes = ReadWholeFile(File("BIRDS.DAT"));
  ASSERT_ISAM_OK();
  CloseIsamFile(f);
  data_bytes = ReadWholeFile(File("BIRDS.DAT"));
  data_bytes.insert(data_bytes.end(), stray.begin(), stray.end());
  WriteWholeFile(File("BIRDS.DAT"), data_bytes);

  RebuildVarIsamFile(Name(), 512, 1, Keys({{5, false}}), BuildKey);
  ASSERT_ISAM_OK();
  OpenIsamFile(f, Name(), false);
  ASSERT_ISAM_OK();
  EXPECT_EQ(CheckIndex(f, 1), "");
  // Notes 1, 3, 4, 5 and 6 remain: 2 was deleted and one of the two notes numbered 4 was dropped.
  EXPECT_EQ(UsedKeys(f, 1), 5);
  ASSERT_TRUE(CreateVarRecBuffer(f));
  int32_t sections = 0;
  bool twin_survived = false;
  for (auto [v, len] : lengths) {
    char key[8];
    std::snprintf(key, sizeof key, "%05d", v);
    int32_t ref = 0;
    FindKey(f, 1, ref, key);
    ASSERT_ISAM_OK();
    std::vector<uint8_t> buf(kMaxVarRecLen);
    uint16_t got = 0;
    GetVarRec(f, ref, buf, got);
    ASSERT_ISAM_OK();
    // The twin is 900 bytes and note 4 is 1600, so the length tells which one the rebuild kept.
    const bool twin_kept = v == 4 && got == twin.size();
    twin_survived = twin_survived || twin_kept;
    EXPECT_EQ(got, twin_kept ? twin.size() : len);
    EXPECT_EQ(buf[got - 1], twin_kept ? 0x44 : v);
    // A note of up to 506 bytes takes one section, and each further section holds 505, rounded up.
    // So 900 bytes take 1 + (394 + 504) / 505 = 2 sections and 1600 bytes take 1 + 1598 / 505 = 4.
    sections += got <= 506 ? 1 : 1 + static_cast<int32_t>((got - 506 + 504) / 505);
  }
  EXPECT_NE(MessageFile().find(" not added\r\nData record deleted - Dump follows\r\n"),
            std::string::npos);
  EXPECT_EQ(UsedRecs(f), sections);
  // The deleted twin's sections wait on the free chain.
  EXPECT_EQ(FileLen(f), sections + 1 + (twin_survived ? 4 : 2));
  CloseIsamFile(f);
}

}  // namespace
}  // namespace quillo::engine::test
