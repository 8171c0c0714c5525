#pragma once
// Inside the engine: the B-tree of one index. Entries (Key, RefNr) are ordered
// by the key's bytes and, in an index that allows duplicates, then by RefNr.
// Every page but the root holds half to all of items-per-page entries.
//
// Each index keeps a position (a path of up to 8 levels) for NextKey; adding
// or removing an entry invalidates it, and the next step rebuilds it by a
// search for the entry the caller last received.
//
// These return false only with an error in IsamError; a plain miss is a result.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/index_page.h"
#include "engine/isam_file_rec.h"

namespace quillo::engine {

int CompareKeys(std::string_view a, std::string_view b);
int CompareKeyRef(std::string_view a, std::string_view b, int32_t ref_a, bool use_ref,
                  int32_t ref_b);

struct PageSearch {
  bool hit = false;
  int mid = 0;  // the item hit
  int hi = 0;   // otherwise the value lies after item hi (0 = before the first)
};
PageSearch SearchPage(const IndexPage& page, std::string_view key, int32_t ref_nr, bool use_ref);
// The same search in a page's packed image (as the page store keeps it);
// child receives the child the search goes on to.
PageSearch SearchPackedPage(const uint8_t* bytes, int key_len, std::string_view key, int32_t ref_nr,
                            bool use_ref, int32_t& child);

// Searches page page_nr wherever the page cache holds it: a page waiting in
// the store is searched packed, where it is; only pages that change need a
// buffer. next receives the child the search goes on to.
bool SearchHeldPage(IsamFileRec& f, int key_nr, int32_t page_nr, std::string_view key,
                    int32_t ref_nr, bool use_ref, PageSearch& s, int32_t& next);

// Sets the position on the entry (Key, RefNr) when it exists (`hit`), else
// just after the last entry smaller than it. A hit sets ref_nr.
bool SearchPath(IsamFileRec& f, int key_nr, int32_t& ref_nr, std::string_view key, bool& hit);
// Moves to the next entry; 10250 at the end (and the position goes back to
// the start).
bool StepNextKey(IsamFileRec& f, int key_nr, int32_t& ref_nr, std::string& key);
// The first entry not less than (key, 0); 10210 when there is none.
bool SearchKeyAfter(IsamFileRec& f, int key_nr, int32_t& ref_nr, std::string& key);
void ClearPosition(IsamFileRec& f, int key_nr);
// Hands every distinct key not less than `from` to `take` with its first
// entry, in order, until `take` returns false. Whole subtrees between two
// entries of the key last handed out are passed without being read.
bool WalkDistinctKeys(IsamFileRec& f, int key_nr, std::string_view from,
                      const std::function<bool(std::string_view, int32_t)>& take);
// Whether the entry exists, without touching the position.
bool FindEntry(IsamFileRec& f, int key_nr, int32_t ref_nr, bool use_ref, std::string_view key,
               bool& hit);

// `existed` when the entry is there already; nothing changes then. The pages
// a split needs are had before any page changes: a full disk then fails the
// call with `untouched` set and the index as it was.
bool InsertKey(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key, bool& existed,
               bool& untouched);
// `missing` when there is no such entry; nothing changes then.
bool RemoveKey(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key, bool& missing);

}  // namespace quillo::engine
