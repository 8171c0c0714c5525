/*
 * Stores field notes in a keyed record file and finds them again through the engine. A note is
 * packed into a variable-length record: an 8-byte header, then one 125-byte slot for each line up
 * to its last non-empty line. A single index finds it, keyed by the note number right-aligned in
 * five characters. NoteFile holds the open handle and runs every read, write, delete and numbering
 * walk against index 1, sending record and key changes through a replaceable NoteEngineCalls. Each
 * engine call reports through the shared IsamOK and IsamError, so methods read them right after a
 * call and restore them when later calls overwrite them.
 */
#include "entry/field_notes.h"

#include <algorithm>
#include <charconv>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/bytes.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "entry/keyed_file_repair.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace fs = std::filesystem;

void ClearNoteRecord(NoteRecType& rec) {
  rec.link = 0;
  rec.number = 0;
  for (auto& line : rec.lines) line.clear();
}

// Only the position of the last non-empty line counts, and empty lines before it are still stored.
// Example: lines at indices 0 and 3 filled give last = 4 and a length of 8 + 125 x 4 = 508.
int NoteRecordLength(const NoteRecType& rec) {
  int last = 0;
  for (int i = 0; i < kNoteLines; ++i) {
    if (!rec.lines[static_cast<size_t>(i)].empty()) last = i + 1;
  }
  return kNoteHeaderSize + kNoteLineSize * last;
}

int NoteLineCount(uint16_t len) {
  if (len < kNoteHeaderSize) return 0;
  // Integer division drops a partial trailing slot, and the min caps the count at 60. Example: len
  // 508 gives 500 / 125 = 4, while len 8,758 gives 70, which is capped to 60.
  return std::min((len - kNoteHeaderSize) / kNoteLineSize, kNoteLines);
}

std::string NoteKey(int32_t number) {
  return RightAligned(number, kNoteKeyLength);
}

std::vector<uint8_t> PackNote(const NoteRecType& rec) {
  std::vector<uint8_t> bytes(static_cast<size_t>(NoteRecordLength(rec)), 0);
  PutI32(bytes.data(), rec.link);
  PutI32(bytes.data() + 4, rec.number);
  // The count is taken back from the buffer size, so exactly the slots up to the last non-empty
  // line are filled; the bytes after each short line stay zero.
  const int count = NoteLineCount(static_cast<uint16_t>(bytes.size()));
  for (int i = 0; i < count; ++i) {
    PutShortString(bytes.data() + kNoteHeaderSize + kNoteLineSize * i, kNoteLineMax,
                   rec.lines[static_cast<size_t>(i)]);
  }
  return bytes;
}

NoteRecType UnpackNote(std::span<const uint8_t> bytes) {
  NoteRecType rec;
  // A buffer shorter than the header leaves link and number at 0.
  if (bytes.size() >= 4) rec.link = GetI32(bytes.data());
  if (bytes.size() >= 8) rec.number = GetI32(bytes.data() + 4);
  // Capping at kNoteRecMax before the 16-bit cast keeps an oversized span from wrapping into a
  // wrong, smaller line count.
  const size_t length = std::min<size_t>(bytes.size(), kNoteRecMax);
  const int count = NoteLineCount(static_cast<uint16_t>(length));
  for (int i = 0; i < count; ++i) {
    rec.lines[static_cast<size_t>(i)] =
        GetShortString(bytes.data() + kNoteHeaderSize + kNoteLineSize * i, kNoteLineMax);
  }
  return rec;
}

engine::IsamKeyDescr NoteKeyDescr() {
  engine::IsamKeyDescr descr;
  // Only key slot 1 is described, with the five-character note key, matching the one index the
  // file is created with.
  descr[1] = {kNoteKeyLength, false};
  return descr;
}

void MakeNoteKey(std::span<uint8_t> rec, int16_t /*key_nr*/, engine::IsamKeyStr& key) {
  // The note number sits at offset 4 of the stored bytes, so a record shorter than 8 bytes gets
  // the key of number 0; key_nr is ignored because there is one index.
  key = rec.size() >= 8 ? NoteKey(GetI32(rec.data() + 4)) : NoteKey(0);
}

namespace {

// The stem of `name` in `folder` when a file of that name exists in another
// spelling with its upper-case extension, else the name as we write it.
std::string StemInFolder(const fs::path& folder, const std::string& stem, const std::string& ext) {
  auto found = FindFileNoCase(folder, stem + ext);
  // The found spelling is kept only when its extension compares equal to ext as written; a match
  // whose extension differs in case falls back to the plain name.
  if (found && found->extension() == ext) return (folder / found->stem()).string();
  return (folder / stem).string();
}

}  // namespace

std::string NoteFileName(const fs::path& data_dir) {
  std::string data = StemInFolder(data_dir, file_names::kFieldNotes, file_names::kDataExtension);
  std::string index = StemInFolder(data_dir, file_names::kFieldNotes, file_names::kIndexExtension);
  // When the data and index files are spelled differently, both stems go to the engine joined by a
  // semicolon.
  return data == index ? data : data + ";" + index;
}

bool NoteFileExists(const fs::path& data_dir) {
  // Only the data file is looked for; a missing index still counts as an existing note file.
  return FindFileNoCase(data_dir, std::string(file_names::kFieldNotes) + file_names::kDataExtension)
      .has_value();
}

fs::path NoteDataFile(const fs::path& data_dir) {
  return StemInFolder(data_dir, file_names::kFieldNotes, file_names::kDataExtension) +
         file_names::kDataExtension;
}

fs::path NoteIndexFile(const fs::path& data_dir) {
  return StemInFolder(data_dir, file_names::kFieldNotes, file_names::kIndexExtension) +
         file_names::kIndexExtension;
}

NoteFile::NoteFile(UiServices& ui, const fs::path& data_dir)
    : ui_(ui), data_dir_(data_dir), name_(NoteFileName(data_dir)) {}

NoteFile::~NoteFile() {
  // Closing here ignores the engine's result, since a destructor has no one to report to.
  if (IsOpen()) engine::CloseIsamFile(file_);
}

bool NoteFile::OpenNoteFile() {
  // An open file is kept as it is and is not reopened.
  if (IsOpen()) return true;
  name_ = NoteFileName(data_dir_);
  engine::OpenIsamFile(file_, name_, false);
  if (!IsamOK) {
    // The error is saved because OpenRefusalText calls the engine again (IsamFileLeftChanged),
    // which can overwrite IsamError; it is restored for the caller.
    const int error = IsamError;
    ui_.ShowMess("Failed Open Note File " + std::to_string(error) +
                 OpenRefusalText(NoteDataFile(data_dir_), NoteIndexFile(data_dir_), error,
                                 "Rebuild Field Note Indexes"));
    IsamError = error;
    return false;
  }
  if (!engine::CreateVarRecBuffer(file_)) {
    int error = IsamError;
    // Callers do not close after a failed open; leave nothing open behind.
    engine::CloseIsamFile(file_);
    file_ = engine::IsamFile::Nil;
    ui_.ShowMess("Failed Open Note File = Buffer" + std::to_string(error));
    // CloseIsamFile has just overwritten both globals, so the buffer failure is put back.
    IsamOK = false;
    IsamError = error;
    return false;
  }
  return true;
}

bool NoteFile::CloseNoteFile() {
  if (!IsOpen()) return true;
  engine::CloseIsamFile(file_);
  // The handle is reset even when the close fails, so a later close or the destructor never closes
  // it twice.
  file_ = engine::IsamFile::Nil;
  if (!IsamOK) {
    ui_.ShowMess("Failed Close Note File " + std::to_string(IsamError));
    return false;
  }
  return true;
}

bool NoteFile::CreateNoteFile() {
  name_ = NoteFileName(data_dir_);
  // The file is created with 512-byte sections and one key, and is not opened.
  engine::CreateIsamFile(name_, kNoteSectionLength, 1, NoteKeyDescr());
  if (!IsamOK) ui_.ShowMess("Failed Create Note File, ISAM = " + std::to_string(IsamError));
  return IsamOK;
}

bool NoteFile::ReadFieldNote(NoteRecType& Rec, int32_t NoteNo, uint16_t& LineCount) {
  // Clearing the record and the count first means any failure hands back an empty note.
  ClearNoteRecord(Rec);
  LineCount = 0;
  int32_t ref_nr = 0;
  // ClearKey resets the index position before each lookup, so FindKey is not affected by an
  // earlier walk.
  engine::ClearKey(file_, 1);
  engine::FindKey(file_, 1, ref_nr, NoteKey(NoteNo));
  if (!IsamOK) {
    ui_.ShowMess("Failed to find Field Note Key #" + std::to_string(NoteNo) + " " +
                 std::to_string(IsamError));
    return false;
  }
  std::vector<uint8_t> bytes(kNoteRecMax, 0);
  // len goes in as the buffer's size; after the call, only its first len bytes are unpacked and
  // counted as stored.
  uint16_t len = kNoteRecMax;
  engine::GetVarRecPart(file_, ref_nr, bytes, len);
  if (!IsamOK) {
    ui_.ShowMess("Failed Read Field Note " + std::to_string(ref_nr) + " " +
                 std::to_string(IsamError));
    return false;
  }
  Rec = UnpackNote(std::span<const uint8_t>(bytes.data(), len));
  LineCount = static_cast<uint16_t>(NoteLineCount(len));
  // The last-read fields change only on success, so a failed read leaves the editor's previous
  // note.
  LastNoteRef = ref_nr;
  LastNoteNo = NoteNo;
  // A live record has link 0; a nonzero link is reported but the note is still returned.
  if (Rec.link != 0) ui_.ShowInfo("Deleted Note Record?");
  return true;
}

// Walks index 1 from its start until kErrNoNextKey, which marks the normal end. Keys are
// right-aligned and blank-padded, so their order is numeric order: "   42" sorts before "  100"
// because a blank sorts before a digit.
bool NoteFile::NoteNumbersInUse(std::vector<int32_t>& numbers) {
  numbers.clear();
  engine::ClearKey(file_, 1);
  for (;;) {
    int32_t ref_nr = 0;
    engine::IsamKeyStr key;
    engine::NextKey(file_, 1, ref_nr, key);
    if (!IsamOK) {
      if (IsamError == engine::kErrNoNextKey) return true;
      ui_.ShowMess("ISAM error, New Note Key");
      return false;
    }
    const std::string digits = TrimBlanks(key);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A key that is empty, not a number, or has trailing characters after trimming stops the walk
    // with false, leaving the numbers read so far.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
      ui_.ShowMess(" Val - System error, New Note Key");
      return false;
    }
    numbers.push_back(value);
  }
}

// Walks the keys in ascending order. Example: keys 1, 2, 5 give 3 at the gap. Keys 3, 4 give 5,
// because numbers below the first key are not offered here. An empty file gives 1.
int32_t NoteFile::NextNoteNumber() {
  engine::ClearKey(file_, 1);
  int32_t previous = 0, smallest = 0;
  for (;;) {
    int32_t ref_nr = 0;
    engine::IsamKeyStr key;
    engine::NextKey(file_, 1, ref_nr, key);
    if (!IsamOK) {
      if (IsamError != engine::kErrNoNextKey) {
        ui_.ShowMess("ISAM error, New Note Key");
        return 0;
      }
      break;
    }
    const std::string digits = TrimBlanks(key);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
      ui_.ShowMess(" Val - System error, New Note Key");
      ui_.ShowMess(std::to_string(IsamError) + " IsamError " + key);
      return 0;
    }
    // previous > 0 skips the gap before the first key; only gaps between stored numbers are
    // filled.
    if (previous > 0 && previous + 1 < value) return previous + 1;
    // smallest keeps the first key; a note number of 0 is never stored, so 0 means not yet set.
    if (smallest == 0) smallest = value;
    previous = value;
  }
  if (previous < kMaxNoteNumber) return previous + 1;
  // The key holds five digits: past 99,999 only the numbers below the
  // smallest are left.
  if (smallest > 1) return 1;
  ui_.ShowMess("No field note number is free: the notes use every number from 1 to " +
               std::to_string(kMaxNoteNumber) + ".");
  // WriteFieldNote takes this 0 as a failure already reported.
  return 0;
}

bool NoteFile::DiskFull(NoteRecType& Rec, bool numbered_here) {
  // Only a short write counts as a full disk; any other error returns false with IsamError
  // untouched, for the caller's own message.
  if (IsamError != engine::kErrShortWrite) return false;
  last_write_error_ = IsamError;
  ui_.ShowMess(DiskFullText("Disk full -- the field note was not stored.", data_dir_.string(),
                            "save it again"));
  // Saved again later, it is still a new note.
  if (numbered_here) Rec.number = 0;
  // The globals are set again after the message, so the caller sees the short-write failure.
  IsamOK = false;
  IsamError = engine::kErrShortWrite;
  return true;
}

bool NoteFile::WriteFieldNote(NoteRecType& Rec) {
  // A stored note always has link 0, the mark of a live record.
  Rec.link = 0;
  last_write_error_ = 0;
  // numbered_here records that the number is about to come from NextNoteNumber, so DiskFull can
  // hand the note back unnumbered.
  const bool numbered_here = Rec.number == 0;
  bool update = false;
  if (Rec.number == 0) {
    Rec.number = NextNoteNumber();
  } else {
    // During conversion or stream import a numbered note is added as a new record with its own
    // key, not rewritten.
    update = !(ConvertingNotes || StreamNoteImport);
  }
  // A 0 here means NextNoteNumber found no free number or could not read the index, and has said
  // so.
  if (Rec.number == 0) return false;
  const std::string key = NoteKey(Rec.number);
  // An out-of-range number is refused before anything is written, since its key would not fit five
  // characters.
  if (Rec.number < 0 || Rec.number > kMaxNoteNumber) {
    ui_.ShowMess("Field note number " + std::to_string(Rec.number) + " is outside 1 to " +
                 std::to_string(kMaxNoteNumber) + "; the note is not stored.");
    return false;
  }
  std::vector<uint8_t> bytes = PackNote(Rec);
  int32_t ref_nr = 0;
  if (update) {
    // The record rewritten is the one stored under the note's own number.
    engine::ClearKey(file_, 1);
    engine::FindKey(file_, 1, ref_nr, key);
    // When the key is not found, PutVarRec is skipped and FindKey's failure falls into the error
    // branch below.
    if (IsamOK) calls_->PutVarRec(file_, ref_nr, bytes);
  } else {
    calls_->AddVarRec(file_, ref_nr, bytes);
  }
  if (!IsamOK) {
    if (DiskFull(Rec, numbered_here)) return false;
    ui_.ShowMess("Add Field Note Failed " + std::to_string(Rec.number) +
                 " ISAM= " + std::to_string(IsamError));
    ui_.ShowMess(update ? "Updating" : "Adding new");
    return false;
  }
  // A rewrite keeps the same number and record reference, so its key is left as it is.
  if (update) return true;
  // The record is added before its key; a failed key add removes the record again, so no record is
  // left without a key.
  calls_->AddKey(file_, ref_nr, key);
  if (IsamOK) return true;
  // The key error is saved because DeleteVarRec overwrites IsamError.
  const int error = IsamError;
  // A short write gets no message here; the DiskFull call at the end gives its one message.
  if (error != engine::kErrShortWrite) {
    ui_.ShowMess("Add Field Note and Key failed  Key = " + key + " " + std::to_string(Rec.number) +
                 " " + std::to_string(error));
  }
  calls_->DeleteVarRec(file_, ref_nr);
  if (!IsamOK) {
    ui_.ShowMess("Could not remove the note again (error " + std::to_string(IsamError) +
                 ").\n\rPlease rebuild the field note indexes.");
  }
  IsamOK = false;
  IsamError = error;
  // Called for its message and the number reset; the result is already false.
  DiskFull(Rec, numbered_here);
  return false;
}

bool NoteFile::DeleteFieldNote(int32_t NoteNo) {
  const std::string key = NoteKey(NoteNo);
  int32_t ref_nr = 0;
  engine::ClearKey(file_, 1);
  // When the key is not found, DeleteKey is skipped and the message reports FindKey's error.
  engine::FindKey(file_, 1, ref_nr, key);
  if (IsamOK) calls_->DeleteKey(file_, ref_nr, key);
  if (!IsamOK) {
    ui_.ShowMess("Failed delete Field Note Key " + std::to_string(IsamError));
    return false;
  }
  calls_->DeleteVarRec(file_, ref_nr);
  if (!IsamOK) {
    // The note is out of the index already; the rebuild drops what is left.
    ui_.ShowMess("Failed delete Field Note " + std::to_string(IsamError));
    return false;
  }
  return true;
}

namespace {

std::string RebuildFailureReason(int error) {
  switch (error) {
    case engine::kErrPathNotFound:
    case engine::kErrInvalidHandle:
      return "internal error (see the User's Guide, Chapter 12: When something goes wrong).";
    case engine::kErrTooManyOpenFiles:
      return "too many open files.";
    case engine::kErrFileNotFound:
      return "missing Field Note File.";
    case engine::kErrShortWrite:
      return "insufficient disk space.";
    // Other codes give no reason, so the text is the fixed words followed by the error number.
    default:
      return "";
  }
}

}  // namespace

int RebuildNoteFile(const fs::path& data_dir) {
  // Each record's key is made again by MakeNoteKey from the number stored in the record.
  engine::RebuildVarIsamFile(NoteFileName(data_dir), kNoteSectionLength, 1, NoteKeyDescr(),
                             MakeNoteKey);
  return IsamOK ? 0 : IsamError;
}

std::string NoteRebuildFailureText(int error) {
  // This code gets its own text, naming the file to erase before the rebuild can run.
  if (error == engine::kErrSavExists) return "Failed -- Erase FNOTES.SAV " + std::to_string(error);
  return "Note rebuild failed " + RebuildFailureReason(error) + " " + std::to_string(error);
}

bool RebuildNoteIndex(AppState& state, UiServices& ui) {
  ui.WaitOn(wait_stages::kRebuildNotes);
  const int error = RebuildNoteFile(state.DataDir);
  if (error == 0) {
    // The wait window is switched off on both paths; on failure, only after the messages are
    // shown.
    ui.WaitOff();
    ui.ShowMess("Rebuild done");
    return true;
  }
  ui.ShowInfo(NoteRebuildFailureText(error));
  if (error == engine::kErrShortWrite) ui.ShowInfo("Rebuild needs free disk space = to FNOTES.DAT");
  ui.ShowInfo("Quillo terminating until condition corrected.");
  ui.WaitOff();
  // CloseNormally is called only when one is set; either way the command reports false.
  if (state.CloseNormally) state.CloseNormally();
  return false;
}

}  // namespace quillo
