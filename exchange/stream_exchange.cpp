/*
 * Moves the in-memory record stream to and from disk, and lists it as text. Saving writes the
 * stream file and its field-note file under one staged write, with one meter that can be stopped;
 * the note file is written only when records carry notes. Reading first saves the master file if
 * it changed and asks whether to append or replace. It then refuses files whose size is not whole
 * stream records, and reads both files under one meter. The stream is changed only after both
 * files were read whole. The listing is written to the data folder first, then opened in an editor
 * or a window depending on the record count.
 */
#include "exchange/stream_exchange.h"

#include <system_error>

#include "core/files/master_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/staged_writes.h"
#include "core/rules/dates.h"
#include "core/rules/stream_list.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "exchange/export_file.h"
#include "exchange/stream_files.h"

namespace quillo {
namespace {

// Starts with "\n\r" so it can be added to the end of any message as a line of its own.
const char kNothingAdded[] = "\n\rNothing was added to the stream.";

// `extension()` includes the dot, so ".STR" in any letter case has size 4. "birds.Str" passes;
// "birds.stream" does not.
bool HasStrExtension(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension.size() == 4 && (extension[1] == 'S' || extension[1] == 's') &&
         (extension[2] == 'T' || extension[2] == 't') &&
         (extension[3] == 'R' || extension[3] == 'r');
}

}  // namespace

void WriteStreamToFile(AppState& state, UiServices& ui, const StreamPathPicker& pick_save) {
  RecordStream& stream = state.Stream;
  if (stream.records.empty()) {
    ui.ShowMess("There is no Stream to save.");
    return;
  }
  // No picker, or a cancelled pick, gives an empty path, and the save ends without a message.
  std::filesystem::path path = pick_save ? pick_save() : std::filesystem::path();
  if (path.empty()) return;
  // A path naming a folder has an empty file name. It skips the question and is cancelled below.
  if (!HasStrExtension(path) && !path.filename().empty()) {
    if (!ui.Confirm(StrExtensionQuestion(path.string()))) {
      ui.ShowMess("Exiting Save operation");
      return;
    }
    path = AddStrExtension(path.string());
  }
  if (path.filename().empty()) {
    ui.ShowMess("Stream write cancelled");
    return;
  }

  const std::filesystem::path note_path = StreamNoteFileFor(path);
  // Built once, so each record's note is found by its number without searching the notes again.
  const auto notes_by_number = IndexStreamNotes(state);
  size_t notes_written = 0;
  StreamFilesWritten written;
  std::string removed;  // what cut works left under the files' names
  {
    // The staging record, meter and stop handling live only in this block. Their scope ends before
    // any message below is shown.
    StagedWrite record(state.ProgDir, StagedWork::kStreamSave, StagingProgram::kQuillo, path,
                       {path});
    // One meter over the records as they go out, each with its note; the
    // files are put in place only once they are whole.
    StoppableWork work(ui, wait_stages::kWriteRecordStream);
    WaitMeterPass meter(ui, static_cast<int64_t>(stream.records.size()),
                        wait_stages::kWriteRecordStream, "record", "records");
    written = WriteStreamFiles(
        ui, path, note_path,
        [&](const ByteSink& record_sink, const ByteSink& note_sink, size_t& notes_count) {
          BlockWriter records(record_sink);
          BlockWriter notes(note_sink);
          int64_t done = 0;
          for (size_t k = 0; k < stream.records.size(); ++k) {
            // The stop is checked only when the meter step returns true. Returning false from the
            // callback gives up the write.
            if (meter.Step(done++) && work.Stopped()) return false;
            // The stream holds its records as the file does.
            records.Text().append(reinterpret_cast<const char*>(stream.records.Packed(k)),
                                  kStreamRecSize);
            records.Full();
            // Each record with a note takes its note along, in stream order.
            const int32_t note_number = stream.records.NoteNumber(k);
            // Note number 0 means the record has no note. A number not in the index is skipped
            // too, so `notes_count` can be lower than the count of numbered records.
            if (note_number == 0) continue;
            auto found = notes_by_number.find(note_number);
            if (found == notes_by_number.end()) continue;
            AppendStreamNoteBytes(notes.Text(), found->second->note);
            notes.Full();
            ++notes_count;
          }
          // Copied out, because `notes_count` belongs to WriteStreamFiles and the message below
          // needs the count.
          notes_written = notes_count;
          // A last step at done == record count fills the meter, and the stop is checked once more
          // before the files are put in place.
          return !(meter.Step(done) && work.Stopped());
        },
        "Error writing Stream file. Re-try? (Y/N) ", "Error writing Stream file. Re-try? (Y/N) ",
        &record);
    // Taken inside the block, while `record` still exists.
    removed = RemovedStagingText(record.Removed());
  }
  if (!removed.empty()) ui.ShowInfo(removed);
  switch (written.status) {
    case ExportWrite::kStopped:
      ui.ShowMess("Stream write stopped - " + PathText(path) + " was not written.");
      return;
    case ExportWrite::kCannotCreate:
      // The flag picks which of the two files the message blames; the system's error text follows
      // on the next line.
      ui.ShowMess((written.note_file_failed ? "Invalid note file name or bad media"
                                            : "Invalid file name or bad media") +
                  std::string("\n\r") + written.error);
      return;
    case ExportWrite::kGivenUp:
      return;
    case ExportWrite::kWritten:
      break;
  }
  // Reached only after both files were written. With no notes written, no note file is made, so
  // any older one found under this stream's name is removed.
  if (notes_written == 0) {
    // A note file left by an earlier stream of this name belongs to none of
    // these records.
    std::error_code ignored;
    if (std::filesystem::path stale = FindStreamNoteFile(path); !stale.empty())
      std::filesystem::remove(stale, ignored);
  }
  std::string saved =
      "Stream saved - " + PathText(path) + "\n\r" +
      CountedText(static_cast<int64_t>(stream.records.size()), "record", "records") + " written";
  if (notes_written > 0) {
    saved += ", with " +
             CountedText(static_cast<int64_t>(notes_written), "field note", "field notes") +
             " in " + PathText(note_path);
  }
  ui.ShowMess(saved + ".");
}

bool ReadStreamFromFile(AppState& state, UiServices& ui, const StreamPathPicker& pick_open) {
  // The master file is saved before any question, so a cancel below still leaves it saved.
  SaveMasterIfChanged(state, ui);
  bool replace = false;
  // With an empty stream no question is asked, and the read appends to nothing.
  if (!state.Stream.records.empty()) {
    const int choice = ui.ShowChoice("Append or Replace?", "Append to Existing Record Stream?",
                                     "Replace Existing Record Stream", "", "", "");
    // 0 cancels and 2 replaces; any other answer appends.
    if (choice == 0) {
      ui.ShowMess("Stream Read Canceled.");
      return false;
    }
    replace = choice == 2;
  }
  const std::filesystem::path path = pick_open ? pick_open() : std::filesystem::path();
  if (path.empty()) {
    ui.ShowMess("Aborted Stream file open");
    return false;
  }
  std::error_code size_error;
  const uintmax_t size = std::filesystem::file_size(path, size_error);
  // For example, a missing or unreadable file is refused before any size test.
  if (size_error) {
    ui.ShowMess("Cannot read " + PathText(path) + ": " + size_error.message() + kNothingAdded);
    return false;
  }
  // A file that fails the size test is told in one message: what it is not,
  // what was found, and what to do instead.
  const std::string not_version6 = "This is not a Version 6 Stream File.\n\r" + PathText(path);
  const std::string refused = not_version6 + "\n\r(" + WithThousands(static_cast<long>(size)) +
                              " bytes: not whole 183-byte stream records)";
  const std::string next_step = "\n\rTerminating Stream File Read operation." +
                                std::string(kNothingAdded) +
                                "\n\rChoose a stream file written by \"Write Stream to File\".";
  // The size alone decides whether a file is read at all. No byte is read for a refused size.
  switch (ClassifyStreamFileSize(size)) {
    case StreamFileSize::kVersion6:
      break;
    case StreamFileSize::kVersion5:
      ui.ShowMess(refused +
                  "\n\rThis looks like it could be a Version 5 Stream File."
                  "\n\rVersion 6 can't import Version 5 Stream Files." +
                  next_step);
      return false;
    case StreamFileSize::kNotAStream:
      ui.ShowMess(refused + next_step);
      return false;
  }

  const std::filesystem::path note_path = FindStreamNoteFile(path);
  std::error_code no_size;
  // With no note file, or a size error, the note size counts as 0, and the meter covers the record
  // bytes only.
  uintmax_t note_size = note_path.empty() ? 0 : std::filesystem::file_size(note_path, no_size);
  if (no_size) note_size = 0;
  StreamRecords records;
  std::vector<std::vector<uint8_t>> notes;
  std::string error;
  bool not_a_stream = false;
  // `notes_read` starts true, so a stream without a note file counts as fully read.
  bool records_read = false, notes_read = true, stopped = false;
  {
    // One meter over the bytes of both files. Nothing joins the stream
    // until both are read whole, so a stop leaves it as it was.
    StoppableWork work(ui, wait_stages::kReadStreamFile);
    // One total for both files. For example, 1,830 record bytes (10 records of 183) plus 500 note
    // bytes make 2,330; 200 note bytes read then step the meter to 2,030.
    WaitMeterPass meter(ui, static_cast<int64_t>(size + note_size), wait_stages::kReadStreamFile,
                        "byte", "bytes");
    records_read =
        ReadStreamRecords(path, records, error, &not_a_stream, [&meter, &work](uint64_t done) {
          return !(meter.Step(static_cast<int64_t>(done)) && work.Stopped());
        });
    if (records_read && !note_path.empty())
      notes_read = ReadStreamNotes(note_path, notes, error, [&meter, &work, size](uint64_t done) {
        return !(meter.Step(static_cast<int64_t>(size + done)) && work.Stopped());
      });
    stopped = work.WasStopped();
  }
  if (stopped || !records_read || !notes_read) {
    // Nothing joins the stream: what the read took goes back at once.
    std::vector<std::vector<uint8_t>>().swap(notes);
    records.clear();
  }
  if (stopped) {
    ui.ShowMess("Stream Read stopped - " + PathText(path) + " was not read." + kNothingAdded);
    return false;
  }
  if (!records_read) {
    // The record reader can refuse content as well as size. That case gets the same not-Version-6
    // message with the reader's reason in brackets.
    if (not_a_stream)
      ui.ShowMess(not_version6 + "\n\r(" + error + ")" + next_step);
    else
      ui.ShowMess("Error reading Stream file\n\r" + error + kNothingAdded);
    return false;
  }
  if (!notes_read) {
    ui.ShowMess("Error reading Field Note file\n\r" + error + kNothingAdded);
    return false;
  }
  // What was read, said before the records move into the stream.
  auto counted = [](size_t count, const char* one, const char* many) {
    return CountedText(static_cast<int64_t>(count), one, many);
  };
  // The counts are taken here because `records` and `notes` are moved out of below.
  std::string read = counted(records.size(), "record", "records") + " read from " + PathText(path);
  if (!notes.empty()) read += ", with " + counted(notes.size(), "field note", "field notes");
  read += ".";
  // Everything is in hand: only now does the old stream go.
  ui.WaitOn(wait_stages::kAddToStream);
  // The old stream is cleared only now, after the read cannot fail.
  if (replace) ClearStream(state);
  // Checked after any clear, so a replace, or a read into an empty stream, skips the line with the
  // new total.
  const bool appended = !state.Stream.records.empty();
  // The source text is cleared and this file is added to the list of source files, whether
  // appending or replacing.
  state.Stream.StreamSource.clear();
  state.Stream.SourceFiles.push_back(path.string());
  AppendStreamBatch(state, std::move(records), std::move(notes));
  if (appended)
    read += "\n\rThe stream now holds " +
            counted(state.Stream.records.size(), "record", "records") + ".";
  ui.WaitOff();
  ui.ShowMess(
      "This file passes the Version 6 Stream File test.\n\r"
      "Stream File loaded into Sighting Stream.\n\r" +
      read +
      "\n\rThat means it's just loaded into memory.\n\rIt has not been added to your sighting "
      "file.\n\rTo add these records to your sighting file\n\ryou must use \"Import Records "
      "From Stream\".");
  return true;
}

std::string FormatStreamLine(const StreamRecType& record) {
  // A short field is padded with spaces to its width. A field at or over its width gets one space,
  // so a 40-character species name takes 41 columns and pushes the rest of the line to the right.
  auto padded = [](std::string text, size_t width) {
    if (text.size() < width)
      text.resize(width, ' ');
    else
      text += ' ';  // a long place name still stands apart from the date
    return text;
  };
  std::string line = padded(record.species_name, 37) + padded(record.place_name, 20) +
                     FormatLongDate(record.sighting.date);
  // Cut to 80 characters, so a long name can push part or all of the date off the line.
  if (line.size() > 80) line.resize(80);
  return OneLineText(line);
}

bool WriteStreamListing(const AppState& state, std::filesystem::path& written, std::string& error) {
  // Set before writing, so the caller has the file's name even when the write fails.
  written = state.DataDir / file_names::kStreamListing;
  // A text file for the user's editor: CRLF line ends as the program's other
  // text listings have.
  std::string text = "This is a text representation of the current stream in memory.\r\n";
  text += "Editing this text will NOT change the stream data. " +
          WithThousands(static_cast<long>(state.Stream.records.size())) + " records.\r\n\r\n";
  for (const StreamRecType& record : state.Stream.records) {
    text += FormatStreamLine(record) + "\r\n";
    text += "---- " + OneLineText(record.sighting.comment) + "\r\n";
  }
  ReplaceOptions options;
  // The listing is rebuilt from the stream each time, so no backup of the old one is kept.
  options.keep_backup = false;
  const ReplaceResult result = ReplaceFile(written, text, options);
  // `error` is touched only on failure.
  if (!result.saved) error = result.error;
  return result.saved;
}

void ShowStreamListing(const AppState& state, UiServices& ui, const StreamListingViews& views) {
  if (state.Stream.records.empty()) {
    ui.ShowMess("No Stream in memory");
    return;
  }
  std::filesystem::path file;
  std::string error;
  if (!WriteStreamListing(state, file, error)) {
    ui.ShowMess("Cannot write the stream listing\n\r" + error);
    return;
  }
  const size_t count = state.Stream.records.size();
  // At or above kStreamListingEditorRecords records, the file goes to an editor instead of the
  // window. The file is written in both cases.
  if (count >= kStreamListingEditorRecords) {
    // A missing editor callback, or one that returns false, gives the same notice.
    if (!views.open_in_editor || !views.open_in_editor(file))
      ui.ShowInfo("No text editor could open " + PathText(file));
    return;
  }
  // Below the limit, nothing is shown when no window callback is set.
  if (views.show_window) views.show_window(file, count);
}

}  // namespace quillo
