#pragma once
// Stream files: the records of a record stream, and the field notes that
// travel with them in a companion file.
//
// Stream file (".STR"): StreamRecType records (core/files/stream_record.h),
// 183 bytes each, one after another; no header, no count. A size that is a
// multiple of 136 but not of 183 is an older version's stream.
//
// Note file (".FNR", same folder and base name): one note record for every
// stream record whose note number is not 0 and whose note is at hand, in
// stream order, each written whole:
//
//   offset  size        field
//        0     4        link word, 0
//        4     4        note number, as the stream record carries it
//        8     60 x 125 lines 1..60, each a length byte + up to 124 characters
//
// The note file exists only when a record has a note.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/files/stream_record.h"
#include "core/files/stream_records.h"

namespace quillo {

constexpr size_t kStreamNoteRecSize = 7508;
constexpr size_t kVersion5StreamRecSize = 136;

enum class StreamFileSize { kVersion6, kVersion5, kNotAStream };
StreamFileSize ClassifyStreamFileSize(uint64_t size);

// The note file a writer makes for `stream`: its folder and base name with
// the extension ".FNR" ("TRIP.STR" -> "TRIP.FNR"), an existing file of that
// name in another case taking its place, so reading finds what was written.
std::filesystem::path StreamNoteFileFor(const std::filesystem::path& stream);
// The note file a reader takes for `stream`: same folder and base name with
// the extension ".FNR", found without regard to case; empty when none.
std::filesystem::path FindStreamNoteFile(const std::filesystem::path& stream);

// Whole files, all or nothing: false with `error` naming the file and what
// is wrong, and nothing in the out argument. Anything but a regular file (a
// folder, a named pipe, a device) is refused, never waited on. A file with
// a record that is no sighting record is no stream file: `not_a_stream`
// (when given) is set and `error` names the first such record and why. A
// record is none when a length byte runs past its field or the sighting
// cannot be (a date outside the calendar or 1930-2029, a country part or
// regions that do not exist), which the import would refuse.
// The files are read a part at a time; `progress` (when given) hears the
// bytes read so far after each part, and answers false to stop the read,
// which then fails with `error` empty.
using StreamReadProgress = std::function<bool(uint64_t bytes_read)>;
bool ReadStreamRecords(const std::filesystem::path& file, StreamRecords& records,
                       std::string& error, bool* not_a_stream = nullptr,
                       const StreamReadProgress& progress = {});
bool ReadStreamNotes(const std::filesystem::path& file, std::vector<std::vector<uint8_t>>& notes,
                     std::string& error, const StreamReadProgress& progress = {});

// The bytes of a stream file and of a note file.
template <typename Records>
std::string PackStreamRecords(const Records& records) {
  std::string bytes(records.size() * kStreamRecSize, '\0');
  size_t at = 0;
  for (const StreamRecType& record : records) {
    PackStreamRecord(record, reinterpret_cast<uint8_t*>(bytes.data() + at));
    at += kStreamRecSize;
  }
  return bytes;
}
// Each note padded or cut to 7,508 bytes.
std::string PackStreamNotes(std::span<const std::vector<uint8_t>> notes);
void AppendStreamNoteBytes(std::string& bytes, std::span<const uint8_t> note);

}  // namespace quillo
