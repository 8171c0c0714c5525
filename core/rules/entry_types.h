#pragma once
// What sighting entry keeps while the program runs: the Journal of the
// records entered since the data set was opened, the record stream, and the
// kept copy of the entry state. AppState holds one of each.
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "core/files/stream_record.h"
#include "core/files/stream_records.h"
#include "core/rules/dates.h"
#include "core/rules/regions.h"

namespace quillo {

// One sighting entered since the data set was opened (16 bytes in memory
// once; nothing stores it but the running journal's text).
struct JournalNodeType {
  int32_t record_number = 0;  // in the sighting file, as AddSightingRecord gave it
  int16_t species = 0;
  int16_t place = 0;
  DateCodeType date = 0;

  bool operator==(const JournalNodeType&) const = default;
};

// A field note travelling with the stream: the note record's bytes as the
// note file holds them (link word 0), padded to the full 7,508 bytes.
struct StreamNoteNode {
  int32_t number = 0;
  std::vector<uint8_t> note;
};

// The record stream: records and their notes, appended at the tail only.
// The records are held packed in one block (StreamRecords).
// It survives data-set switches: record in one data set, import in another.
struct RecordStream {
  StreamRecords records;
  std::list<StreamNoteNode> notes;
  // Each new sighting is appended while this is on.
  bool Streaming = false;
  // The data set the stream was recorded in (at most 8 characters).
  std::string StreamSource;
  // The stream files read into it since it was last cleared, in turn: an
  // import names them.
  std::vector<std::string> SourceFiles;
  // Each record's note is the one note of the same number in `notes`. The
  // numbers of the notes recorded in this data set (LiveDataDir) since it
  // was opened keep their value, so a listing of its sightings still finds
  // their stream copies; a note from a file or from another data set that
  // has one of those numbers is moved to a free number when they meet.
  std::set<int32_t> LiveNoteNumbers;
  std::string LiveDataDir;
  // Told when the stream went from empty to holding records or back, so the
  // main window shows its label and enables "View Current Memory Stream".
  std::function<void()> Changed;
};

// The entry values SaveEntryState keeps and RestoreEntryState puts back.
struct KeptEntryState {
  int16_t place = 0;
  DateCodeType date = 0;
  std::string comment;
  ContSetType conts = 0;
  std::string nation = "..";
  CountryDirType dir = kNoDir;
};

}  // namespace quillo
