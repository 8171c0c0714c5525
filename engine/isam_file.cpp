// Creating, opening, closing and deleting record files.
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "engine/companion.h"
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/file_names.h"
#include "engine/index_header.h"
#include "engine/index_page.h"
#include "engine/key_batch.h"
#include "engine/isam.h"
#include "engine/isam_file_internal.h"
#include "engine/page_cache.h"
#include "engine/record_cache.h"

namespace quillo::engine {
namespace {

void CloseIfOpen(IsamFileBlock& block) {
  if (block.handle >= 0) {
    bool ok = IsamOK;
    int error = IsamError;
    CloseBlock(block);
    IsamOK = ok;
    IsamError = error;
  }
}

bool CreateFiles(IsamFileRec& f, int rec_len, int num_keys, const IsamKeyDescr& key_descr,
                 bool mark_changed) {
  IsamIndexDescr& d = f.Data();
  d.first_free = -1;
  d.free_count = 0;
  d.last = 0;
  d.length = rec_len;
  f.num_keys = num_keys;
  if (!CreateBlock(f.data)) return false;
  if (!ZeroFill(f.data, 0, rec_len) || !WriteDataHeader(f, mark_changed) ||
      (mark_changed && !FlushBlock(f.data)) || !CloseBlock(f.data)) {
    return false;
  }
  if (num_keys == 0) return true;
  if (!CreateBlock(f.index)) return false;
  f.row_length = 0;
  for (int k = 1; k <= num_keys; ++k) {
    IsamIndexDescr& x = f.descr[static_cast<size_t>(k)];
    x.key_len = key_descr[k].KeyLen;
    x.length = PageLenFor(x.key_len);
    x.offset = f.row_length;
    f.row_length += x.length;
    x.keys = 0;
    x.items_per_page = kItemsPerPage;
    x.first_free = -1;
    x.free_count = 0;
    x.last = 0;
    x.root = 0;
    x.duplicates = key_descr[k].AllowDup;
    x.header_dirty = true;
  }
  return ZeroFill(f.index, 0, f.row_length) && FlushFile(f, true) && CloseBlock(f.index);
}

// Checks one index header as read, and derives the key length from it.
bool CheckIndexHeader(IsamIndexDescr& d) {
  if (d.items_per_page > kItemsPerPage || d.items_per_page < 2 || d.items_per_page % 2 != 0) {
    SetIsamError(kErrHeaderItemsPerPage);
    return false;
  }
  int64_t g = (static_cast<int64_t>(d.length) * 10000 - 60000) / d.items_per_page - 90000;
  if (g % 10000 != 0) {
    SetIsamError(kErrPageLenNotWhole);
    return false;
  }
  if (g > 300000 || g < 10000) {
    SetIsamError(kErrHeaderKeyLen);
    return false;
  }
  d.key_len = static_cast<int>(g / 10000);
  // Counters that later steps use as page numbers must lie within the index,
  // and the entry count within what its pages can hold (so adding one more
  // can never overflow it).
  if (d.last < 0 || d.root < 0 || d.root > d.last || d.keys < 0 || d.free_count < 0 ||
      d.free_count > d.last ||
      (d.first_free != -1 && (d.first_free < 1 || d.first_free > d.last)) ||
      (d.first_free != -1 && d.first_free == d.root) ||
      int64_t{d.keys} > int64_t{d.last - d.free_count} * d.items_per_page) {
    SetIsamError(kErrBrokenChain);
    return false;
  }
  return true;
}

bool RefuseDamaged() {
  SetIsamError(kErrNotClosedProperly);
  return false;
}

// The root page of index k as the file holds it must pass a page's checks,
// hold at least one entry, and agree with the entry count: an index whose
// root is damaged would otherwise open and walk as empty or partial.
bool CheckRootPage(IsamFileRec& f, int key_nr) {
  const IsamIndexDescr& d = f.descr[static_cast<size_t>(key_nr)];
  if (d.root == 0) return d.keys == 0 || RefuseDamaged();
  std::vector<uint8_t> bytes(static_cast<size_t>(d.length));
  if (!ReadAt(f.index, SlotPosition(f, d.root, key_nr), bytes.size(), bytes.data())) {
    return RefuseDamaged();
  }
  auto page = std::make_unique<IndexPage>();
  if (!UnpackPage(bytes.data(), d.key_len, d.items_per_page, d.last, *page) || page->count < 1 ||
      page->count > d.keys || page->left == d.root) {
    return RefuseDamaged();
  }
  bool leaf = page->left == 0;
  for (int i = 1; i <= page->count; ++i) {
    if (page->Child(i) == d.root) return RefuseDamaged();
    if ((page->Child(i) == 0) != leaf) return RefuseDamaged();
  }
  if (leaf && page->count != d.keys) return RefuseDamaged();
  return true;
}

// The data file must be as long as its header says: a record count that is
// too low would let an add overwrite a stored record, one that is too high
// would pad the file with blank records.
bool CheckDataSize(IsamFileRec& f) {
  int64_t size = 0;
  if (!BlockSize(f.data, size)) return false;
  if (size / f.RecLen() != int64_t{f.Data().last} + 1) return RefuseDamaged();
  return true;
}

// Opens the data and index files and reads their headers.
bool OpenFiles(IsamFileRec& f, const RecordFileNames& names, const OpenChoices& choices) {
  SetBlockName(f.data, names.data);
  SetBlockName(f.index, names.index);
  if (!OpenBlock(f.data, false, choices.read_only)) return false;
  AttachRecordCache(f.data);
  f.descr.resize(1);
  bool changed = false;
  if (!ReadDataHeader(f, changed)) return false;
  if (f.num_keys > kMaxKeys) {
    SetIsamError(kErrHeaderTooManyKeys);
    return false;
  }
  if (f.RecLen() < kMinRecLen) {
    SetIsamError(kErrDataHeaderMismatch);
    return false;
  }
  // The record counters become record numbers and counts later on (FileLen
  // is last + 1). A bad head of the free chain is found when it is used.
  const IsamIndexDescr& data = f.Data();
  if (data.last < 0 || data.last == std::numeric_limits<int32_t>::max() || data.free_count < 0 ||
      data.free_count > data.last) {
    SetIsamError(kErrBrokenChain);
    return false;
  }
  try {
    f.descr.resize(static_cast<size_t>(f.num_keys) + 1);
  } catch (const std::bad_alloc&) {
    SetIsamError(kErrNoMemoryDescriptors);
    return false;
  }
  if (f.num_keys > 0 && !OpenBlock(f.index, false, choices.read_only)) {
    if (IsamError != kErrTooManyOpenFiles) IsamError = kErrNotClosedProperly;
    return false;
  }
  f.row_length = 0;
  f.rows = 0;
  for (int k = 1; k <= f.num_keys; ++k) {
    IsamIndexDescr& d = f.descr[static_cast<size_t>(k)];
    d.offset = f.row_length;
    if (!ReadIndexHeader(f, k) || !CheckIndexHeader(d)) return false;
    f.row_length += d.length;
    if (d.last > f.rows) f.rows = d.last;
    d.depth = 0;
    d.header_dirty = false;
    d.position_valid = false;
  }
  // Once every offset is known.
  for (int k = 1; k <= f.num_keys; ++k) {
    if (!CheckRootPage(f, k)) return false;
  }
  if (changed && !choices.accept_changed) {
    SetIsamError(kErrNotClosedProperly);
    return false;
  }
  f.changed_since_open = changed;
  f.read_only = choices.read_only;
  return true;
}

void CloseAll(IsamFileRec& f) {
  CloseIfOpen(f.index);
  CloseIfOpen(f.data);
  CloseIfOpen(f.companion);
}

}  // namespace

void OpenRecordFile(IsamFile& f, const std::string& name, const OpenChoices& choices) {
  const RecordFileNames names = NamesOf(name);
  std::unique_ptr<IsamFileRec> rec(new (std::nothrow) IsamFileRec);
  if (!rec) {
    SetIsamError(kErrNoMemoryOpen);
    return;
  }
  SetBlockName(rec->companion, names.companion);
  bool has_companion = OpenBlock(rec->companion, false, choices.read_only);
  if (!has_companion) {
    if (IsamError != kErrFileNotFound) return;
    IsamClearError();  // no companion file is the normal case
  }
  if (!OpenFiles(*rec, names, choices)) {
    CloseAll(*rec);
    return;
  }
  IsamFileRec* raw = rec.get();
  IsamFile handle = RegisterOpenFile(std::move(rec));
  if (has_companion) {
    if (!ExamineCompanion(*raw, choices.read_only)) {
      DropPages(*raw);
      CloseAll(*raw);
      UnregisterOpenFile(raw);
      return;
    }
    CloseIfOpen(raw->companion);
    if (!choices.read_only) {
      DeleteFileNamed(raw->companion.name);
      ForgetError();
    }
  }
  // After the log's header images are in.
  if (!CheckDataSize(*raw)) {
    const int error = IsamError;
    DropPages(*raw);
    CloseAll(*raw);
    UnregisterOpenFile(raw);
    SetIsamError(error);
    return;
  }
  f = handle;
}

bool CloseRecordFile(IsamFileRec* f, bool leave_changed) {
  // The gathered keys go into their indexes first; a failure leaves the file
  // damaged, closed with its changed flag.
  const bool batch_written = f->read_only || f->damaged || EndBatch(*f);
  const int batch_error = IsamError;
  if (!f->read_only && !f->damaged) {
    if (f->num_keys > 0 && !FlushFile(*f, true)) return false;
    if (f->changed_since_open) {
      // Everything changed is on disk before the flag says the file is sound.
      if (f->num_keys > 0 && !FlushBlock(f->index)) return false;
      if (!FlushBlock(f->data)) return false;
    }
    if (!WriteDataHeader(*f, leave_changed)) return false;
  }
  // A damaged file keeps its changed flag: its next open asks for a rebuild.
  DropPages(*f);
  bool closed = true;
  if (f->index.handle >= 0 && !CloseBlock(f->index)) closed = false;
  if (f->data.handle >= 0 && !CloseBlock(f->data)) closed = false;
  UnregisterOpenFile(f);  // frees the record
  if (!batch_written) {
    SetIsamError(batch_error);
    return false;
  }
  if (!closed) {
    SetIsamError(kErrCloseFailed);
    return false;
  }
  return true;
}

void DiscardRecordFile(IsamFileRec* f) {
  DropPages(*f);
  CloseAll(*f);
  UnregisterOpenFile(f);
}

void CreateIsamFile(const std::string& name, int rec_len, int num_keys,
                    const IsamKeyDescr& key_descr) {
  if (!IsamEnterNoHandle()) return;
  CreateRecordFile(name, rec_len, num_keys, key_descr, "DAT", false);
  IsamLeave(nullptr);
}

void CreateRecordFile(const std::string& name, int rec_len, int num_keys,
                      const IsamKeyDescr& key_descr, const std::string& data_ext,
                      bool mark_changed) {
  if (rec_len < kMinRecLen) {
    SetIsamError(kErrRecLenTooSmall);
  } else if (num_keys > kMaxKeys || num_keys < 0) {
    SetIsamError(kErrTooManyKeys);
  }
  for (int k = 1; IsamOK && k <= num_keys; ++k) {
    // Checked before anything is deleted, so a wrong call loses no file.
    if (key_descr[k].KeyLen == 0 || key_descr[k].KeyLen > kMaxKeyLen) {
      SetIsamError(kErrBadKeyLen);
    }
  }
  std::unique_ptr<IsamFileRec> rec(IsamOK ? new (std::nothrow) IsamFileRec : nullptr);
  if (IsamOK && !rec) SetIsamError(kErrNoMemoryCreate);
  if (!IsamOK) return;
  const RecordFileNames names = NamesOf(name, data_ext);
  DeleteFileNamed(names.index);
  DeleteFileNamed(names.companion);
  DeleteFileNamed(names.data);
  IsamClearError();
  SetBlockName(rec->data, names.data);
  SetBlockName(rec->index, names.index);
  try {
    rec->descr.resize(static_cast<size_t>(num_keys) + 1);
  } catch (const std::bad_alloc&) {
    SetIsamError(kErrNoMemoryDescriptors);
    return;
  }
  if (!CreateFiles(*rec, rec_len, num_keys, key_descr, mark_changed)) {
    const int error = IsamError;
    CloseAll(*rec);
    DeleteFileNamed(names.index);
    DeleteFileNamed(names.data);
    SetIsamError(error);
  }
}

void OpenIsamFile(IsamFile& f, const std::string& name, bool read_only) {
  if (!IsamEnterNoHandle()) return;
  OpenRecordFile(f, name, OpenChoices{read_only, false});
  IsamLeave(nullptr);
}

void CloseIsamFile(IsamFile& f) {
  IsamFileRec* rec = IsamEnter(f, 0);
  if (rec == nullptr) {
    IsamLeave(nullptr);
    return;
  }
  // A file whose close failed part way may be let go of all the same.
  if (CloseRecordFile(rec, false) || FindOpenFile(f) == nullptr) f = IsamFile::Nil;
  IsamLeave(nullptr);
}

void DeleteIsamFile(const std::string& name) {
  if (!IsamEnterNoHandle()) return;
  const RecordFileNames names = NamesOf(name);
  DeleteFileNamed(names.index);
  DeleteFileNamed(names.companion);
  IsamClearError();
  DeleteFileNamed(names.data);
  IsamLeave(nullptr);
}

bool IsIsamFileOpen(IsamFile f) {
  IsamEnterNoHandle();
  return FindOpenFile(f) != nullptr;
}

bool IsamFileLeftChanged(const std::string& name) {
  std::ifstream in(NamesOf(name).data, std::ios::binary);
  char header[kDataHeaderSize] = {};
  if (!in.read(header, sizeof header)) return false;
  return header[kChangedFlagOffset] != 0;
}

}  // namespace quillo::engine
