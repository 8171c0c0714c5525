#pragma once
// The pages of a closed sighting file's three indexes, read from the bytes of
// "SIGHTING.IX", for tests that damage one page and see who notices. Rows of
// 874 + 812 + 936 bytes (species, place, date: key lengths 5, 4 and 6); row 0
// holds the three index headers, row p page p of each index.
#include <cstdint>
#include <string>
#include <utility>

namespace quillo::test {

class SightingIndexPages {
 public:
  explicit SightingIndexPages(std::string bytes) : bytes_(std::move(bytes)) {}

  static constexpr size_t kRowLength = 874 + 812 + 936;
  static size_t KeyLen(int key_nr) { return key_nr == 1 ? 5 : key_nr == 2 ? 4 : 6; }
  static size_t ItemLen(int key_nr) { return KeyLen(key_nr) + 9; }
  static size_t PageLen(int key_nr) { return 6 + 62 * ItemLen(key_nr); }
  static size_t IndexOffset(int key_nr) { return key_nr == 1 ? 0 : key_nr == 2 ? 874 : 874 + 812; }
  static size_t PageOffset(int key_nr, int32_t page) {
    return static_cast<size_t>(page) * kRowLength + IndexOffset(key_nr);
  }
  // Item i (1 to the page's count) of the page.
  static size_t ItemOffset(int key_nr, int32_t page, int i) {
    return PageOffset(key_nr, page) + 6 + static_cast<size_t>(i - 1) * ItemLen(key_nr);
  }

  int32_t Root(int key_nr) const { return I32(IndexOffset(key_nr) + 16); }
  int32_t LastPage(int key_nr) const { return I32(IndexOffset(key_nr) + 8); }
  int Count(int key_nr, int32_t page) const {
    const size_t at = PageOffset(key_nr, page);
    return static_cast<uint8_t>(bytes_[at]) | static_cast<uint8_t>(bytes_[at + 1]) << 8;
  }
  // Child 0 is the leftmost child, child i the right child of item i.
  int32_t Child(int key_nr, int32_t page, int i) const {
    return i == 0 ? I32(PageOffset(key_nr, page) + 2) : I32(ItemOffset(key_nr, page, i) + 4);
  }
  int32_t Ref(int key_nr, int32_t page, int i) const { return I32(ItemOffset(key_nr, page, i)); }
  std::string Key(int key_nr, int32_t page, int i) const {
    const size_t at = ItemOffset(key_nr, page, i) + 8;
    return bytes_.substr(at + 1, static_cast<uint8_t>(bytes_[at]));
  }
  // Levels from the root down to the leaves.
  int Depth(int key_nr) const {
    int depth = 0;
    for (int32_t page = Root(key_nr); page != 0; page = Child(key_nr, page, 0)) ++depth;
    return depth;
  }
  // The page at `level` (1 = the root) reached from the root through the
  // middle child of each page on the way: one a walk meets halfway.
  int32_t MiddlePage(int key_nr, int level) const {
    int32_t page = Root(key_nr);
    for (int l = 1; l < level; ++l) page = Child(key_nr, page, Count(key_nr, page) / 2);
    return page;
  }

 private:
  int32_t I32(size_t at) const {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = value << 8 | static_cast<uint8_t>(bytes_[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(value);
  }
  std::string bytes_;
};

}  // namespace quillo::test
