#pragma once
// Inside the engine: the page cache. One ring of page buffers serves every
// open record file, managed least-recently-used. Changed pages stay in the
// cache until their buffer is needed for another page or their file is
// flushed; a page whose write fails stays dirty and intact.
//
// A page pointer stays valid until a later fetch could reuse its buffer: with
// at least 8 buffers, the B-tree steps hold at most three pages at once.
#include <cstddef>
#include <cstdint>

#include "engine/index_page.h"
#include "engine/isam.h"
#include "engine/isam_file_rec.h"

namespace quillo::engine {

inline constexpr int kMinPageBuffers = 8;
inline constexpr size_t kDefaultPageStoreBytes = IsamOptions{}.page_store_bytes;

// Bytes the store behind the ring holds now.
size_t PageStoreBytes();

// Makes the ring of count buffers and an empty store of store_bytes (0: none)
// behind it. Returns the number of buffers made (at most count), or 0 with
// 10000 when fewer than 8 could be had.
int AllocPageBuffers(int count, size_t store_bytes);
void FreePageBuffers();

// While key batches gather, their sorters take memory the page store gives
// up: each begun batch lowers the store's budget by `bytes` (never below 0),
// writing out and dropping what no longer fits, and each ended one gives it
// back. False with the error set when a write fails; the budget is lowered
// anyway and the pages not yet written stay stored.
bool LendPageStore(size_t bytes);
void ReturnPageStore(size_t bytes);

// The buffer holding page page_nr of index key_nr; nullptr with the error set.
// A page number outside the index or a damaged page gives 10170.
// `walking`: the page is fetched by a walk through the index, which seldom
// comes back to it; when the store is full such a page, unchanged, is not
// kept once it leaves the ring, so a walk over an index larger than the store
// does not push out the pages worth keeping.
IndexPage* FetchPage(IsamFileRec& f, int32_t page_nr, int key_nr, bool walking = false);
// The page's packed image when it is in the store behind the ring (and not in
// a buffer), for a search that need not bring it into the ring; nullptr
// otherwise. The bytes were checked when the page was read, and stay valid
// until the next call of the page cache.
const uint8_t* PeekStoredPage(const IsamFileRec& f, int32_t page_nr, int key_nr);
// For a search that changes nothing: the page's packed image, from the store
// or else read from the file into the store (checked as FetchPage checks
// it), without taking a buffer of the ring or unpacking it. nullptr when a
// buffer holds the page or the store cannot take it (the caller fetches it
// then), or with the error set when reading fails or the page is damaged.
// Valid until the next call of the page cache.
const uint8_t* ReadPageImage(IsamFileRec& f, int32_t page_nr, int key_nr);
// Puts item at position (1 = first) of a leaf held in the store, in its packed
// image, and marks it changed. False, with nothing changed and no error, when
// the page is not in the store, is full, or no memory could be had; the
// caller then goes through a buffer.
bool InsertIntoStoredLeaf(const IsamFileRec& f, int32_t page_nr, int key_nr, int position,
                          const PageItem& item);
// The page when a buffer of the ring holds it, unchanged in the ring's order;
// nullptr otherwise (nothing is read).
const IndexPage* HeldPage(const IsamFileRec& f, int32_t page_nr, int key_nr);
// A buffer for a newly allocated page (from the index's free chain, else
// appended); count and leftmost child are 0, the caller fills it.
IndexPage* NewPage(IsamFileRec& f, int32_t& page_nr, int key_nr);
void MarkPageDirty(IndexPage* page);
// Gives the page back to its index's free chain and frees its buffer.
bool ReleasePage(IndexPage* page);
// Writes f's changed pages (from the least recently used) and, when release,
// frees their buffers.
bool FlushPages(IsamFileRec& f, bool release);
// FlushPages, then the changed index headers.
bool FlushFile(IsamFileRec& f, bool release);
// Forgets every buffer of f without writing.
void DropPages(IsamFileRec& f);
// The same for the pages of one index of f, which is about to be written anew.
void DropIndexPages(IsamFileRec& f, int key_nr);

}  // namespace quillo::engine
