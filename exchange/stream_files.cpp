#include "exchange/stream_files.h"

#include <cstring>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"

namespace quillo {
namespace {

std::string NoteFileName(const std::filesystem::path& stream) {
  return stream.stem().string() + file_names::kStreamNoteExtension;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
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
                       std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(file, bytes, &error)) return false;
  if (bytes.size() % kStreamRecSize != 0) {
    error = file.string() + " ends in a partial record (" + std::to_string(bytes.size()) +
            " bytes is not a whole number of " + std::to_string(kStreamRecSize) + "-byte records)";
    return false;
  }
  std::vector<StreamRecType> read;
  read.reserve(bytes.size() / kStreamRecSize);
  for (size_t at = 0; at < bytes.size(); at += kStreamRecSize)
    read.push_back(UnpackStreamRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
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
