/*
 * Converts the "SUBFILE.UPD" hand-over file between its bytes and its records, and writes it.
 * SubFileRecords unpacks the bytes in 39-byte steps, and SubFileBytes packs the records into one
 * zero-filled block. WriteSubFile writes that block through ReplaceFileSafely, under the file's
 * existing name in any case.
 */
#include "core/files/subfile_update.h"

#include "core/files/master_record.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"

namespace quillo {

SubFileRecType UnpackSubFileRec(const uint8_t* bytes) {
  SubFileRecType record;
  record.english_name = GetShortString(bytes, kEnglishNameMax);
  // Offset 37 comes right after the name field: its length byte and 36 characters.
  record.checklist_bits = GetU16(bytes + 37);
  return record;
}

void PackSubFileRec(const SubFileRecType& record, uint8_t* bytes) {
  PutShortString(bytes, kEnglishNameMax, record.english_name);
  PutU16(bytes + 37, record.checklist_bits);
}

std::vector<SubFileRecType> SubFileRecords(const std::string& bytes) {
  std::vector<SubFileRecType> records;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  // The bound drops a part record at the end. For example, 80 bytes give records at 0 and 39, and
  // the last 2 bytes are skipped.
  for (size_t at = 0; at + kSubFileRecSize <= bytes.size(); at += kSubFileRecSize)
    records.push_back(UnpackSubFileRec(in + at));
  return records;
}

std::string SubFileBytes(const std::vector<SubFileRecType>& records) {
  // Any byte that the packing leaves untouched stays zero.
  std::string bytes(records.size() * kSubFileRecSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (const SubFileRecType& record : records) {
    PackSubFileRec(record, out);
    out += kSubFileRecSize;
  }
  return bytes;
}

bool WriteSubFile(const std::filesystem::path& folder, const std::vector<SubFileRecType>& records,
                  std::string* error) {
  ReplaceOptions options;
  options.keep_backup = false;  // a hand-over file, deleted once applied
  return ReplaceFileSafely(FileInFolder(folder, file_names::kSubFileUpdate), SubFileBytes(records),
                           error, options);
}

}  // namespace quillo
