// Pins the byte layout of a small record file: three records, three indexes.
#include "tests/engine/engine_fixture.h"

namespace quillo::engine::test {
namespace {

// Runs of non-zero bytes at an offset; every other byte of the file is zero.
struct Run {
  size_t offset;
  std::vector<uint8_t> bytes;
};

void ExpectLayout(const std::vector<uint8_t>& actual, size_t size, const std::vector<Run>& runs) {
  std::vector<uint8_t> expected(size, 0);
  for (const Run& run : runs) {
    std::copy(run.bytes.begin(), run.bytes.end(), expected.begin() + static_cast<long>(run.offset));
  }
  ASSERT_EQ(actual.size(), size);
  for (size_t i = 0; i < size; ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "at byte " << i;
  }
}

using GoldenFile = EngineTest;

TEST_F(GoldenFile, ThreeRecordsThreeIndexes) {
  IsamFile f = CreateOpen(24, {{5, true}, {4, true}, {6, false}});
  struct Sighting {
    int32_t species;
    const char* keys[3];
  } sightings[] = {
      {10, {"00010", "0100", "050101"}},
      {5, {"00005", "0100", "040101"}},
      {10, {"00010", "0200", "050102"}},
  };
  for (const Sighting& s : sightings) {
    TestRecord rec(24, s.species);
    int32_t ref = 0;
    AddRec(f, ref, rec.data());
    for (int k = 1; k <= 3; ++k) AddKey(f, k, ref, s.keys[k - 1]);
  }
  DeleteRec(f, 2);  // its keys stay: the engine does not tie keys to records
  ASSERT_ISAM_OK();
  CloseIsamFile(f);
  ASSERT_ISAM_OK();

  // Data file: header (first deleted 2, 1 deleted, last 3, RecLen 24, 3
  // indexes, changed 0), then records of 24 bytes; record 2 holds the link -1.
  ExpectLayout(ReadWholeFile(File("BIRDS.DAT")), 4 * 24,
               {{0, {0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x18, 0, 0, 0, 0x03}},
                {24 + 4, {0x0A}},
                {48, {0xFF, 0xFF, 0xFF, 0xFF, 0x05}},
                {72 + 4, {0x0A}}});

  // Index file: rows of 874 + 812 + 936 = 2622 bytes. Row 0 holds the three
  // headers (free -1, 0 free, last page 1, PageLen, root 1, duplicates,
  // reserved, 3 entries, 62 items per page); row 1 the root pages.
  const size_t row = 2622;
  auto header = [](int32_t page_len, uint8_t dup) {
    std::vector<uint8_t> h = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(page_len >> (8 * i)));
    std::vector<uint8_t> rest = {1, 0, 0, 0, dup, 0, 3, 0, 0, 0, 62, 0};
    h.insert(h.end(), rest.begin(), rest.end());
    return h;
  };
  // A page: 3 items, leftmost child 0, items of RefNr, child 0, key.
  auto item = [](int32_t ref, const std::string& key, size_t key_len) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(ref),       0, 0, 0, 0, 0, 0, 0,
                              static_cast<uint8_t>(key.size())};
    for (size_t i = 0; i < key_len; ++i) b.push_back(i < key.size() ? key[i] : 0);
    return b;
  };
  auto page = [&](std::vector<std::vector<uint8_t>> items) {
    std::vector<uint8_t> p = {3, 0, 0, 0, 0, 0};
    for (auto& i : items) p.insert(p.end(), i.begin(), i.end());
    return p;
  };
  ExpectLayout(ReadWholeFile(File("BIRDS.IX")), 2 * row,
               {{0, header(874, 1)},
                {874, header(812, 1)},
                {874 + 812, header(936, 0)},
                {row, page({item(2, "00005", 5), item(1, "00010", 5), item(3, "00010", 5)})},
                {row + 874, page({item(1, "0100", 4), item(2, "0100", 4), item(3, "0200", 4)})},
                {row + 874 + 812,
                 page({item(2, "040101", 6), item(1, "050101", 6), item(3, "050102", 6)})}});
}

}  // namespace
}  // namespace quillo::engine::test
