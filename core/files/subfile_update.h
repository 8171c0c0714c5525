#pragma once
// "SUBFILE.UPD" of the data-set folder: left by a master-checklist update for
// the next opening, which gives each named species its checklist bit word
// back and deletes the file. 39-byte records, no header. Little-endian.
//
//   offset  size  field
//        0    37  english_name   length byte + 36
//       37     2  checklist_bits the species' first checklist bit word
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

constexpr size_t kSubFileRecSize = 39;

struct SubFileRecType {
  std::string english_name;  // at most 36
  uint16_t checklist_bits = 0;
  bool operator==(const SubFileRecType&) const = default;
};

SubFileRecType UnpackSubFileRec(const uint8_t* bytes);
void PackSubFileRec(const SubFileRecType& record, uint8_t* bytes);

// The whole records of a file's bytes (a part record at the end is left
// out), and the bytes of records.
std::vector<SubFileRecType> SubFileRecords(const std::string& bytes);
std::string SubFileBytes(const std::vector<SubFileRecType>& records);

// Writes the records as "SUBFILE.UPD" into `folder`.
bool WriteSubFile(const std::filesystem::path& folder, const std::vector<SubFileRecType>& records,
                  std::string* error);

}  // namespace quillo
