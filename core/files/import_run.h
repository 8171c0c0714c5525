#pragma once
// "IMPORT.RUN" of the data-set folder: an import that adds many sightings
// at once (a record stream, the handheld's checklist) is one unit. Before
// its first write it takes a point of the sighting file and, when its
// records bring field notes, of the note file (engine/addition_point.h),
// and writes them here; once the import is over and has said so, the record
// goes. A record found when the data set is next opened means that the
// program died during the import:
//  - the sighting file still marked as changed: the import is undone. Both
//    files go back to their points; "REBUILD.NOW" has the opening rebuild
//    the sighting file's indexes (and set the marks again), and the note
//    file, marked as changed, has its index rebuilt by the opening too.
//  - the sighting file closed after its records went in: the import was
//    over but for its last words, and is left finished.
// Plain text, one "NAME=value" a line (LF), values escaped (text_lines.h),
// written whole through ReplaceFile:
//
//   QUILLO IMPORT
//   KIND=STREAM | HANDHELD
//   SOURCE=<a file the records came from>            (one line each)
//   RECORDED=<data set a stream in memory was recorded in>  (when known)
//   RECORDS=<how many records the import set out to add>
//   SIGHTINGS=<the point of SIGHTING.DAT>
//   NOTES=<the point of FNOTES.DAT>                  (only with notes)
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/isam.h"

namespace quillo {

enum class ImportKind { kStream, kHandheld };

struct ImportRecord {
  ImportKind kind = ImportKind::kStream;
  // The stream files read into the stream, or the handheld's file; may be
  // none.
  std::vector<std::string> sources;
  std::string recorded_in;  // a stream recorded in memory: its data set
  int64_t records = 0;
  engine::AdditionPoint sightings;
  std::optional<engine::AdditionPoint> notes;
  bool operator==(const ImportRecord&) const = default;
};

std::string ImportRecordText(const ImportRecord& record);
// False when the text is not a whole record.
bool ParseImportRecord(const std::string& text, ImportRecord& record);

// The import's side. Begin before the first record is written, with the
// sighting and note files closed; End once the import is over and has
// told the user (the destructor ends it too, so every way out of the
// import ends it: only a dying program leaves the record behind).
class ImportRun {
 public:
  explicit ImportRun(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  ~ImportRun() { End(); }
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

  // Takes the points (the note file's when `with_notes`: it must exist) and
  // writes the record. False with `error` naming the file at fault; nothing
  // was changed then, and the import must not begin.
  bool Begin(ImportKind kind, const std::vector<std::string>& sources,
             const std::string& recorded_in, int64_t records, bool with_notes, std::string* error);
  void End();
  bool Begun() const { return begun_; }

 private:
  std::filesystem::path data_dir_;
  bool begun_ = false;
};

// What the text names as the import's source: "the stream file <path>",
// "the stream files <path>, <path> and <path>",
// "the Sighting Record Stream recorded in data set <name>", "the handheld
// file <path>".
std::string ImportSourceText(const ImportRecord& record);

enum class ImportResolution {
  kNone,      // no import was under way
  kUndone,    // cut short: nothing of it is in the data set
  kFinished,  // cut short after every record was in: they stay
  kKept,      // cut short, and it could not be undone: what it added stays
};

// The opening's side, before anything of the data set is read: finds the
// record of an import cut short and undoes or finishes it, then removes the
// record. `notice` says in words what was cut short and what became of it.
// False only when the record itself cannot be removed (the data set must
// not be opened then, or the next import would be undone with it).
bool ResolveImportMarker(const std::filesystem::path& data_dir, std::string& notice,
                         ImportResolution* outcome = nullptr);

}  // namespace quillo
