#include "core/files/stream_records.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <utility>

#include "core/text/bytes.h"

namespace quillo {
namespace {
// The sighting opens the stream record; its note number is at offset 6.
constexpr size_t kNoteNumberAt = 6;
}  // namespace

int32_t StreamRecords::NoteNumber(size_t index) const {
  return GetI32(Packed(index) + kNoteNumberAt);
}

void StreamRecords::SetNoteNumber(size_t index, int32_t number) {
  PutI32(bytes_.data() + index * kStreamRecSize + kNoteNumberAt, number);
}

void StreamRecords::Set(size_t index, const StreamRecType& record) {
  PackStreamRecord(record, bytes_.data() + index * kStreamRecSize);
}

void StreamRecords::push_back(const StreamRecType& record) {
  const size_t at = bytes_.size();
  bytes_.resize(at + kStreamRecSize);
  PackStreamRecord(record, bytes_.data() + at);
}

void StreamRecords::erase(size_t index) {
  const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(index * kStreamRecSize);
  bytes_.erase(first, first + static_cast<std::ptrdiff_t>(kStreamRecSize));
  if (bytes_.empty()) clear();
}

void StreamRecords::Append(StreamRecords&& other) {
  if (&other == this) return;
  if (empty()) {
    bytes_.swap(other.bytes_);
  } else {
    // One block of both, of the size they need, before the old ones go.
    std::vector<uint8_t> joined;
    joined.reserve(bytes_.size() + other.bytes_.size());
    joined.insert(joined.end(), bytes_.begin(), bytes_.end());
    joined.insert(joined.end(), other.bytes_.begin(), other.bytes_.end());
    bytes_.swap(joined);
  }
  other.clear();
}

void StreamRecords::clear() {
  std::vector<uint8_t>().swap(bytes_);
  ReturnFreedMemory();
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  // A large block is mapped on its own and goes back when freed; what was
  // freed inside the heap (smaller streams, the notes) goes back here.
  malloc_trim(0);
#endif
}

}  // namespace quillo
