/*
 * Tests the sighting-comment helpers and the rewrite of an edited sighting record. The first tests
 * feed strings to ApplyCommentModifier, SightingQuestionLines and KeepLeadingNumber and compare
 * the text they return. The record tests use the listing fixture's sighting file.
 * WriteEditedRecord must move a record to the species, place and date keys of its edited form.
 * FailingKeys, installed through SetEngineCalls, fails the n-th key add or delete, and the test
 * checks that each such failure leaves the old record under its old keys with one message shown.
 */
#include "reports/listing_edits.h"

#include "tests/reports/listing_fixture.h"

namespace quillo::test {
namespace {

TEST(CommentModifier, Table) {
  struct Case {
    const char* modifier;
    std::string comment;
    std::string result;
  };
  // With a comment already 80 characters long, inserting "b" in front drops the last "a", so the
  // result stays at 80.
  const std::string eighty(80, 'a');
  const std::vector<Case> cases = {
      // Removed in any case, one blank of the two left goes; inserted behind
      // the leading number and the attribute codes, as typed.
      {"-singing+pair ", "12 /HE singing loudly", "12 /HE pair loudly"},
      {"-Loudly", "Singing loudly", "Singing "},
      {"-SINGING", "singing at dawn", " at dawn"},
      {"+Flock ", "flying over", "Flock flying over"},
      {"+new -old", "an old nest", "new an nest"},
      {"+x", "12 abc", "12 xabc"},
      {"+x", "123", "123x"},
      // A code at position 18 whose second character is past the end.
      {"+x", std::string(17, 'a') + "/A", std::string(17, 'a') + "/Ax"},
      {"+abc", "", "abc"},
      {"-abc", "", ""},
      {"+x", "5", "5x"},
      {"+b", eighty, "b" + std::string(79, 'a')},
      {"-missing", "kept as it was", "kept as it was"},
  };
  // The modifier and comment are streamed with each failure so the failing row of the table can be
  // found.
  for (const Case& c : cases)
    EXPECT_EQ(ApplyCommentModifier(c.modifier, c.comment), c.result)
        << c.modifier << " on \"" << c.comment << "\"";
}

TEST(SightingQuestion, NamesTheRecordAndCutsALongComment) {
  struct Case {
    const char* what;
    std::string comment;
    std::string lines;
  };
  // The species name passed with a trailing blank comes back trimmed; place, date and quantity
  // follow, lines joined by "\n\r".
  const std::string head = "Mallard\n\rBackyard, TX  --  Mar  5, 2005  --  quantity 12";
  // Forty characters are kept whole; at forty-four the comment is cut to its first forty with
  // "..." inside the quotes.
  const std::string forty(40, 'c');
  const Case cases[] = {
      {"no comment", "", head},
      {"a blank comment", "   ", head},
      {"a short comment, trimmed", "  2 /M pair  ", head + "\n\r\"2 /M pair\""},
      {"forty characters whole", forty, head + "\n\r\"" + forty + "\""},
      {"a longer one cut", forty + "tail", head + "\n\r\"" + forty + "...\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SightingQuestionLines("Mallard ", "Backyard, TX", "Mar  5, 2005", 12, c.comment),
              c.lines)
        << c.what;
  }
}

TEST(CommentModifier, MassModifyKeepsTheLeadingNumber) {
  // Of a seven-digit leading number only the first six digits stay, then one blank and the new
  // text.
  EXPECT_EQ(KeepLeadingNumber("1234567 rest", "new"), "123456 new");
  EXPECT_EQ(KeepLeadingNumber("12 pair", "new"), "12 new");
  EXPECT_EQ(KeepLeadingNumber("pair", "new"), "new");
  // "9 " plus 85 letters would be 87 characters; the result is cut to 80.
  EXPECT_EQ(KeepLeadingNumber("9", std::string(85, 'm')).size(), 80u);
}

// Fails the n-th call of AddKey or DeleteKey once.
class FailingKeys : public SightingEngineCalls {
 public:
  // Zero never fails; n fails only the n-th call, since the counter stays at zero once counted
  // down.
  int fail_add = 0, fail_delete = 0;
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (fail_add > 0 && --fail_add == 0) return Fail();
    SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
  }
  void DeleteKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (fail_delete > 0 && --fail_delete == 0) return Fail();
    SightingEngineCalls::DeleteKey(f, key_nr, ref_nr, key);
  }

 private:
  // Clears any pending engine error, then sets one, so the caller sees the key call as failed
  // though no key changed.
  static void Fail() {
    engine::IsamClearError();
    engine::SetIsamError(10230);
  }
};

class EditedRecord : public ListingFixture {
 protected:
  // Whether each index finds record `ref` exactly under the keys of `record`
  // and not under those of `other`, and the record reads back as `record`.
  void ExpectStoredAs(int32_t ref, const SightingRecType& record, const SightingRecType& other) {
    ASSERT_TRUE(sightings.OpenSF());
    for (int index : {kSpeciesKey, kPlaceKey, kDateKey}) {
      std::string key, other_key;
      BuildSightingKey(record, index, key);
      BuildSightingKey(other, index, other_key);
      EXPECT_TRUE(engine::KeyExists(sightings.SightFile(), index, ref, key)) << index;
      // An unchanged field gives the same key in both records, and then only the presence check
      // applies.
      if (other_key != key) {
        EXPECT_FALSE(engine::KeyExists(sightings.SightFile(), index, ref, other_key)) << index;
      }
      // Each test adds two records, so each index must hold exactly two keys; a key left behind or
      // added twice changes this count.
      EXPECT_EQ(engine::UsedKeys(sightings.SightFile(), index), 2) << index;
    }
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(sightings.SightFile(), ref, bytes);
    SightingRecType read = UnpackSighting(bytes.data());
    EXPECT_EQ(read, record);
  }
};

TEST_F(EditedRecord, SpeciesPlaceAndDateMoveToTheirNewKeys) {
  const int32_t ref = Add(10, kBackyard, D(2001, 5, 5), "old");
  Add(20, kTexas, D(2002, 1, 1));
  SightingRecType old = rows[0].record, edited = old;
  edited.species = 30;
  edited.place = kBigBend;
  edited.date = D(1935, 2, 3);
  edited.comment = "new";
  ASSERT_TRUE(sightings.OpenSF());
  EXPECT_TRUE(WriteEditedRecord(sightings, ui, ref, old, edited));
  sightings.CloseSF();
  ExpectStoredAs(ref, edited, old);
}

TEST_F(EditedRecord, AFailingStepLeavesTheOldRecordUnderItsOldKeys) {
  struct Case {
    int fail_add, fail_delete;
  };
  // Each case fails the first, second or third add, or the first, second or third delete, one per
  // index.
  for (const Case& c : std::vector<Case>{{1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}}) {
    const int32_t ref = Add(10, kBackyard, D(2001, 5, 5), "old");
    Add(20, kTexas, D(2002, 1, 1));
    // rows is cleared at the end of each pass, so this is the first record added in this pass.
    SightingRecType old = rows[rows.size() - 2].record, edited = old;
    edited.species = 30;
    edited.place = kBigBend;
    edited.date = D(1999, 2, 3);
    FailingKeys calls;
    calls.fail_add = c.fail_add;
    calls.fail_delete = c.fail_delete;
    sightings.SetEngineCalls(&calls);
    ASSERT_TRUE(sightings.OpenSF());
    ui.shown.clear();
    EXPECT_FALSE(WriteEditedRecord(sightings, ui, ref, old, edited));
    EXPECT_EQ(ui.Texts("mess").size(), 1u);
    // The default engine calls come back before `calls` leaves scope at the end of the pass.
    sightings.SetEngineCalls(nullptr);
    sightings.CloseSF();
    ExpectStoredAs(ref, old, edited);
    // A fresh file for the next case.
    sightings.CloseSF();
    // The files are removed and made anew so the next pass again starts with two records and two
    // keys per index.
    std::filesystem::remove(dir / "SIGHTING.DAT");
    std::filesystem::remove(dir / "SIGHTING.IX");
    ASSERT_TRUE(sightings.CreateSightingFile());
    rows.clear();
  }
}

}  // namespace
}  // namespace quillo::test
