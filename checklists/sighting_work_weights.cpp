#include "checklists/sighting_work_weights.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/files/sighting_record.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"

namespace quillo {

namespace {

// Nanoseconds a unit, measured through the program's path at 1,000,000
// sightings (bench/longwork, offscreen, release build, the files in the
// page cache): the copy of 150 MB in 0.21 s, the rewrite of every record in
// 2.1 s, the reindex in 1.5 s, the two marks' walks in 0.52 and 0.11 s, and
// a mass place change finding 100,000 records in 0.085 s and moving them in
// 0.65 s.
constexpr int64_t kCopyPerKilobyte = 1400;
constexpr int64_t kRewritePerRecord = 2100;
constexpr int64_t kReindexPerRecord = 1550;
constexpr int64_t kChecklistMarksPerRecord = 520;
constexpr int64_t kSeenMarksPerRecord = 110;
constexpr int64_t kFindPlacePerRecord = 85;
constexpr int64_t kMovePerRecord = 6500;

uint64_t SizeOf(const std::filesystem::path& folder, const char* extension) {
  const auto file = FindFileNoCase(folder, std::string(file_names::kSightings) + extension);
  if (!file) return 0;
  std::error_code code;
  const uintmax_t size = std::filesystem::file_size(*file, code);
  return code ? 0 : size;
}

int64_t Microseconds(int64_t units, int64_t nanoseconds) {
  // Never nothing: a stage of an empty file still has its moment.
  return std::max<int64_t>(units * nanoseconds / 1000, 1);
}

}  // namespace

SightingWorkSize SizeOfSightingWork(const std::filesystem::path& data_dir) {
  SightingWorkSize size;
  const uint64_t data = SizeOf(data_dir, file_names::kDataExtension);
  size.bytes = data + SizeOf(data_dir, file_names::kIndexExtension);
  // The first slot of the data file is its header.
  size.records = std::max<int64_t>(static_cast<int64_t>(data / kSightingRecSize) - 1, 0);
  return size;
}

int64_t CopyWeight(const SightingWorkSize& size) {
  return Microseconds(static_cast<int64_t>(size.bytes / 1024), kCopyPerKilobyte);
}

int64_t RewriteWeight(const SightingWorkSize& size) {
  return Microseconds(size.records, kRewritePerRecord);
}

int64_t ReindexWeight(const SightingWorkSize& size) {
  return Microseconds(size.records, kReindexPerRecord);
}

int64_t ChecklistMarksWeight(const SightingWorkSize& size) {
  return Microseconds(size.records, kChecklistMarksPerRecord);
}

int64_t SeenMarksWeight(const SightingWorkSize& size) {
  return Microseconds(size.records, kSeenMarksPerRecord);
}

int64_t FindPlaceRecordsWeight(const SightingWorkSize& size) {
  return Microseconds(size.records, kFindPlacePerRecord);
}

int64_t MoveRecordsWeight(int64_t moves) {
  return Microseconds(moves, kMovePerRecord);
}

}  // namespace quillo
