#pragma once
// One record of "MASTER.QLO" (110 bytes): a species or a family heading.
// Little-endian, packed; short strings are a length byte and their room.
//
//   offset  size  field
//        0     1  seen_mark          '*' seen anywhere, blank not seen
//        1     2  checklist_bits     bit k: on checklist slot k
//        3     2  seen_in_checklist
//        5     2  species_number     0 on a family heading row
//        7    37  english_name       length byte + 36
//       44     4  state_bits_low     states and provinces 1..32
//       48     4  state_bits_high    33..64
//       52    25  genus              length byte + 24 (family row: order)
//       77    25  epithet            length byte + 24 (family row: family)
//      102     1  aba_species        on the North America list
//      103     1  aba_seen           seen in the ABA area
//      104     2  endemic_bits
//      106     2  reserved           written as 0
//      108     2  work_number        written as 0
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
