/*
 * Records and resolves an import of many sightings as one unit that can be undone.
 * ImportRecordText and ParseImportRecord turn an ImportRecord into marker text and back.
 * ImportRun::Begin takes the sighting point, and optionally the note point, and writes that text
 * before any record goes in; End deletes it. ResolveImportMarker, run when a data set opens, reads
 * a leftover marker and asks the sighting file what happened since its point. It then undoes the
 * import, leaves it finished, or keeps its additions, deletes the marker and words a notice.
 */
#include "core/files/import_run.h"

#include <climits>
#include <sstream>
#include <system_error>

#include "core/files/rebuild_request.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// The first line must match this exactly, or ParseImportRecord rejects the text.
constexpr char kHeading[] = "QUILLO IMPORT";

struct KindName {
  ImportKind kind;
  const char* name;
};
// One table serves both writing and reading, so the KIND names the text writes are the ones the
// parser accepts.
constexpr KindName kKinds[] = {{ImportKind::kStream, "STREAM"},
                               {ImportKind::kHandheld, "HANDHELD"}};

// Gives the path of the stem plus the data extension, as FileInFolder returns it for the set's
// folder.
std::string DataFileOf(const fs::path& data_dir, const char* stem) {
  return FileInFolder(data_dir, std::string(stem) + file_names::kDataExtension).string();
}

// The marker and the rebuild request are passing files, so no backup copy is kept beside them.
ReplaceOptions NoBackup() {
  ReplaceOptions options;
  options.keep_backup = false;
  return options;
}

// Deletes the temporary left by a cut-off write first, ignoring its error, then the record itself.
// fs::remove reports no error for a file that is not there, so a missing record counts as removed.
// The folder is synced so the deletion lasts.
bool RemoveRecord(const fs::path& data_dir, std::string* error) {
  std::error_code code;
  fs::remove(TemporaryFor(data_dir / file_names::kImportMarker), code);
  code.clear();
  fs::remove(data_dir / file_names::kImportMarker, code);
  if (code) {
    if (error)
      *error =
          "Cannot delete " + PathText(data_dir / file_names::kImportMarker) + ": " + code.message();
    return false;
  }
  SyncFolder(data_dir);
  return true;
}

// How the user runs the import again.
std::string AgainText(const ImportRecord& record) {
  // A handheld import is checked first, whatever its sources. A stream with sources can be read
  // from its file again; one without sources was only in memory.
  if (record.kind == ImportKind::kHandheld) {
    return "To import them, use Import Palm Data to Quillo in Utilities > Palm Operations again.";
  }
  if (!record.sources.empty()) {
    return "To import them, read the stream file again (File > Sighting Record Streaming > Read "
           "Stream from File), then use Import Records from Stream.";
  }
  return "The stream was in memory only and is gone: to import the records, stream them again.";
}

}  // namespace

std::string ImportRecordText(const ImportRecord& record) {
  // Lines come in a fixed order: heading, KIND, each SOURCE, RECORDED when not empty, RECORDS,
  // SIGHTINGS, then NOTES when present. SOURCE and RECORDED go through EscapedValue and are read
  // back with UnescapedValue.
  std::string text = std::string(kHeading) + "\n";
  for (const KindName& entry : kKinds)
    if (entry.kind == record.kind) text += std::string("KIND=") + entry.name + "\n";
  for (const std::string& source : record.sources) text += "SOURCE=" + EscapedValue(source) + "\n";
  if (!record.recorded_in.empty()) text += "RECORDED=" + EscapedValue(record.recorded_in) + "\n";
  text += "RECORDS=" + std::to_string(record.records) + "\n";
  text += "SIGHTINGS=" + engine::AdditionPointText(record.sightings) + "\n";
  if (record.notes) text += "NOTES=" + engine::AdditionPointText(*record.notes) + "\n";
  return text;
}

// Fills a separate record and moves it into `record` only when the whole text parses, so a failure
// leaves `record` untouched. Each line is split at its first '=', so a value may hold more '='. A
// line with no '=' (an empty line included), an unknown name or a bad value fails the parse. KIND,
// RECORDS and SIGHTINGS are required; each SOURCE line is appended.
bool ParseImportRecord(const std::string& text, ImportRecord& record) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeading) return false;
  ImportRecord read;
  bool has_kind = false, has_records = false, has_sightings = false;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    const std::string name = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (name == "KIND") {
      for (const KindName& entry : kKinds) {
        if (value == entry.name) {
          read.kind = entry.kind;
          has_kind = true;
        }
      }
      if (!has_kind) return false;
    } else if (name == "SOURCE") {
      std::string source;
      if (!UnescapedValue(value, source)) return false;
      read.sources.push_back(std::move(source));
    } else if (name == "RECORDED") {
      if (!UnescapedValue(value, read.recorded_in)) return false;
    } else if (name == "RECORDS") {
      std::istringstream number(value);
      // Example: "RECORDS=12" reads 12, while "RECORDS=-3" and "RECORDS=x" fail.
      if (!(number >> read.records) || read.records < 0) return false;
      has_records = true;
    } else if (name == "SIGHTINGS") {
      if (!engine::ParseAdditionPoint(value, read.sightings)) return false;
      has_sightings = true;
    } else if (name == "NOTES") {
      engine::AdditionPoint notes;
      if (!engine::ParseAdditionPoint(value, notes)) return false;
      read.notes = std::move(notes);
    } else {
      return false;
    }
  }
  if (!has_kind || !has_records || !has_sightings) return false;
  record = std::move(read);
  return true;
}

// Points are taken before the record is written, and the record is written before begun_ is set.
// When any step fails, nothing exists for ResolveImportMarker to find, and End does nothing.
bool ImportRun::Begin(ImportKind kind, const std::vector<std::string>& sources,
                      const std::string& recorded_in, int64_t records, bool with_notes,
                      std::string* error) {
  ImportRecord record;
  record.kind = kind;
  record.sources = sources;
  record.recorded_in = recorded_in;
  record.records = records;
  // Each record takes one record of the sighting file; a note takes as
  // many sections as it needs, and the confirmation may write it again, so
  // the note file's whole chain is kept.
  const int32_t reuse = records > INT32_MAX ? -1 : static_cast<int32_t>(records);
  // The record count is passed clamped to int32. Example: 500 records pass 500; more than
  // INT32_MAX pass -1, the same value the note file is given.
  if (!engine::TakeAdditionPoint(DataFileOf(data_dir_, file_names::kSightings), reuse,
                                 record.sightings, error))
    return false;
  if (with_notes) {
    engine::AdditionPoint notes;
    if (!engine::TakeAdditionPoint(DataFileOf(data_dir_, file_names::kFieldNotes), -1, notes,
                                   error))
      return false;
    record.notes = std::move(notes);
  }
  if (!ReplaceFileSafely(data_dir_ / file_names::kImportMarker, ImportRecordText(record), error,
                         NoBackup()))
    return false;
  // Synced so the record is in the folder on disk before the first record is written.
  SyncFolder(data_dir_);
  begun_ = true;
  return true;
}

void ImportRun::End() {
  // Clearing begun_ first makes End act once, so the destructor after an explicit End finds
  // nothing to do. A failure to delete is not reported.
  if (!begun_) return;
  begun_ = false;
  // A record that stays is found at the next opening; it then sees the
  // import closed and leaves its records.
  RemoveRecord(data_dir_, nullptr);
}

// Example: a stream with sources a and b gives "the stream files a and b". A handheld with no
// sources gives "the handheld". A stream with no sources and no recorded set gives "the Sighting
// Record Stream".
std::string ImportSourceText(const ImportRecord& record) {
  std::vector<std::string> named;
  for (const std::string& source : record.sources) named.push_back(PathText(source));
  const std::string files = JoinedWithAnd(named);
  if (record.kind == ImportKind::kHandheld)
    return files.empty() ? "the handheld" : "the handheld file " + files;
  if (record.sources.size() == 1) return "the stream file " + files;
  if (!files.empty()) return "the stream files " + files;
  if (!record.recorded_in.empty())
    return "the Sighting Record Stream recorded in data set " + PathText(record.recorded_in);
  return "the Sighting Record Stream";
}

// outcome starts as kNone and is set again only once the record is gone, so a false return always
// leaves kNone.
bool ResolveImportMarker(const fs::path& data_dir, std::string& notice, ImportResolution* outcome) {
  if (outcome) *outcome = ImportResolution::kNone;
  const fs::path marker = data_dir / file_names::kImportMarker;
  std::error_code code;
  if (!fs::exists(marker, code)) {
    // Cut off while it was written: the import had not begun.
    std::string error;
    // RemoveRecord clears any temporary; the record's absence is no error, so this returns true
    // and leaves `notice` as the caller passed it.
    return RemoveRecord(data_dir, &error);
  }
  std::string text, error;
  ImportRecord record;
  if (!ReadWholeFile(marker, text, &error) || !ParseImportRecord(text, record)) {
    // Written whole or not at all: a record that cannot be read was changed
    // by hand. What it would have said is lost; the records stay.
    if (error.empty()) error = PathText(marker) + " is not an import's record.";
    if (!RemoveRecord(data_dir, &error)) {
      notice = error;
      return false;
    }
    notice = "An import of sightings was cut short, but its record cannot be read (" + error +
             ").\n\rThe records it had added, if any, stay in the sighting file: Utilities > Find "
             "Duplicate Records finds them should they be there twice.";
    // kKept, because nothing left can say which records came from the import.
    if (outcome) *outcome = ImportResolution::kKept;
    return true;
  }

  const std::string what = ImportSourceText(record);
  const std::string head =
      "The import of " + CountedText(record.records, "record", "records") + " from " + what;
  const std::string sightings = DataFileOf(data_dir, file_names::kSightings);
  const std::string notes = DataFileOf(data_dir, file_names::kFieldNotes);
  engine::AdditionsSince since = engine::AdditionsSince::kNone;
  ImportResolution result = ImportResolution::kUndone;
  std::string why;
  // The sighting file's state since its point picks the case. A failed check keeps the additions,
  // with the reason in `why`. kClosed means every record went in and the file was closed. Anything
  // else is undone.
  if (!engine::AdditionsSincePoint(sightings, record.sightings, since, &why)) {
    result = ImportResolution::kKept;
  } else if (since == engine::AdditionsSince::kClosed) {
    result = ImportResolution::kFinished;
  } else {
    // Left open, or nothing stored yet: the sighting file goes back to its
    // point first (its indexes rebuilt by the opening), then the notes,
    // which are of no use without their sightings.
    const bool undo_sightings = since == engine::AdditionsSince::kLeftOpen;
    // With kNone nothing was stored after the point, so the sighting file stays as it is and only
    // the notes are considered. With kLeftOpen the point must still fit the file before anything
    // is changed.
    if (undo_sightings && !engine::PointFitsFile(sightings, record.sightings, &why))
      result = ImportResolution::kKept;
    if (result == ImportResolution::kUndone && undo_sightings) {
      std::string request_error;
      // The rebuild request is made, or found already there, before the undo. If it cannot be
      // written, the file is not touched and the import is kept, so an undone sighting file never
      // lacks the request that rebuilds its indexes.
      const bool asked = FindFileNoCase(data_dir, file_names::kRebuildNow) ||
                         ReplaceFileSafely(data_dir / file_names::kRebuildNow,
                                           kRebuildAfterImportText, &request_error, NoBackup());
      if (!asked) {
        why = request_error;
        result = ImportResolution::kKept;
      } else if (!engine::UndoAdditions(sightings, record.sightings, false, &why)) {
        result = ImportResolution::kKept;
      }
    }
    engine::AdditionsSince notes_since = engine::AdditionsSince::kNone;
    // Notes are undone only when the sightings were, the record holds a notes point, and the note
    // file reports additions after it. A failed undo here does not change the result.
    if (result == ImportResolution::kUndone && record.notes &&
        engine::AdditionsSincePoint(notes, *record.notes, notes_since, nullptr) &&
        notes_since != engine::AdditionsSince::kNone) {
      // Marked as changed, so that the opening rebuilds the note file's
      // index; a note file that will not go back keeps its notes, which
      // only take room.
      engine::UndoAdditions(notes, *record.notes, true, nullptr);
    }
  }
  // Every outcome depends on the record going. If it cannot be removed, the function returns false
  // with outcome still kNone.
  if (!RemoveRecord(data_dir, &error)) {
    notice = head + " was cut short, and its record could not be removed:\n\r" + error +
             "\n\rNothing was changed; delete IMPORT.RUN by hand, then open the data set again.";
    return false;
  }
  if (outcome) *outcome = result;
  switch (result) {
    case ImportResolution::kUndone:
      notice = head +
               " was cut short.\n\rIt has been undone: none of its records are in the "
               "sighting file" +
               (record.notes ? std::string(", and none of their field notes in the note file")
                             : std::string()) +
               ".\n\r" + AgainText(record);
      break;
    case ImportResolution::kFinished: {
      engine::AdditionPoint current;
      int64_t added = -1;
      // Counts what the import added by taking a fresh point (count 0) and comparing live records.
      // Example: 1000 live at the recorded point and 1040 now give 40. When the point cannot be
      // taken, added stays -1 and the notice gives no count.
      if (engine::TakeAdditionPoint(sightings, 0, current, nullptr))
        added = engine::LiveRecords(current) - engine::LiveRecords(record.sightings);
      notice = head + " was cut short after it had written every record.\n\rIt is finished: " +
               (added >= 0 ? "the " + CountedText(added, "record", "records") + " it added are"
                           : "the records it added are") +
               " in the sighting file. Do not import " + what +
               " again, or its records will be there twice.";
      break;
    }
    case ImportResolution::kKept:
      notice = head + " was cut short, and it could not be undone:\n\r" + why +
               "\n\rThe records it had added stay in the sighting file: Utilities > Find "
               "Duplicate Records finds them should you import them again.";
      break;
    case ImportResolution::kNone:
      break;
  }
  return true;
}

}  // namespace quillo
