#pragma once
// One record of "MASTER.QLO" (110 bytes): a species or a family heading.
#include <array>
#include <cstdint>
#include <string>

namespace quillo {

constexpr size_t kMasterRecSize = 110;
constexpr size_t kEnglishNameMax = 36;
constexpr size_t kLatinNameMax = 24;

struct MasterRecType {
  uint8_t seen_mark = ' ';      // '*' seen anywhere, blank not seen
  uint16_t checklist_bits = 0;  // bit k: on checklist slot k; bit 0 the work bit
  uint16_t seen_in_checklist = 0;
  int16_t species_number = 0;    // 0: a family heading row
  std::string english_name;      // at most 36
  uint32_t state_bits_low = 0;   // states and provinces 1..32
  uint32_t state_bits_high = 0;  // 33..64
  std::string genus;             // family row: the Latin order name
  std::string epithet;           // family row: the Latin family name
  uint8_t aba_species = 0;       // Boolean: on the North America list
  uint8_t aba_seen = 0;          // Boolean: seen in the ABA area
  uint16_t endemic_bits = 0;
  int16_t reserved = 0;     // always written as 0
  int16_t work_number = 0;  // used in memory by renumbering; written as 0
  std::array<uint8_t, kMasterRecSize> image{};

  bool IsFamily() const { return species_number == 0; }
};

MasterRecType UnpackMasterRec(const uint8_t* bytes);
// Offsets 106 and 108 are always written as 0, whatever memory holds.
void PackMasterRec(const MasterRecType& record, uint8_t* bytes);

}  // namespace quillo
