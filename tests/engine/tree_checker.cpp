/*
 * Walks one index tree of an open engine file depth-first and in key order, and gathers every
 * broken invariant into one text of "; "-separated notes instead of stopping at the first. Walk
 * holds what must persist across the recursion: the pages seen, the previous key and ref for the
 * order check, the entry count, the depth of the first leaf and the item counts per level.
 * CheckIndex adds the index free chain and the header counts to that walk, and TreeShape reuses
 * the walk only for its per-level counts. CheckedLiveValues rebuilds each index's expected keys
 * from the live records and compares them with a full NextKey scan.
 */
#include "tests/engine/tree_checker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "engine/btree.h"
#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/page_cache.h"

namespace quillo::engine::test {
namespace {

struct Walk {
  IsamFileRec& f;
  int key_nr;
  const IsamIndexDescr& d;
  std::ostringstream problems;
  // Every page entered so far, so a page reached twice is flagged and stops the recursion there;
  // CheckIndex later uses it for the free-page overlap check and the page count.
  std::set<int32_t> seen;
  int32_t entries = 0;
  // Stays -1 until the first leaf is met; that leaf's depth then becomes the depth every later
  // leaf must share.
  int leaf_depth = -1;
  // The previous entry spans the whole walk rather than one page, so order is checked across page
  // boundaries too.
  bool have_previous = false;
  std::string previous_key;
  int32_t previous_ref = 0;
  // Indexed by depth: each level's item counts, left to right.
  std::vector<std::vector<int>> shape;

  // Recurses into child 0 first, then checks item i before child i, so entries are met in
  // ascending key order. Depth overflow, a repeated page or an unreadable page ends only that
  // branch.
  void Visit(int32_t page_nr, int depth) {
    if (depth > kMaxDepth) {
      problems << "deeper than " << kMaxDepth << "; ";
      return;
    }
    if (!seen.insert(page_nr).second) {
      problems << "page " << page_nr << " reached twice; ";
      return;
    }
    IndexPage* page = FetchPage(f, page_nr, key_nr);
    if (page == nullptr) {
      problems << "page " << page_nr << " unreadable (" << IsamError << "); ";
      return;
    }
    // Copy: visiting children may reuse this buffer.
    const IndexPage copy = *page;
    // Grows the level list the first time a depth is reached, so the index below is always valid.
    if (static_cast<int>(shape.size()) <= depth) shape.resize(static_cast<size_t>(depth) + 1);
    shape[static_cast<size_t>(depth)].push_back(copy.count);
    const bool is_root = page_nr == d.root;
    // With items_per_page 10, a page other than the root must hold 5 to 10 items and the root 1 to
    // 10. A page with 0 items is flagged even when it is the root.
    if (copy.count > d.items_per_page || (!is_root && copy.count < d.items_per_page / 2) ||
        copy.count == 0) {
      problems << "page " << page_nr << " holds " << copy.count << " items; ";
    }
    // Whether a page is a leaf is judged from its child 0 alone; the loop then requires every
    // other child to agree.
    const bool leaf = copy.left == 0;
    if (leaf) {
      if (leaf_depth < 0) leaf_depth = depth;
      if (leaf_depth != depth)
        problems << "leaves at depths " << leaf_depth << "," << depth << "; ";
    }
    // A page with count items has count + 1 children, so i runs from 0 to count; items are
    // numbered from 1 and exist only for i > 0.
    for (int i = 0; i <= copy.count; ++i) {
      const int32_t child = copy.Child(i);
      if ((child == 0) != leaf) problems << "page " << page_nr << " mixes leaf and inner; ";
      if (i > 0) {
        const PageItem& item = copy.Item(i);
        // Each entry must compare strictly after the previous one, so an equal pair is flagged as
        // well as a descending one. The first entry of the walk has nothing to compare with.
        if (have_previous &&
            CompareKeyRef(previous_key, item.Key(), previous_ref, d.duplicates, item.ref_nr) >= 0) {
          problems << "order broken at key '" << item.Key() << "'; ";
        }
        have_previous = true;
        previous_key.assign(item.Key());
        previous_ref = item.ref_nr;
        ++entries;
      }
      // In key order child i follows item i: it holds the entries between
      // item i and item i + 1.
      if (child != 0) Visit(child, depth + 1);
    }
  }
};

}  // namespace

// The tree is walked first, so its page set is ready for the free-chain check. The chain is then
// followed from first_free to the -1 terminator. Each page's successor is the little-endian 32-bit
// value in the first 4 bytes of its slot.
std::string CheckIndex(IsamFile f, int key_nr) {
  IsamFileRec* rec = FindOpenFile(f);
  if (rec == nullptr) return "file not open";
  const IsamIndexDescr& d = rec->descr[static_cast<size_t>(key_nr)];
  // Aggregate order must follow the field order of Walk.
  Walk walk{*rec, key_nr, d, {}, {}, 0, -1, false, {}, 0, {}};
  // A root of 0 means an empty tree: nothing is walked, so the header must then count 0 keys.
  if (d.root != 0) walk.Visit(d.root, 0);
  if (walk.entries != d.keys) {
    walk.problems << "counted " << walk.entries << " entries, header says " << d.keys << "; ";
  }
  std::set<int32_t> free_pages;
  int32_t page_nr = d.first_free;
  while (page_nr != -1) {
    // A number outside 1..last or one already on the chain ends the loop, so a cyclic chain cannot
    // hang the check.
    if (page_nr < 1 || page_nr > d.last || !free_pages.insert(page_nr).second) {
      walk.problems << "free chain broken at " << page_nr << "; ";
      break;
    }
    // A free page that is also in the tree is noted, but the chain is still followed.
    if (walk.seen.count(page_nr)) walk.problems << "free page " << page_nr << " in the tree; ";
    uint8_t link[4];
    if (!ReadAt(rec->index, SlotPosition(*rec, page_nr, key_nr), 4, link)) {
      walk.problems << "free page " << page_nr << " unreadable; ";
      break;
    }
    page_nr = LoadI32(link);
  }
  if (static_cast<int32_t>(free_pages.size()) != d.free_count) {
    walk.problems << "free chain holds " << free_pages.size() << ", header says " << d.free_count
                  << "; ";
  }
  // Every page from 1 to last must be in the tree or on the free chain. For example, last 12 needs
  // 9 tree pages with 3 free; a leaked or doubly used page breaks the sum.
  if (static_cast<int32_t>(walk.seen.size() + free_pages.size()) != d.last) {
    walk.problems << "pages: " << walk.seen.size() << " in tree + " << free_pages.size()
                  << " free != last " << d.last << "; ";
  }
  return walk.problems.str();
}

// Follows the data file's free-record chain the same way, but returns the first problem alone
// instead of collecting them all.
std::string CheckDataChain(IsamFile f) {
  IsamFileRec* rec = FindOpenFile(f);
  if (rec == nullptr) return "file not open";
  const IsamIndexDescr& d = rec->Data();
  std::set<int32_t> free_records;
  int32_t nr = d.first_free;
  while (nr != -1) {
    if (nr < 1 || nr > d.last || !free_records.insert(nr).second) {
      return "record chain broken at " + std::to_string(nr);
    }
    int32_t link = 0;
    if (!ReadRecordLink(*rec, nr, link)) return "record unreadable";
    nr = link;
  }
  if (static_cast<int32_t>(free_records.size()) != d.free_count) return "free count differs";
  return "";
}

// The walk's problems are discarded here; the result is empty when the file is not open or the
// tree is empty.
std::vector<std::vector<int>> TreeShape(IsamFile f, int key_nr) {
  IsamFileRec* rec = FindOpenFile(f);
  if (rec == nullptr) return {};
  const IsamIndexDescr& d = rec->descr[static_cast<size_t>(key_nr)];
  Walk walk{*rec, key_nr, d, {}, {}, 0, -1, false, {}, 0, {}};
  if (d.root != 0) walk.Visit(d.root, 0);
  return walk.shape;
}

int32_t IndexLastPage(IsamFile f, int key_nr) {
  IsamFileRec* rec = FindOpenFile(f);
  // -1 marks a file that is not open.
  return rec ? rec->descr[static_cast<size_t>(key_nr)].last : -1;
}

// Opens the file itself and closes it before returning. It returns an empty multiset if the open
// fails.
std::multiset<int32_t> CheckedLiveValues(const std::string& name, int rec_len, int num_keys,
                                         const IsamBuildKey& build_key) {
  std::multiset<int32_t> values;
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  EXPECT_TRUE(IsamOK) << "IsamError " << IsamError;
  if (!IsamOK) return values;
  // One slot more than num_keys, so index k maps directly onto slot k and slot 0 stays unused.
  std::vector<std::multiset<std::pair<std::string, int32_t>>> expected(
      static_cast<size_t>(num_keys) + 1);
  std::vector<uint8_t> rec(static_cast<size_t>(rec_len));
  for (int32_t ref = 1; ref < FileLen(f); ++ref) {
    GetRec(f, ref, rec);
    int32_t link;
    std::memcpy(&link, rec.data(), 4);
    // Only records whose first 4 bytes are zero count as live; any other link value skips the
    // record.
    if (link != 0) continue;
    int32_t value;
    std::memcpy(&value, rec.data() + 4, 4);
    values.insert(value);
    // Each live record contributes one (key, ref) pair to every index, so duplicate keys stay
    // distinct by ref.
    for (int16_t k = 1; k <= num_keys; ++k) {
      IsamKeyStr key;
      build_key(rec, k, key);
      expected[static_cast<size_t>(k)].insert({key, ref});
    }
  }
  for (int k = 1; k <= num_keys; ++k) {
    EXPECT_EQ(CheckIndex(f, k), "");
    std::multiset<std::pair<std::string, int32_t>> walked;
    ClearKey(f, k);
    int32_t ref = 0;
    IsamKeyStr key;
    // The scan ends at the first NextKey that leaves IsamOK false, after the last key.
    for (NextKey(f, k, ref, key); IsamOK; NextKey(f, k, ref, key)) walked.insert({key, ref});
    EXPECT_EQ(walked, expected[static_cast<size_t>(k)]) << "index " << k;
  }
  CloseIsamFile(f);
  return values;
}

}  // namespace quillo::engine::test
