#pragma once
// The records of a record stream in memory, held as their packed 183-byte
// form (stream_record.h) one after another in one block: a stream takes
// about what its file does, and gives it all back when it is cleared. A
// record is unpacked when it is asked for and packed again when it is set.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/files/stream_record.h"

namespace quillo {

class StreamRecords {
 public:
  // Walks the records in order, each handed out as an unpacked copy.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = StreamRecType;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = StreamRecType;

    const_iterator() = default;
    const_iterator(const StreamRecords* records, size_t at) : records_(records), at_(at) {}
    StreamRecType operator*() const { return (*records_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }
    size_t index() const { return at_; }

   private:
    const StreamRecords* records_ = nullptr;
    size_t at_ = 0;
  };

  size_t size() const { return bytes_.size() / kStreamRecSize; }
  bool empty() const { return bytes_.empty(); }
  // The records the block has room for, and its bytes: what the stream holds.
  size_t capacity() const { return bytes_.capacity() / kStreamRecSize; }
  size_t HeldBytes() const { return bytes_.capacity(); }

  StreamRecType operator[](size_t index) const { return UnpackStreamRecord(Packed(index)); }
  StreamRecType front() const { return (*this)[0]; }
  StreamRecType back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The record as a stream file holds it.
  const uint8_t* Packed(size_t index) const { return bytes_.data() + index * kStreamRecSize; }
  // The note number alone, without unpacking the names and the comment.
  int32_t NoteNumber(size_t index) const;
  void SetNoteNumber(size_t index, int32_t number);

  // Records are stored packed: the link word becomes 0 and texts longer
  // than their fields are cut, as a stream file would keep them.
  void Set(size_t index, const StreamRecType& record);
  void push_back(const StreamRecType& record);
  void erase(size_t index);
  // Room for `count` records in all, so a read of a file of known size
  // takes one block of the size it needs.
  void reserve(size_t count) { bytes_.reserve(count * kStreamRecSize); }
  // Takes `other`'s records over, leaving it empty and its block freed: an
  // empty stream takes the block itself, a stream with records one block
  // of both.
  void Append(StreamRecords&& other);
  // Empties the stream and gives its block back to the system.
  void clear();

 private:
  std::vector<uint8_t> bytes_;
};

// Hands memory the program has freed back to the system, so that a large
// stream or read dropped does not stay counted against the program.
void ReturnFreedMemory();

}  // namespace quillo
