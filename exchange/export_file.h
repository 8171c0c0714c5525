#pragma once
// A file the exchange writes whole (a stream, its notes, a text export):
// written to a new file and renamed into place, so a failed or stopped write
// never leaves a half-written file under the name; a failure other than a
// name that cannot be made is offered again.
#include <filesystem>
#include <functional>
#include <string>

#include "core/io/safe_replace.h"
#include "core/io/staged_writes.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Bytes handed on to a file's sink in blocks of about a megabyte, so that a
// file of any size is made with one block in memory.
class BlockWriter {
 public:
  explicit BlockWriter(const ByteSink& sink) : sink_(sink) { block_.reserve(kBlock + 8192); }
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;
  std::string& Text() { return block_; }
  // Hands the block on once it is full.
  void Full() {
    if (block_.size() >= kBlock) Flush();
  }
  void Flush() {
    if (!block_.empty()) sink_(block_);
    block_.clear();
  }

 private:
  static constexpr size_t kBlock = 1 << 20;
  const ByteSink& sink_;
  std::string block_;
};

enum class ExportWrite {
  kWritten,
  kCannotCreate,
  kGivenUp,
  kStopped,  // the writer stopped (the user's Cancel): nothing was put in place
};

// `create_failure` is shown (with the file and the cause) when the file
// cannot be made at all, in an information box when `as_info`;
// `retry_question` is asked after any other failure. A work that records
// itself (`staged`) writes under its own staging names, and is told
// failed while either is up.
ExportWrite WriteExportFile(UiServices& ui, const std::filesystem::path& file,
                            const std::string& bytes, const std::string& create_failure,
                            const std::string& retry_question, bool as_info,
                            StagedWrite* staged = nullptr);
// The same for a file made as it is written: `write` hands its bytes to the
// sink a block at a time and returns false to stop. A retry runs it again
// from the start.
ExportWrite WriteExportFile(UiServices& ui, const std::filesystem::path& file,
                            const std::function<bool(const ByteSink&)>& write,
                            const std::string& create_failure, const std::string& retry_question,
                            bool as_info, StagedWrite* staged = nullptr);

// A stream file and its note file, made in one pass: `write` hands each
// record to the first sink and each note to the second, counts the notes in
// `notes_written`, and returns false to stop. The note file is made (and
// recorded in `staged`) with the first note and put in place, just before
// the stream file, only when a note was written; when the stream file is
// not put in place, neither is a new note file. A failure is
// offered again with the retry question of the file that failed.
struct StreamFilesWritten {
  ExportWrite status = ExportWrite::kWritten;
  bool note_file_failed = false;  // the failure was the note file's
  std::string error;              // names the file and the cause
};
using StreamFilesWriter =
    std::function<bool(const ByteSink& records, const ByteSink& notes, size_t& notes_written)>;
StreamFilesWritten WriteStreamFiles(UiServices& ui, const std::filesystem::path& stream,
                                    const std::filesystem::path& notes,
                                    const StreamFilesWriter& write,
                                    const std::string& stream_retry_question,
                                    const std::string& notes_retry_question,
                                    StagedWrite* staged = nullptr);

}  // namespace quillo
