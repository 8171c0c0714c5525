/*
 * Stores variable-length records in a data file as chains of fixed-size sections, all built and
 * read through one shared section buffer. A section's last six bytes hold a 16-bit byte count and
 * a 32-bit link to the next section. The first section's bytes start at offset 0, while each
 * continuation section begins with a 1 byte. Writes lay down the continuation chain tail first,
 * then the first section, whose RefNr is the record's; a failed step frees what it added. Reads
 * and frees follow the links, capped at MaxSections.
 */
#include "engine/var_records.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/byte_order.h"
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/engine_state.h"
#include "engine/isam_errors.h"
#include "engine/section_buffer.h"

namespace quillo::engine {

std::vector<uint8_t>& SectionBuffer() {
  static std::vector<uint8_t> buffer;
  return buffer;
}

bool GrowSectionBuffer(size_t size) {
  std::vector<uint8_t>& buffer = SectionBuffer();
  if (buffer.size() >= size) return true;
  try {
    buffer.assign(size, 0);
  } catch (const std::bad_alloc&) {
    // A failed grow leaves the buffer empty, not at its old size.
    buffer.clear();
    return false;
  }
  return true;
}

namespace {

bool ChainDamaged() {
  SetIsamError(kErrBadSectionChain);
  return false;
}

bool BufferFor(IsamFileRec& f) {
  if (GrowSectionBuffer(static_cast<size_t>(f.RecLen()))) return true;
  SetIsamError(kErrNoMemorySectionBuffer);
  return false;
}

// Builds one section in the cleared buffer, so no bytes of an earlier section
// reach the disk.
void BuildSection(int s, bool first, const uint8_t* data, size_t count, int32_t next) {
  uint8_t* section = SectionBuffer().data();
  std::memset(section, 0, static_cast<size_t>(s));
  if (first) {
    if (count > 0) std::memcpy(section, data, count);
  } else {
    section[0] = 1;
    if (count > 0) std::memcpy(section + 1, data, count);
  }
  // Example with s = 100: a first section holds up to 94 bytes (0 to 93) and a continuation
  // section 93 (1 to 93); the count sits at byte 94 and the link at byte 96.
  StoreU16(section + s - 6, static_cast<uint16_t>(count));
  StoreI32(section + s - 4, next);
}

bool FreeSectionChain(IsamFileRec& f, int32_t from, bool from_is_first);
// After a failed write: frees the continuation sections from `head` on,
// keeping the error that stopped the write.
void GiveBackChain(IsamFileRec& f, int32_t head);

// Writes the bytes as continuation sections, tail first; head receives the
// first one.
bool WriteSectionChain(IsamFileRec& f, int32_t& head, const uint8_t* data, size_t len) {
  const int s = f.RecLen();
  const size_t c = static_cast<size_t>(s - 7);
  // Example with s = 100, so c = 93: a 300-byte record leaves 206 bytes after its first 94, so n =
  // 3 sections of 93, 93 and 20. The 20-byte tail is written first, with link 0.
  const size_t n = (len + c - 1) / c;
  int32_t link = 0;
  // Going tail first lets each section carry its successor's RefNr when it is built, and the last
  // one written heads every section written so far.
  for (size_t i = n; i-- > 0;) {
    const size_t from = i * c;
    BuildSection(s, false, data + from, std::min(c, len - from), link);
    if (!AddRecord(f, link, SectionBuffer().data())) {
      // The sections already written would be live records no key reaches.
      GiveBackChain(f, link);
      return false;
    }
  }
  head = link;
  return true;
}

bool ReadNextField(IsamFileRec& f, int32_t section, int32_t& next) {
  uint8_t bytes[4];
  if (!ReadAt(f.data, SlotPosition(f, section, 0) + f.RecLen() - 4, 4, bytes)) return false;
  next = LoadI32(bytes);
  // A link is 0 at the end of a chain or else a RefNr up to the file's last; anything else counts
  // as damage.
  if (next < 0 || next > f.Data().last) return ChainDamaged();
  return true;
}

// A record's first section holds 0 in its first 32 bits.
bool CheckFirstSection(IsamFileRec& f, int32_t ref_nr) {
  if (ref_nr < 1 || ref_nr > f.Data().last) {
    SetIsamError(kErrRecordOutOfRange);
    return false;
  }
  int32_t link = 0;
  if (!ReadRecordLink(f, ref_nr, link)) return false;
  if (link != 0) {
    SetIsamError(kErrRecordOutOfRange);
    return false;
  }
  return true;
}

// Frees the chain from `from` on; continuation sections must begin with 1.
bool FreeSectionChain(IsamFileRec& f, int32_t from, bool from_is_first) {
  const int limit = MaxSections(f.RecLen());
  for (int count = 0; from != 0; ++count) {
    // The cap stops a chain that loops back on itself instead of freeing forever.
    if (count == limit) return ChainDamaged();
    // A record's first section is not checked for the marker, because its byte 0 is record data.
    if (!from_is_first || count > 0) {
      uint8_t marker = 0;
      if (!ReadAt(f.data, SlotPosition(f, from, 0), 1, &marker)) return false;
      if (marker != 1) return ChainDamaged();
    }
    int32_t next = 0;
    // The link is read before DeleteRecord, while the slot still holds it.
    if (!ReadNextField(f, from, next)) return false;
    if (!DeleteRecord(f, from)) return false;
    from = next;
  }
  return true;
}

void GiveBackChain(IsamFileRec& f, int32_t head) {
  // The saved error is restored so that the caller sees what stopped the write, not a failure
  // during cleanup.
  const int error = IsamError;
  if (head != 0) FreeSectionChain(f, head, false);
  SetIsamError(error);
}

bool ReadSectionChain(IsamFileRec& f, int32_t ref_nr, uint8_t* out, size_t limit, size_t& total) {
  const int s = f.RecLen();
  const int max_sections = MaxSections(s);
  total = 0;
  int32_t next = ref_nr;
  uint8_t* section = SectionBuffer().data();
  for (int count = 0; next != 0; ++count) {
    if (count == max_sections || next < 0 || next > f.Data().last) return ChainDamaged();
    if (!GetRecord(f, next, section)) return false;
    const bool first = count == 0;
    const size_t held = LoadU16(section + s - 6);
    if (held > static_cast<size_t>(first ? s - 6 : s - 7)) return ChainDamaged();
    if (!first && section[0] != 1) return ChainDamaged();  // not a continuation section
    // Each copy is capped at limit - total, so no more than limit bytes reach out, and reading
    // stops at the section that fills it.
    const size_t take = std::min(held, limit - total);
    std::memcpy(out + total, section + (first ? 0 : 1), take);
    total += take;
    next = LoadI32(section + s - 4);
    if (total == limit) break;
  }
  return true;
}

}  // namespace

bool CreateVarRecBuffer(IsamFile f) {
  IsamFileRec* rec = IsamEnter(f, 0);
  bool made = false;
  if (rec != nullptr) {
    std::vector<uint8_t>& buffer = SectionBuffer();
    try {
      // Unlike GrowSectionBuffer, this sets the buffer to exactly the record length, even if it
      // was larger.
      buffer.assign(static_cast<size_t>(rec->RecLen()), 0);
      made = true;
    } catch (const std::bad_alloc&) {
      buffer.clear();
    }
  }
  IsamLeave(rec);
  return made;
}

bool EnsureVarRecBuffer(int size) {
  if (!IsamEnterNoHandle()) return false;
  bool made = size >= 0 && GrowSectionBuffer(static_cast<size_t>(size));
  IsamLeave(nullptr);
  return made;
}

void AddVarRec(IsamFile f, int32_t& ref_nr, std::span<uint8_t> buf) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  if (rec != nullptr && BufferFor(*rec)) {
    const size_t len = buf.size();
    const size_t room = static_cast<size_t>(rec->RecLen() - 6);
    if (len > 0xFFFF) {
      SetIsamError(kErrPassRecLen);
    } else {
      // The hook sees the caller's buffer with 0 before anything is written, and, unless
      // default_hook is set, with 1 afterwards, whether or not the write succeeded.
      rec->hook(buf.data(), static_cast<int>(len), 0, rec->hook_user);
      int32_t chain = 0;
      // Example with s = 100: a record of up to 94 bytes is one section with link 0; at 95 bytes,
      // the last byte goes into a one-section chain written first.
      if (len <= room || WriteSectionChain(*rec, chain, buf.data() + room, len - room)) {
        BuildSection(rec->RecLen(), true, buf.data(), std::min(len, room), chain);
        int32_t first = 0;
        if (AddRecord(*rec, first, SectionBuffer().data())) {
          ref_nr = first;
        } else {
          // ref_nr is set only when the first section was added; otherwise the chain already
          // written is freed.
          GiveBackChain(*rec, chain);
        }
      }
      if (!rec->default_hook) rec->hook(buf.data(), static_cast<int>(len), 1, rec->hook_user);
    }
  }
  IsamLeave(rec);
}

void PutVarRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> buf) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  // ref_nr must be in range, and its slot's first 32 bits must be 0, as in a record's first
  // section.
  if (rec != nullptr && BufferFor(*rec) && CheckFirstSection(*rec, ref_nr)) {
    const size_t len = buf.size();
    const size_t room = static_cast<size_t>(rec->RecLen() - 6);
    int32_t old_chain = 0;
    if (len > 0xFFFF) {
      SetIsamError(kErrPassRecLen);
    } else if (ReadNextField(*rec, ref_nr, old_chain)) {
      rec->hook(buf.data(), static_cast<int>(len), 0, rec->hook_user);
      int32_t chain = 0;
      // The new chain is in place before the old one is freed, so a failure
      // never leaves the record pointing at freed sections.
      if (len <= room || WriteSectionChain(*rec, chain, buf.data() + room, len - room)) {
        BuildSection(rec->RecLen(), true, buf.data(), std::min(len, room), chain);
        if (!PutRecord(*rec, ref_nr, SectionBuffer().data())) {
          GiveBackChain(*rec, chain);
        } else if (old_chain != 0) {
          FreeSectionChain(*rec, old_chain, false);
        }
      }
      if (!rec->default_hook) rec->hook(buf.data(), static_cast<int>(len), 1, rec->hook_user);
    }
  }
  IsamLeave(rec);
}

void DeleteVarRec(IsamFile f, int32_t ref_nr) {
  IsamFileRec* rec = IsamEnter(f, kEnterWrites);
  // from_is_first skips the marker check on the first section, whose byte 0 is record data.
  if (rec != nullptr && CheckFirstSection(*rec, ref_nr)) FreeSectionChain(*rec, ref_nr, true);
  IsamLeave(rec);
}

void GetVarRecPart(IsamFile f, int32_t ref_nr, std::span<uint8_t> buf, uint16_t& len) {
  IsamFileRec* rec = IsamEnter(f, 0);
  if (rec != nullptr && BufferFor(*rec)) {
    // len works both ways: on entry it is the most bytes wanted, and on return it is the bytes
    // read, or 0 after a failed read. It stays as passed when the handle or the buffer fails.
    const size_t limit = std::min<size_t>(len, buf.size());
    size_t total = 0;
    len = 0;
    if (limit > 0 && ReadSectionChain(*rec, ref_nr, buf.data(), limit, total)) {
      len = static_cast<uint16_t>(total);
      rec->hook(buf.data(), static_cast<int>(total), 1, rec->hook_user);
    }
  }
  IsamLeave(rec);
}

void GetVarRec(IsamFile f, int32_t ref_nr, std::span<uint8_t> buf, uint16_t& len) {
  // The limit becomes the smaller of kMaxVarRecLen and buf.size().
  len = static_cast<uint16_t>(kMaxVarRecLen);
  GetVarRecPart(f, ref_nr, buf, len);
}

}  // namespace quillo::engine
