#pragma once
// The data set's field notes: the record file "FNOTES.DAT" with its index
// "FNOTES.IX", variable-length records over 512-byte sections, one unique
// index keyed by note number. A note belongs to a sighting, a trip or a
// place, which keep its number.
//
// One note record (NoteRecType), little-endian, packed, at most 7,508 bytes:
//
//   offset  size        field
//        0     4        engine link, 0 in a live record
//        4     4        note number (signed), 1..99999; 0 = not yet numbered
//        8     60 x 125 lines 1..60, each a length byte + up to 124 characters
//
// A note is stored as 8 + 125 x L bytes, L being its last non-empty line
// (8 bytes for an empty note); lines after L are not stored. Reading back,
// the line count is (stored length - 8) div 125.
//
// Index 1: the note number right-aligned in 5 characters, blank-padded
// ("   42"), no duplicates; so note numbers run from 1 to 99,999.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/isam.h"

namespace quillo {

struct AppState;
class UiServices;

inline constexpr int kNoteLineMax = 124;
inline constexpr int kNoteLines = 60;
inline constexpr int kNoteHeaderSize = 8;
inline constexpr int kNoteLineSize = kNoteLineMax + 1;
inline constexpr int kNoteRecMax = kNoteHeaderSize + kNoteLines * kNoteLineSize;  // 7,508
inline constexpr int32_t kMaxNoteNumber = 99999;
inline constexpr int kNoteKeyLength = 5;
inline constexpr int kNoteSectionLength = 512;

struct NoteRecType {
  int32_t link = 0;
  int32_t number = 0;
  std::array<std::string, kNoteLines> lines;  // Windows-1252, at most 124 each
};

// All 60 lines empty, number 0, link 0.
void ClearNoteRecord(NoteRecType& rec);
// The stored length: 8 + 125 x the number of the last non-empty line.
int NoteRecordLength(const NoteRecType& rec);
// (len - 8) div 125; 0 for a record shorter than its header.
int NoteLineCount(uint16_t len);
// The index key of a note number: right-aligned in 5 characters.
std::string NoteKey(int32_t number);
// The record's stored bytes, NoteRecordLength(rec) of them; lines longer than
// 124 characters are cut.
std::vector<uint8_t> PackNote(const NoteRecType& rec);
// Reads what `bytes` holds; a short or partly stored record gives empty lines.
NoteRecType UnpackNote(std::span<const uint8_t> bytes);
engine::IsamKeyDescr NoteKeyDescr();
// The key callback of the index rebuild: the record's note number.
void MakeNoteKey(std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key);

// The engine name of the note file in `data_dir`: "FNOTES", or the spelling
// an existing file has (a data set from another system may hold "FNotes.DAT").
std::string NoteFileName(const std::filesystem::path& data_dir);
// Whether "FNOTES.DAT" exists in `data_dir`, in any spelling.
bool NoteFileExists(const std::filesystem::path& data_dir);
// The note file's data and index files as NoteFileName finds them.
std::filesystem::path NoteDataFile(const std::filesystem::path& data_dir);
std::filesystem::path NoteIndexFile(const std::filesystem::path& data_dir);

// The engine calls through which notes and their keys change. Tests put a
// wrapper here that fails a chosen step.
class NoteEngineCalls {
 public:
  virtual ~NoteEngineCalls() = default;
  virtual void AddVarRec(engine::IsamFile f, int32_t& ref_nr, std::span<uint8_t> buf) {
    engine::AddVarRec(f, ref_nr, buf);
  }
  virtual void PutVarRec(engine::IsamFile f, int32_t ref_nr, std::span<uint8_t> buf) {
    engine::PutVarRec(f, ref_nr, buf);
  }
  virtual void DeleteVarRec(engine::IsamFile f, int32_t ref_nr) { engine::DeleteVarRec(f, ref_nr); }
  virtual void AddKey(engine::IsamFile f, int32_t ref_nr, const std::string& key) {
    engine::AddKey(f, 1, ref_nr, key);
  }
  virtual void DeleteKey(engine::IsamFile f, int32_t ref_nr, const std::string& key) {
    engine::DeleteKey(f, 1, ref_nr, key);
  }
};

// The note file of one data set, opened by its user around each use and
// closed when the object goes.
class NoteFile {
 public:
  NoteFile(UiServices& ui, const std::filesystem::path& data_dir);
  ~NoteFile();
  NoteFile(const NoteFile&) = delete;
  NoteFile& operator=(const NoteFile&) = delete;

  void SetEngineCalls(NoteEngineCalls* calls) { calls_ = calls ? calls : &default_calls_; }
  bool IsOpen() const { return file_ != engine::IsamFile::Nil; }

  // A failed open leaves the file closed; its message names the file, and
  // what is wrong with it, and the menu item that repairs it when there is one.
  bool OpenNoteFile();
  bool CloseNoteFile();
  // An empty note file; it stays closed.
  bool CreateNoteFile();

  // The note stored under exactly `NoteNo`; LineCount gets its line count.
  bool ReadFieldNote(NoteRecType& Rec, int32_t NoteNo, uint16_t& LineCount);
  // Number 0 stores a new note under the next free number, which Rec then
  // holds. Another number rewrites the note stored under that number, found
  // by its key; while ConvertingNotes or StreamNoteImport is set it adds the
  // note under that number instead. A new note is all or nothing: when its
  // key cannot be stored the record is removed again.
  bool WriteFieldNote(NoteRecType& Rec);
  // The last WriteFieldNote's error; 10075: the disk was full, one message
  // said so, nothing was stored and a new note has number 0 again.
  int LastWriteError() const { return last_write_error_; }
  // Removes the key first, then the record, so no key ever points at freed
  // sections.
  bool DeleteFieldNote(int32_t NoteNo);
  // The first gap above the smallest number, else the largest + 1 (1 for an
  // empty file); when that passes 99,999, a number below the smallest; 0
  // after a message when no number is free or the index cannot be read.
  int32_t NextNoteNumber();
  // Every note number in the index, ascending; false after a message when
  // the index cannot be read. Lets a long import find free numbers once.
  bool NoteNumbersInUse(std::vector<int32_t>& numbers);

  // The note read last, as the editor shows and deletes it.
  int32_t LastNoteRef = 0;
  int32_t LastNoteNo = 0;
  bool ConvertingNotes = false;
  bool StreamNoteImport = false;

 private:
  // After a failed write: when the disk was full, its one message.
  bool DiskFull(NoteRecType& Rec, bool numbered_here);

  UiServices& ui_;
  int last_write_error_ = 0;
  std::filesystem::path data_dir_;
  std::string name_;
  engine::IsamFile file_ = engine::IsamFile::Nil;
  NoteEngineCalls default_calls_;
  NoteEngineCalls* calls_ = &default_calls_;
};

// The menu command "Rebuild Field Note Indexes" (the note file is closed):
// copies the notes into a new file without deleted records and rebuilds the
// index, logging notes whose number is taken already to "FNOTES.MSG". A
// failure is reported and the program then closes the ordinary way
// (AppState::CloseNormally), so nothing unsaved elsewhere is lost.
bool RebuildNoteIndex(AppState& state, UiServices& ui);
// The rebuild of that command without its messages: the engine's error, 0
// when the note file was rebuilt.
int RebuildNoteFile(const std::filesystem::path& data_dir);
// What that command says when the rebuild failed with `error`.
std::string NoteRebuildFailureText(int error);

}  // namespace quillo
