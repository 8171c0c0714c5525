/*
 * Converts a 110-byte MASTER.QLO record to MasterRecType and back at fixed little-endian offsets.
 * Unpacking keeps the raw bytes in `image`. Packing starts from that image and then writes each
 * field over it, so a record written back begins from the bytes it was read from.
 */
#include "core/files/master_record.h"

#include "core/text/bytes.h"
#include "core/text/record_image.h"

namespace quillo {

MasterRecType UnpackMasterRec(const uint8_t* bytes) {
  MasterRecType r;
  r.seen_mark = bytes[0];
  r.checklist_bits = GetU16(bytes + 1);
  r.seen_in_checklist = GetU16(bytes + 3);
  r.species_number = GetI16(bytes + 5);
  r.english_name = GetShortString(bytes + 7, kEnglishNameMax);
  r.state_bits_low = GetU32(bytes + 44);
  r.state_bits_high = GetU32(bytes + 48);
  r.genus = GetShortString(bytes + 52, kLatinNameMax);
  r.epithet = GetShortString(bytes + 77, kLatinNameMax);
  r.aba_species = bytes[102];
  r.aba_seen = bytes[103];
  r.endemic_bits = GetU16(bytes + 104);
  r.reserved = GetI16(bytes + 106);
  r.work_number = GetI16(bytes + 108);
  // The whole raw record is kept, including the room after each short string.
  std::copy(bytes, bytes + kMasterRecSize, r.image.begin());
  return r;
}

void PackMasterRec(const MasterRecType& r, uint8_t* bytes) {
  // Skipped when packing into the record's own image, since the copy would change nothing. A
  // record that was never unpacked starts from its zero-filled image.
  if (bytes != r.image.data()) std::copy(r.image.begin(), r.image.end(), bytes);
  bytes[0] = r.seen_mark;
  PutU16(bytes + 1, r.checklist_bits);
  PutU16(bytes + 3, r.seen_in_checklist);
  PutI16(bytes + 5, r.species_number);
  KeepOrPutShortString(bytes + 7, kEnglishNameMax, r.english_name);
  PutU32(bytes + 44, r.state_bits_low);
  PutU32(bytes + 48, r.state_bits_high);
  KeepOrPutShortString(bytes + 52, kLatinNameMax, r.genus);
  KeepOrPutShortString(bytes + 77, kLatinNameMax, r.epithet);
  bytes[102] = r.aba_species;
  bytes[103] = r.aba_seen;
  PutU16(bytes + 104, r.endemic_bits);
  PutI16(bytes + 106, 0);
  PutI16(bytes + 108, 0);
}

}  // namespace quillo
