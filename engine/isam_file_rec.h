#pragma once
// Inside the engine: the record behind an IsamFile handle, with one descriptor
// for the data file (0) and one per index.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/file_block.h"
#include "engine/isam_types.h"

namespace quillo::engine {

inline constexpr int kMaxDepth = 8;

struct PathLevel {
  int32_t page = 0;
  int item = 0;  // 0 = before the page's first item
};

struct IsamIndexDescr {
  int32_t keys = 0;         // entries in the index
  int32_t first_free = -1;  // head of the free chain of records or pages
  int32_t free_count = 0;
  int32_t last = 0;    // last record or page number in use
  int32_t length = 0;  // RecLen, or PageLen of an index
  int32_t root = 0;
  int items_per_page = kItemsPerPage;
  bool duplicates = false;
  bool header_dirty = false;
  bool from_chain = false;
  bool position_valid = false;
  int key_len = 0;
  int64_t offset = 0;  // where this index's page lies in a row
  std::array<PathLevel, kMaxDepth> path{};
  int depth = 0;
};

class KeyBatch;

struct IsamFileRec {
  uint32_t id = 0;
  IsamFileBlock data;
  IsamFileBlock index;
  IsamFileBlock companion;
  int num_keys = 0;
  // Bytes 17 to 19 of the data header, after the index count's one byte: not
  // ours to change, so written back as they were read.
  std::array<uint8_t, 3> header_rest{};
  int64_t row_length = 0;
  int32_t rows = 0;  // page rows in the index file
  std::vector<IsamIndexDescr> descr;
  bool changed_since_open = false;
  bool read_only = false;
  // An index change failed half-way: the tree may be broken, so close leaves
  // the changed flag set and the next open asks for a rebuild.
  bool damaged = false;
  // Entries gathered since BeginKeyBatch, written into their indexes when
  // the batch ends (key_batch.h); empty outside a batch.
  std::shared_ptr<KeyBatch> batch;
  // The index leaf whose records were last asked of the disk ahead of their
  // reads (data_file.cpp), so a walk asks for each leaf's records once.
  int32_t asked_ahead_page = 0;
  int asked_ahead_key = 0;
  IsamConversionHook hook = NoConversion;
  void* hook_user = nullptr;
  bool default_hook = true;

  IsamIndexDescr& Data() { return descr[0]; }
  int32_t RecLen() const { return descr[0].length; }
};

}  // namespace quillo::engine
