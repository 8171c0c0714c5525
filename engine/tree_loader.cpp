/*
 * Builds one index of an index file in a single pass from entries already in tree order. LoadIndex
 * checks that the index is empty and runs a Loader, which picks the tree's height from the entry
 * count and builds the tree depth-first, finishing each page after its children. Each packed page
 * goes to a RowWindow that gathers whole rows and writes them in one piece. CompleteIndexRows then
 * pads the file to the end of its last row.
 */
#include "engine/tree_loader.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_state.h"
#include "engine/file_block.h"
#include "engine/isam_errors.h"

namespace quillo::engine {
namespace {

// Pages go to the index file through a window of whole rows when a row is
// not much longer than a page: the rows are read (with the pages of other
// indexes in them), this index's pages placed, and the rows written back in
// one piece, instead of a write for every page.
class RowWindow {
 public:
  RowWindow(IsamFileRec& f, int key_nr)
      : f_(f),
        key_nr_(key_nr),
        page_len_(static_cast<size_t>(f.descr[static_cast<size_t>(key_nr)].length)),
        offset_(static_cast<size_t>(f.descr[static_cast<size_t>(key_nr)].offset)) {}

  bool Start() {
    const size_t row = static_cast<size_t>(f_.row_length);
    // A row more than eight pages long would mean mostly other indexes' bytes being read and
    // rewritten, so rows_ stays 0 and Put writes each page in place. Example: with 1024-byte
    // pages, a 4096-byte row gets a window but a 20000-byte row does not.
    if (row > kShortRowPages * page_len_) return true;
    // Example: 4096-byte rows give 262144 / 4096 = 64 rows in the window.
    rows_ = std::max<size_t>(1, kWindowBytes / row);
    try {
      buffer_.resize(rows_ * row);
    } catch (const std::bad_alloc&) {
      rows_ = 0;  // a write for every page
      return true;
    }
    return BlockSize(f_.index, file_size_);
  }

  bool Put(int32_t nr, const std::vector<uint8_t>& page) {
    if (rows_ == 0)
      return WriteAt(f_.index, SlotPosition(f_, nr, key_nr_), page.size(), page.data());
    // Pages arrive numbered 1, 2, 3 ..., so a new window is loaded only once nr runs past the
    // loaded rows, and only after the old window is written.
    if (first_ == 0 || nr < first_ || nr >= first_ + static_cast<int32_t>(rows_)) {
      if (!Flush() || !Load(nr)) return false;
    }
    // Only this index's slot in the row is overwritten; the rest of the row keeps what Load read,
    // so other indexes' pages go back unchanged.
    const size_t at =
        static_cast<size_t>(nr - first_) * static_cast<size_t>(f_.row_length) + offset_;
    std::memcpy(buffer_.data() + at, page.data(), page.size());
    last_ = nr;
    return true;
  }

  bool Flush() {
    if (first_ == 0 || last_ < first_) return true;
    const int64_t start = int64_t{first_} * f_.row_length;
    // The write ends with the last page put, not with its row. Example: first_ 5, last_ 7,
    // 4096-byte rows, offset 1024 and 1024-byte pages give 2 * 4096 + 2048 = 10240 bytes, starting
    // at byte 20480.
    const size_t len = static_cast<size_t>(last_ - first_) * static_cast<size_t>(f_.row_length) +
                       offset_ + page_len_;
    if (!WriteAt(f_.index, start, len, buffer_.data())) return false;
    file_size_ = std::max(file_size_, start + static_cast<int64_t>(len));
    first_ = 0;
    return true;
  }

 private:
  static constexpr size_t kShortRowPages = 8;
  static constexpr size_t kWindowBytes = 262144;

  bool Load(int32_t nr) {
    first_ = nr;
    last_ = nr - 1;
    std::fill(buffer_.begin(), buffer_.end(), 0);
    const int64_t start = int64_t{nr} * f_.row_length;
    // Rows at or past the file's end are not read, so they stay zero in the buffer.
    const int64_t there =
        std::min<int64_t>(file_size_ - start, static_cast<int64_t>(buffer_.size()));
    return there <= 0 || ReadAt(f_.index, start, static_cast<size_t>(there), buffer_.data());
  }

  IsamFileRec& f_;
  int key_nr_;
  size_t page_len_;
  size_t offset_;
  size_t rows_ = 0;
  std::vector<uint8_t> buffer_;
  int64_t file_size_ = 0;
  int32_t first_ = 0;  // the window's first row; 0 = none loaded
  int32_t last_ = 0;   // the last row holding a page of this index
};

// One page per level in pages_ is enough, because a level's page is finished and written before a
// sibling on that level is begun.
class Loader {
 public:
  Loader(IsamFileRec& f, int key_nr, const NextEntry& next, const LoadPacer& pace)
      : f_(f),
        key_nr_(key_nr),
        d_(f.descr[static_cast<size_t>(key_nr)]),
        next_(next),
        pace_(pace),
        window_(f, key_nr) {
    // Example with 4 items per page: most_ runs 4, 24, 124 for heights 1 to 3 (4 + 5 * 4, 4 + 5 *
    // 24), and least_ runs 2, 8 for heights 1 and 2.
    most_[1] = d_.items_per_page;
    least_[1] = d_.items_per_page / 2;
    for (int h = 2; h <= kMaxDepth; ++h) {
      most_[h] = most_[1] + (most_[1] + 1) * most_[h - 1];
      least_[h] = least_[1] + (least_[1] + 1) * least_[h - 1];
    }
  }

  bool Load(int64_t count) {
    int height = 1;
    while (height < kMaxDepth && count > most_[height]) ++height;
    if (count > most_[height]) {
      SetIsamError(kErrBrokenChain);
      return false;
    }
    try {
      pages_ = std::make_unique<std::array<IndexPage, kMaxDepth + 1>>();
    } catch (const std::bad_alloc&) {
      SetIsamError(kErrNoMemoryPass);
      return false;
    }
    int32_t root = 0;
    if (!window_.Start()) return false;
    if (count > 0 && !Build(height, count, true, root)) return false;
    if (!window_.Flush()) return false;
    d_.root = root;
    d_.keys = static_cast<int32_t>(count);
    d_.first_free = -1;
    d_.free_count = 0;
    d_.header_dirty = true;
    d_.position_valid = false;
    d_.depth = 0;
    return true;
  }

 private:
  // Items of a page at height h (1 = leaf) over n entries of its subtree:
  // as few as leave every child at most full, at least half a page (one in
  // the root).
  int64_t InnerItems(int h, int64_t n, bool is_root) const {
    // Example with 4 items per page at height 2: n = 24 gives 24 / 5 = 4 items over five full
    // leaves, and n = 5 in the root gives 1 item over two leaves of 2.
    const int64_t below = most_[h - 1];
    int64_t items = n > below ? n / (below + 1) : 0;  // (n - below) / (below + 1), rounded up
    return std::max<int64_t>(items, is_root ? 1 : least_[1]);
  }

  bool Build(int h, int64_t n, bool is_root, int32_t& page_nr) {
    assert(h >= 1 && h <= kMaxDepth);
    assert(n <= most_[h] && (is_root || n >= least_[h]));
    IndexPage& page = (*pages_)[static_cast<size_t>(h)];
    if (h == 1) {
      page.left = 0;
      for (int i = 1; i <= n; ++i) {
        if (!next_(page.Item(i))) return false;
        page.Item(i).child = 0;
      }
      page.count = static_cast<int>(n);
      placed_ += n;
      if (!Write(page, page_nr)) return false;
      return !pace_ || pace_(placed_);
    }
    const int64_t items = InnerItems(h, n, is_root);
    assert(items >= 1 && items <= most_[1]);
    const int64_t children = items + 1;
    // Example: n = 10 with 2 items leaves 8 entries for 3 children; base 2 and extra 2 make the
    // children 3, 3 and 2.
    const int64_t below = n - items;
    const int64_t base = below / children;
    const int64_t extra = below % children;
    int32_t child = 0;
    // The left child comes before each item and the next child after it, so entries are taken in
    // the tree's in-order and next_ must yield them sorted.
    if (!Build(h - 1, base + (extra > 0 ? 1 : 0), false, child)) return false;
    page.left = child;
    for (int64_t i = 1; i <= items; ++i) {
      PageItem& item = page.Item(static_cast<int>(i));
      if (!next_(item)) return false;
      placed_ += 1;
      if (!Build(h - 1, base + (i < extra ? 1 : 0), false, child)) return false;
      item.child = child;
    }
    page.count = static_cast<int>(items);
    return Write(page, page_nr);
  }

  bool Write(const IndexPage& page, int32_t& page_nr) {
    PackPage(page, d_.key_len, packed_);
    packed_.resize(static_cast<size_t>(d_.length), 0);
    // Numbers run on from d_.last in write order, so a parent always numbers above its children
    // and the root comes last.
    const int32_t nr = d_.last + 1;
    if (!window_.Put(nr, packed_)) return false;
    d_.last = nr;
    if (f_.rows < nr) f_.rows = nr;
    page_nr = nr;
    return true;
  }

  IsamFileRec& f_;
  int key_nr_;
  IsamIndexDescr& d_;
  const NextEntry& next_;
  const LoadPacer& pace_;
  std::array<int64_t, kMaxDepth + 1> most_{};
  std::array<int64_t, kMaxDepth + 1> least_{};
  std::unique_ptr<std::array<IndexPage, kMaxDepth + 1>> pages_;
  std::vector<uint8_t> packed_;
  RowWindow window_;
  int64_t placed_ = 0;
};

}  // namespace

void PackSortEntry(uint8_t* out, int key_len, std::string_view key, int32_t ref_nr) {
  const auto len = static_cast<size_t>(key_len);
  std::memset(out, 0, len);
  std::memcpy(out, key.data(), std::min(key.size(), len));
  // The length byte after the padding sorts a shorter key before a longer one with the same bytes,
  // and the big-endian RefNr then orders equal keys. Example: key_len 3, key "ab" and RefNr 258
  // pack as 'a' 'b' 0, 2, 0 0 1 2.
  out[len] = static_cast<uint8_t>(std::min(key.size(), len));
  StoreBigEndian(out + len + 1, static_cast<uint32_t>(ref_nr), 4);
}

void UnpackSortEntry(const uint8_t* entry, int key_len, PageItem& item) {
  const auto len = static_cast<size_t>(key_len);
  item.ref_nr = static_cast<int32_t>(LoadBigEndian(entry + len + 1, 4));
  item.child = 0;
  item.key_len = entry[len];
  item.key.fill(0);
  std::memcpy(item.key.data(), entry, len);
}

bool LoadIndex(IsamFileRec& f, int key_nr, int64_t count, const NextEntry& next,
               const LoadPacer& pace) {
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (d.last != 0 || d.root != 0) {
    SetIsamError(kErrBrokenChain);
    return false;
  }
  Loader loader(f, key_nr, next, pace);
  return loader.Load(count);
}

bool CompleteIndexRows(IsamFileRec& f) {
  // Row r starts at r * row_length, so rows 1 to rows end at (rows + 1) * row_length. The gap that
  // the window's flush left after the last page is zero-filled.
  const int64_t want = (static_cast<int64_t>(f.rows) + 1) * f.row_length;
  int64_t size = 0;
  if (!BlockSize(f.index, size)) return false;
  if (size >= want) return true;
  return ZeroFill(f.index, size, want - size);
}

}  // namespace quillo::engine
