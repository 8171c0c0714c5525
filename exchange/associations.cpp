/*
 * Converts association records to and from their fixed 152-byte form and reads and writes the
 * whole association file. Loading checks that the size is a whole number of records, unpacks each
 * one, drops entries with place number 0 and sorts by capitalised name. Saving drops the same
 * entries, sorts the same way and packs the table into one buffer for ReplaceFileSafely. The other
 * functions classify a place number, find an entry and check typed coordinates.
 */
#include "exchange/associations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"

namespace quillo {
namespace {

double GetF64(const uint8_t* p) {
  uint64_t bits = 0;
  // Reads little-endian: i runs from 7 down, so p[7] ends up in the top byte. memcpy then reuses
  // the bits as a double, whatever the host's byte order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutF64(uint8_t* p, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void SortByPlaceName(std::vector<AssocRecType>& table) {
  // The sort is stable, so names that differ only in case keep their earlier order.
  // FindAssociation still compares names exactly.
  std::stable_sort(table.begin(), table.end(), [](const AssocRecType& a, const AssocRecType& b) {
    return UpperCp1252(a.place_name) < UpperCp1252(b.place_name);
  });
}

}  // namespace

void PackAssociation(const AssocRecType& record, uint8_t* out) {
  // Zeroing first sets every unused character byte of the length-prefixed strings to 0.
  std::memset(out, 0, kAssocRecSize);
  PutShortString(out + 0, 30, record.place_name);
  PutI16(out + 31, record.place_number);
  out[33] = record.kind;
  PutShortString(out + 34, 7, record.location_id);
  PutShortString(out + 42, 60, record.hot_spot_name);
  PutShortString(out + 103, 12, record.latitude_text);
  PutF64(out + 116, record.latitude);
  PutShortString(out + 124, 12, record.longitude_text);
  PutF64(out + 137, record.longitude);
  PutShortString(out + 145, 3, record.state);
  PutShortString(out + 149, 2, record.nation);
}

AssocRecType UnpackAssociation(const uint8_t* in) {
  AssocRecType record;
  record.place_name = GetShortString(in + 0, 30);
  record.place_number = GetI16(in + 31);
  record.kind = in[33];
  record.location_id = GetShortString(in + 34, 7);
  record.hot_spot_name = GetShortString(in + 42, 60);
  record.latitude_text = GetShortString(in + 103, 12);
  record.latitude = GetF64(in + 116);
  record.longitude_text = GetShortString(in + 124, 12);
  record.longitude = GetF64(in + 137);
  record.state = GetShortString(in + 145, 3);
  record.nation = GetShortString(in + 149, 2);
  return record;
}

int AssociationKind(int place_number) {
  // For example, 450 gives 0 and 451 gives 1; 0, negative numbers and anything from 901 up give 2.
  if (place_number >= 1 && place_number <= 450) return 0;
  if (place_number >= 451 && place_number <= 900) return 1;
  return 2;
}

bool LoadAssociations(const std::filesystem::path& data_dir, std::vector<AssocRecType>& table,
                      std::string* error) {
  table.clear();
  const auto file = data_dir / kAssociationsFile;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::string bytes;
  if (!ReadWholeFile(file, bytes, error)) return false;
  // For example, 304 bytes are two records, and 305 bytes are refused rather than read as a
  // partial record.
  if (bytes.size() % kAssocRecSize != 0) {
    if (error) {
      *error = PathText(file) + " is damaged: its size " + std::to_string(bytes.size()) +
               " is not a whole number of " + std::to_string(kAssocRecSize) + "-byte records.";
    }
    return false;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); at += kAssocRecSize) {
    AssocRecType record = UnpackAssociation(data + at);
    // Place number 0 marks a deleted entry; it is dropped here, and SaveAssociations never writes
    // it back.
    if (record.place_number != 0) table.push_back(std::move(record));
  }
  SortByPlaceName(table);
  return true;
}

bool SaveAssociations(const std::filesystem::path& data_dir, std::vector<AssocRecType> table,
                      std::string* error, const ReplaceFileCalls* calls) {
  // The table is a copy, so this leaves the caller's vector unchanged. An empty table gives an
  // empty buffer.
  std::erase_if(table, [](const AssocRecType& r) { return r.place_number == 0; });
  SortByPlaceName(table);
  std::string bytes(table.size() * kAssocRecSize, '\0');
  for (size_t i = 0; i < table.size(); ++i) {
    PackAssociation(table[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kAssocRecSize);
  }
  ReplaceOptions options;
  options.calls = calls;
  return ReplaceFileSafely(data_dir / kAssociationsFile, bytes, error, options);
}

const AssocRecType* FindAssociation(const std::vector<AssocRecType>& table, int place_number,
                                    const std::string& place_name) {
  // The returned pointer points into table and stays valid only while table is not changed.
  if (place_name.empty() || place_number == 0) return nullptr;
  for (const auto& entry : table) {
    if (entry.place_number == place_number && entry.place_name == place_name) return &entry;
  }
  return nullptr;
}

bool ParseManualCoordinate(const std::string& text, double limit, double& value) {
  // Plain decimals only: an optional sign, digits, at most one ".".
  size_t digits = 0, dots = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A sign counts only as the first character. A lone "-" or "." has no digit and fails below;
    // exponents and commas fall to the else branch.
    if ((c == '-' || c == '+') && i == 0) continue;
    if (c == '.') {
      ++dots;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || dots > 1) return false;
  value = std::strtod(text.c_str(), nullptr);
  // For example, "-73.25" with limit 180 passes, while "-0.0" parses to 0 and fails, as does
  // "90.5" against 90.
  return std::isfinite(value) && value != 0 && std::fabs(value) <= limit;
}

}  // namespace quillo
