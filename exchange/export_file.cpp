/*
 * Puts export files in place through ReplaceFile without a backup, looping so that a failed write
 * can be run again. A file that cannot be created ends the call, and an abandoned write ends it as
 * stopped. Any other failure asks the user whether to retry, which runs the whole writer again
 * from its start. WriteStreamFiles nests the note file's replacement inside the stream file's
 * writer, so one pass of the caller's writer feeds both sinks.
 */
#include "exchange/export_file.h"

namespace quillo {

ExportWrite WriteExportFile(UiServices& ui, const std::filesystem::path& file,
                            const std::string& bytes, const std::string& create_failure,
                            const std::string& retry_question, bool as_info,
                            StagedWrite* staged) {
  // The whole text goes to the sink in one call, and the writer always reports success.
  return WriteExportFile(
      ui, file,
      [&bytes](const ByteSink& sink) {
        sink(bytes);
        return true;
      },
      create_failure, retry_question, as_info, staged);
}

ExportWrite WriteExportFile(UiServices& ui, const std::filesystem::path& file,
                            const std::function<bool(const ByteSink&)>& write,
                            const std::string& create_failure, const std::string& retry_question,
                            bool as_info, StagedWrite* staged) {
  ReplaceOptions options;
  options.keep_backup = false;
  if (staged) options.temporary = staged->StagingFor(file);
  for (;;) {
    const ReplaceResult result = ReplaceFile(file, write, options);
    if (result.saved) return ExportWrite::kWritten;
    // An abandoned replace ends the call with no message and no retry.
    if (result.failed_step == ReplaceStep::kAbandoned) return ExportWrite::kStopped;
    if (result.failed_step == ReplaceStep::kCreate) {
      const std::string text = create_failure + "\n\r" + result.error;
      // FailureTelling lives until the message box closes, so a staged work is told of the failure
      // while the box is up.
      FailureTelling told(staged);
      as_info ? ui.ShowInfo(text) : ui.ShowMess(text);
      return ExportWrite::kCannotCreate;
    }
    FailureTelling told(staged);
    // Answering no gives up; answering yes loops and runs the writer again from its first byte.
    if (!ui.AskRetry(result.error + "\n\r" + retry_question)) return ExportWrite::kGivenUp;
  }
}

StreamFilesWritten WriteStreamFiles(UiServices& ui, const std::filesystem::path& stream,
                                    const std::filesystem::path& notes,
                                    const StreamFilesWriter& write,
                                    const std::string& stream_retry_question,
                                    const std::string& notes_retry_question, StagedWrite* staged) {
  ReplaceOptions options;
  options.keep_backup = false;  // the user chose to write over the files
  ReplaceOptions note_options = options;
  // Made only with the first note: a stream without notes has no note file,
  // and its work never speaks of one.
  note_options.create_when_written = true;
  if (staged) {
    options.temporary = staged->StagingFor(stream);
    note_options.temporary = staged->StagingFor(notes);
    note_options.before_create = [staged, &notes] { staged->Add(notes); };
  }
  StreamFilesWritten outcome;
  for (;;) {
    ReplaceResult notes_result;
    bool whole = false;
    size_t notes_written = 0;
    // The note file is made inside the making of the stream file, so both
    // are written in the same pass and the notes are in place first.
    const ReplaceResult result = ReplaceFile(
        stream,
        [&](const ByteSink& record_sink) {
          // The note file is replaced from within the stream's writer, so it is put in place
          // before the stream file is.
          notes_result = ReplaceFile(
              notes,
              [&](const ByteSink& note_sink) {
                whole = write(record_sink, note_sink, notes_written);
                // With no notes the note replace is abandoned rather than failed, so no note file
                // is made; a false from `write` abandons both files.
                return whole && notes_written > 0;
              },
              note_options);
          outcome.note_file_failed =
              !notes_result.saved && notes_result.failed_step != ReplaceStep::kAbandoned;
          // A failed note file makes the stream abandon too, so the stream file is not put in
          // place beside a failed note file.
          return whole && !outcome.note_file_failed;
        },
        options);
    if (result.saved) {
      outcome.status = ExportWrite::kWritten;
      return outcome;
    }
    // A note file without its stream would hand its notes to whatever
    // stream of that name is there.
    std::error_code ignored;
    if (notes_result.saved) std::filesystem::remove(notes, ignored);
    // Only an abandon that did not come from a note failure counts as the writer stopping.
    if (result.failed_step == ReplaceStep::kAbandoned && !outcome.note_file_failed) {
      outcome.status = ExportWrite::kStopped;
      return outcome;
    }
    // The error and the retry question come from the file that really failed: the note file when
    // its failure made the stream abandon.
    const ReplaceResult& failed = outcome.note_file_failed ? notes_result : result;
    outcome.error = failed.error;
    if (failed.failed_step == ReplaceStep::kCreate) {
      outcome.status = ExportWrite::kCannotCreate;
      return outcome;
    }
    FailureTelling told(staged);
    if (!ui.AskRetry(failed.error + "\n\r" +
                     (outcome.note_file_failed ? notes_retry_question : stream_retry_question))) {
      outcome.status = ExportWrite::kGivenUp;
      return outcome;
    }
  }
}

}  // namespace quillo
