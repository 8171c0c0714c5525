#include "exchange/stream_files.h"

#include <cstring>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/stream_list.h"

namespace quillo {
namespace {

std::string NoteFileName(const std::filesystem::path& stream) {
  return stream.stem().string() + file_names::kStreamNoteExtension;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Why the 183 bytes at `in` (unpacked as `unpacked`) are no sighting record
// of a stream: a length byte past its field, or a sighting no data set can
// hold, which the import would refuse. Empty when they can be one.
std::string StreamRecordFault(const uint8_t* in, const StreamRecType& unpacked) {
  if (!PackedStreamRecordLengthsFit(in)) return "its texts run past their fields";
  return StreamRecordDamage(unpacked.sighting);
}

}  // namespace

StreamFileSize ClassifyStreamFileSize(uint64_t size) {
  if (size % kStreamRecSize == 0) return StreamFileSize::kVersion6;
  if (size % kVersion5StreamRecSize == 0) return StreamFileSize::kVersion5;
  return StreamFileSize::kNotAStream;
}

std::filesystem::path StreamNoteFileFor(const std::filesystem::path& stream) {
  return FileInFolder(FolderOf(stream), NoteFileName(stream));
}

std::filesystem::path FindStreamNoteFile(const std::filesystem::path& stream) {
  auto found = FindFileNoCase(FolderOf(stream), NoteFileName(stream));
  return found ? *found : std::filesystem::path();
}

bool ReadStreamRecords(const std::filesystem::path& file, std::vector<StreamRecType>& records,
                       std::string& error, bool* not_a_stream) {
  if (not_a_stream) *not_a_stream = false;
  std::string bytes;
  if (!ReadWholeFile(file, bytes, &error)) return false;
  if (bytes.size() % kStreamRecSize != 0) {
    error = file.string() + " ends in a partial record (" + std::to_string(bytes.size()) +
            " bytes is not a whole number of " + std::to_string(kStreamRecSize) + "-byte records)";
    return false;
  }
  std::vector<StreamRecType> read;
  read.reserve(bytes.size() / kStreamRecSize);
  for (size_t at = 0; at < bytes.size(); at += kStreamRecSize) {
    const auto* packed = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    StreamRecType record = UnpackStreamRecord(packed);
    // Any bytes of the right length pass the size test; each record is
    // checked as the import checks it before it may join the stream.
    if (const std::string fault = StreamRecordFault(packed, record); !fault.empty()) {
      if (not_a_stream) *not_a_stream = true;
      error = "record " + std::to_string(at / kStreamRecSize + 1) + " of " +
              std::to_string(bytes.size() / kStreamRecSize) + " is not a sighting record: " + fault;
      return false;
    }
    read.push_back(std::move(record));
  }
  records = std::move(read);
  return true;
}

bool ReadStreamNotes(const std::filesystem::path& file, std::vector<std::vector<uint8_t>>& notes,
                     std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes, &error)) return false;
  if (bytes.size() % kStreamNoteRecSize != 0) {
    error = file.string() + " ends in a partial note (" + std::to_string(bytes.size()) +
            " bytes is not a whole number of " + std::to_string(kStreamNoteRecSize) +
            "-byte notes)";
    return false;
  }
  std::vector<std::vector<uint8_t>> read;
  read.reserve(bytes.size() / kStreamNoteRecSize);
  for (size_t at = 0; at < bytes.size(); at += kStreamNoteRecSize) {
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    read.emplace_back(begin, begin + kStreamNoteRecSize);
  }
  notes = std::move(read);
  return true;
}

void AppendStreamNoteBytes(std::string& bytes, std::span<const uint8_t> note) {
  const size_t at = bytes.size();
  bytes.resize(at + kStreamNoteRecSize, '\0');
  std::memcpy(bytes.data() + at, note.data(), std::min(note.size(), kStreamNoteRecSize));
  // The link word of a note at rest is 0.
  std::memset(bytes.data() + at, 0, 4);
}

std::string PackStreamNotes(std::span<const std::vector<uint8_t>> notes) {
  std::string bytes;
  bytes.reserve(notes.size() * kStreamNoteRecSize);
  for (const auto& note : notes) AppendStreamNoteBytes(bytes, note);
  return bytes;
}

}  // namespace quillo
