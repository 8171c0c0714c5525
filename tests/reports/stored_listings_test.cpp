/*
 * Checks how a stored listing set-up is packed into its fixed-size record, and how StoredListings
 * stores, loads, overwrites and deletes records in the listings file. ScriptedChoice plays the
 * chooser. It may first run a callback that acts on the listings, then records the names it was
 * offered and hands back a scripted name. The Stored fixture points the app state's data directory
 * at a temporary directory and sends every store and load through SelectStoredListing with kStore
 * or kLoad. Yes/no questions are answered in order from ui.answers.
 */
#include "reports/stored_listings.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {
namespace {

class ScriptedChoice : public StoredListingView {
 public:
  std::string choice;  // empty: cancel
  // Runs inside ChooseListing before the names are read, so any deletions it makes already show in
  // names_shown.
  std::function<void(StoredListings&)> before;
  std::vector<std::string> names_shown;
  // An empty choice is how a test cancels a load; chosen is set from choice either way.
  bool ChooseListing(StoredListings& listings, std::string& chosen) override {
    if (before) before(listings);
    names_shown = listings.Names();
    chosen = choice;
    return !choice.empty();
  }
};

// Only the name and, when key_word is non-empty, a key word flagged as set are filled in;
// Named("X") leaves the key-word flag false.
StoredListingSetup Named(const std::string& name, const std::string& key_word = "") {
  StoredListingSetup setup;
  setup.name = name;
  setup.criteria.key_word_set = !key_word.empty();
  setup.criteria.key_word = key_word;
  return setup;
}

class Stored : public ::testing::Test {
 protected:
  // Every file the listings code opens is looked for under the temporary directory.
  void SetUp() override {
    state.DataDir = dir.path();
    ui.FormsReady = true;
  }
  std::filesystem::path File() const { return dir / file_names::kStoredListings; }
  std::string Bytes() const {
    std::string bytes;
    ReadWholeFile(File(), bytes);
    return bytes;
  }
  // Takes a copy because SelectStoredListing takes the set-up by non-const reference, while
  // callers here pass const values and temporaries.
  bool Store(const StoredListingSetup& setup) {
    StoredListingSetup copy = setup;
    return stored.SelectStoredListing(StoredListings::kStore, copy);
  }
  bool Load(StoredListingSetup& out) {
    return stored.SelectStoredListing(StoredListings::kLoad, out);
  }

  AppState state;
  ScriptedUi ui;
  TempDir dir;
  ScriptedChoice view;
  // Declared after state, ui and view because it is built from them, and members are initialised
  // in declaration order.
  StoredListings stored{state, ui, view};
};

TEST(StoredListingRecord, FieldsSitAtTheirOffsets) {
  StoredListingSetup setup = Named("Spring walks", "WARBLER");
  setup.criteria.date_set = true;
  setup.from_rec = MakeDateRec(2001, 4, 1);
  setup.to_rec = MakeDateRec(2001, 5, 31);
  setup.criteria.date_from = setup.from_rec.date_code;
  setup.this_year = true;
  std::array<uint8_t, kStoredListingSize> bytes{};
  PackStoredListing(setup, bytes.data());
  EXPECT_EQ(GetShortString(&bytes[0], 36), "Spring walks");
  // The criteria block starts right after the 37-byte name (one length byte and 36 characters),
  // and the key word sits 144 bytes into that block.
  EXPECT_EQ(GetShortString(&bytes[37 + 144], 40), "WARBLER");
  EXPECT_EQ(UnpackDateRec(&bytes[229]), setup.from_rec);
  // The two date records start at 229 and 277, so each takes 48 bytes.
  EXPECT_EQ(UnpackDateRec(&bytes[277]), setup.to_rec);
  EXPECT_EQ(bytes[325], 1);
  // The year flag that was set reads 1, and the byte after it stays 0.
  EXPECT_EQ(bytes[326], 0);
  const StoredListingSetup back = UnpackStoredListing(bytes.data());
  EXPECT_EQ(back.name, setup.name);
  EXPECT_EQ(back.criteria, setup.criteria);
  EXPECT_EQ(back.from_rec, setup.from_rec);
  // Without a range the date records are zeroed.
  setup.criteria.date_set = false;
  PackStoredListing(setup, bytes.data());
  EXPECT_EQ(UnpackDateRec(&bytes[229]), DateRecType{});
}

TEST(StoredListingRecord, DamagedLengthsAndCountsAreClamped) {
  std::array<uint8_t, kStoredListingSize> bytes{};
  // Every byte is 'A', so any length or count that is not clamped would pick up text or a huge
  // value.
  bytes.fill('A');
  bytes[0] = 200;         // name length
  bytes[37 + 144] = 255;  // key-word length
  PutI16(&bytes[37 + 141], 30000);
  bytes[229] = 250;  // a date-record text length
  // The name length of 200 clamps to 36, the key-word length of 255 clamps to 40, and the
  // attribute count of 30000 clamps to 6.
  const StoredListingSetup setup = UnpackStoredListing(bytes.data());
  EXPECT_EQ(setup.name.size(), 36u);
  EXPECT_EQ(setup.criteria.key_word.size(), 40u);
  EXPECT_EQ(setup.criteria.attribute_count, 6);
}

// A missing file and a zero-length file both give kNoListingsStored, and the load that finds the
// empty file also removes it.
TEST_F(Stored, LoadingWithoutAFileOrFromAnEmptyOne) {
  StoredListingSetup out;
  EXPECT_FALSE(Load(out));
  EXPECT_EQ(ui.LastText(), kNoListingsStored);
  WriteBytes(File(), "");
  EXPECT_FALSE(Load(out));
  EXPECT_EQ(ui.LastText(), kNoListingsStored);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

// Names are compared with case, so "Yard" and "yard" are two records; a declined overwrite leaves
// the bytes unchanged.
TEST_F(Stored, StoreLoadOverwriteAndCaseDistinctNames) {
  EXPECT_TRUE(Store(Named("Yard", "FEEDER")));
  EXPECT_TRUE(Store(Named("yard", "LOWER")));
  EXPECT_EQ(Bytes().size(), 2 * kStoredListingSize);
  const std::string before = Bytes();
  ui.answers = {false};
  EXPECT_FALSE(Store(Named("Yard", "OTHER")));
  EXPECT_EQ(ui.LastText(), "Listing not stored - duplicate");
  EXPECT_EQ(Bytes(), before);
  ui.answers = {true};
  EXPECT_TRUE(Store(Named("Yard", "OTHER")));
  EXPECT_EQ(ui.LastText(), "Stored listing replaced");
  EXPECT_EQ(ui.Texts("confirm").back(), "A listing by that name is already stored - OVERWRITE?");
  view.choice = "Yard";
  StoredListingSetup out;
  EXPECT_TRUE(Load(out));
  // After the overwrite "Yard" is still offered only once, with the new key word.
  EXPECT_EQ(view.names_shown, (std::vector<std::string>{"Yard", "yard"}));
  EXPECT_EQ(out.criteria.key_word, "OTHER");
  view.choice = "yard";
  EXPECT_TRUE(Load(out));
  EXPECT_EQ(out.criteria.key_word, "LOWER");
  // An empty choice cancels, so the load fails even though records exist.
  view.choice.clear();
  EXPECT_FALSE(Load(out));
}

TEST_F(Stored, DeletingEveryEntryLeavesAnEmptyFileTheNextLoadRemoves) {
  Store(Named("One"));
  Store(Named("Two"));
  // One confirmation is consumed for each Delete made from inside the chooser.
  ui.answers = {true, true};  // "OK to DELETE the stored listing ...?"
  view.before = [](StoredListings& listings) {
    EXPECT_TRUE(listings.Delete("One"));
    EXPECT_TRUE(listings.Delete("Two"));
  };
  StoredListingSetup out;
  // The load still fails after both deletions, but it leaves a zero-length file behind; the next
  // load reports no listings and removes that file.
  EXPECT_FALSE(Load(out));
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_EQ(Bytes().size(), 0u);
  view.before = nullptr;
  EXPECT_FALSE(Load(out));
  EXPECT_EQ(ui.LastText(), kNoListingsStored);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(Stored, AHundredAreStoredAndALongerFileIsKeptWhole) {
  std::string bytes;
  std::array<uint8_t, kStoredListingSize> record{};
  for (int k = 1; k <= 101; ++k) {
    // 101 packed records are built in memory; the first 100 of them make a full file.
    PackStoredListing(Named("Listing " + std::to_string(k)), record.data());
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  WriteBytes(File(), bytes.substr(0, 100 * kStoredListingSize));
  // With 100 records on file a new name is refused, the message gives the count, and the file
  // keeps its size.
  EXPECT_FALSE(Store(Named("One more")));
  EXPECT_EQ(Bytes().size(), 100 * kStoredListingSize);
  EXPECT_NE(ui.LastText().find("100 stored listings"), std::string::npos);
  // 101 records and a partial one: all read, the tail kept on a rewrite.
  WriteBytes(File(), bytes + "xyz");
  ui.answers = {true};
  view.before = [](StoredListings& listings) {
    EXPECT_EQ(listings.Names().size(), 101u);
    EXPECT_TRUE(listings.Delete("Listing 50"));
  };
  StoredListingSetup out;
  // One record is deleted out of the 101 read, so the rewrite holds 100 whole records followed by
  // the unchanged 3-byte tail.
  Load(out);
  ASSERT_FALSE(ui.Texts("mess").empty());
  EXPECT_NE(ui.Texts("mess").back().find("partial set-up of 3 bytes"), std::string::npos);
  EXPECT_EQ(Bytes().size(), 100 * kStoredListingSize + 3);
  EXPECT_EQ(Bytes().substr(100 * kStoredListingSize), "xyz");
}

}  // namespace
}  // namespace quillo::test
