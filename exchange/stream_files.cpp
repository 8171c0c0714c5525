#include "exchange/stream_files.h"

#include <cstring>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/stream_list.h"
#include "core/text/path_text.h"

namespace quillo {
namespace {

// Records and notes are read in parts of about 1 MB.
constexpr size_t kStreamReadPartRecords = 5730;
constexpr size_t kStreamReadPartNotes = 140;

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

// Reads `file` in parts of `per_part` records of `size` bytes, handing each
// record to `take` (false stops the read, `error` as `take` set it) and the
// bytes read so far to `progress` after each part (false stops the read,
// `error` empty). A file that is no whole
// number of records fails, `what` naming its records in the message.
template <typename Take>
bool ReadWholeRecords(const std::filesystem::path& file, size_t size, size_t per_part,
                      const char* what, Take take, const StreamReadProgress& progress,
                      std::string& error) {
  uint64_t bytes = 0;
  size_t tail = 0;  // bytes of a partial record at the end
  bool stopped = false;
  auto take_part = [&](std::string_view part) {
    // Parts are whole records; only the last part may end in a partial one.
    const size_t whole = part.size() / size * size;
    tail = part.size() - whole;
    for (size_t at = 0; at < whole; at += size)
      if (!take(reinterpret_cast<const uint8_t*>(part.data() + at))) return false;
    bytes += part.size();
    if (progress && !progress(bytes)) {
      stopped = true;
      return false;
    }
    return true;
  };
  if (!ReadFileInParts(file, per_part * size, take_part, &error)) {
    if (stopped) error.clear();
    return false;
  }
  if (tail != 0) {
    error = PathText(file) + " ends in a partial " + what + " (" + std::to_string(bytes) +
            " bytes is not a whole number of " + std::to_string(size) + "-byte " + what + "s)";
    return false;
  }
  return true;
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

bool ReadStreamRecords(const std::filesystem::path& file, StreamRecords& records,
                       std::string& error, bool* not_a_stream, const StreamReadProgress& progress) {
  if (not_a_stream) *not_a_stream = false;
  // For the message about a record: how many the file holds.
  std::error_code unknown;
  const uint64_t file_size = std::filesystem::file_size(file, unknown);
  const uint64_t in_file = unknown ? 0 : file_size / kStreamRecSize;
  // One block of the file's size; a file that grows while it is read only
  // makes the block grow.
  StreamRecords read;
  read.reserve(static_cast<size_t>(in_file));
  auto take = [&](const uint8_t* packed) {
    StreamRecType record = UnpackStreamRecord(packed);
    // Any bytes of the right length pass the size test; each record is
    // checked as the import checks it before it may join the stream.
    if (const std::string fault = StreamRecordFault(packed, record); !fault.empty()) {
      if (not_a_stream) *not_a_stream = true;
      error = "record " + std::to_string(read.size() + 1) + " of " + std::to_string(in_file) +
              " is not a sighting record: " + fault;
      return false;
    }
    read.push_back(record);
    return true;
  };
  if (!ReadWholeRecords(file, kStreamRecSize, kStreamReadPartRecords, "record", take, progress,
                        error)) {
    // A read cut short gives back what it had taken.
    read.clear();
    return false;
  }
  records = std::move(read);
  return true;
}

bool ReadStreamNotes(const std::filesystem::path& file, std::vector<std::vector<uint8_t>>& notes,
                     std::string& error, const StreamReadProgress& progress) {
  std::vector<std::vector<uint8_t>> read;
  auto take = [&read](const uint8_t* note) {
    read.emplace_back(note, note + kStreamNoteRecSize);
    return true;
  };
  if (!ReadWholeRecords(file, kStreamNoteRecSize, kStreamReadPartNotes, "note", take, progress,
                        error))
    return false;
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
