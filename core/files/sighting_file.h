#pragma once
// The data set's sighting file: "SIGHTING.DAT" with its three indexes in
// "SIGHTING.IX" (species, place, date; all allow duplicates). The file is
// opened for one operation and closed at its end; bulk work (imports, the
// program-folder builder) adds many records in one open instead.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/files/sighting_record.h"
#include "engine/isam.h"

namespace quillo {

class UiServices;

// The engine calls through which the sighting file is opened, changes
// records and keys, and is reindexed or rebuilt. Tests put a wrapper here that
// fails a chosen step.
class SightingEngineCalls {
 public:
  virtual ~SightingEngineCalls() = default;
  virtual void Open(engine::IsamFile& f, const std::string& name) {
    engine::OpenIsamFile(f, name, false);
  }
  virtual void Reindex(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
                       const engine::IsamBuildKey& build_key) {
    bool log_written = false;
    engine::ReindexIsamFile(name, num_keys, descr, false, build_key, false, log_written);
  }
  virtual void Rebuild(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
                       const engine::IsamBuildKey& build_key) {
    engine::RebuildIsamFile(name, static_cast<int>(kSightingRecSize), num_keys, descr, build_key);
  }
  virtual void AddRec(engine::IsamFile f, int32_t& ref_nr, std::span<uint8_t> buffer) {
    engine::AddRec(f, ref_nr, buffer);
  }
  virtual int32_t AddRecs(engine::IsamFile f, std::span<uint8_t> records,
                          std::span<int32_t> ref_nrs) {
    return engine::AddRecs(f, records, ref_nrs);
  }
  virtual void DeleteRec(engine::IsamFile f, int32_t ref_nr) { engine::DeleteRec(f, ref_nr); }
  virtual void PutRec(engine::IsamFile f, int32_t ref_nr, std::span<uint8_t> buffer) {
    engine::PutRec(f, ref_nr, buffer);
  }
  virtual void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) {
    engine::AddKey(f, key_nr, ref_nr, key);
  }
  virtual void DeleteKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) {
    engine::DeleteKey(f, key_nr, ref_nr, key);
  }
};

// The index definitions of the sighting file: {5, dup} {4, dup} {6, dup}.
engine::IsamKeyDescr SightKeyDescr();

class SightingFile {
 public:
  // `name` is the data-set folder followed by "SIGHTING" (the engine adds the
  // extensions).
  SightingFile(UiServices& ui, std::string name);
  ~SightingFile();
  SightingFile(const SightingFile&) = delete;
  SightingFile& operator=(const SightingFile&) = delete;

  const std::string& SightFileName() const { return name_; }
  engine::IsamFile SightFile() const { return file_; }
  bool IsOpen() const { return file_ != engine::IsamFile::Nil; }
  void SetEngineCalls(SightingEngineCalls* calls) { calls_ = calls ? calls : &default_calls_; }
  SightingEngineCalls& EngineCalls() { return *calls_; }

  bool OpenSF();
  bool CloseSF();
  // An empty sighting file. False after a message (the caller ends the run).
  bool CreateSightingFile();
  // Stores the record with its three keys, all or nothing; `ref_nr` gets the
  // new record's number. Opens and closes the file itself.
  bool AddSightingRecord(const SightingRecType& record, int32_t& ref_nr);
  // Why the last add was refused (0: it was not): the engine's error. A full
  // disk (10075) has had its whole message here: that the sighting was not
  // stored, and what to do.
  int LastAddError() const { return last_add_error_; }

  // The kept-open add path, for many records at once: BeginSightingAdds opens
  // the file (the same messages as AddSightingRecord when it cannot),
  // AddOpenSightingRecord stores one record exactly as AddSightingRecord does
  // (same keys, same undo and messages on a failure) without closing, and
  // CloseSF ends the run. Each record is with the operating system when its
  // add returns; a run that dies before CloseSF leaves the file's changed
  // flag set, so the next opening asks for a rebuild, as after any crash.
  // `count`: the records the run is about to add, when known. A run large
  // against the file has the indexes gather its keys and write themselves
  // again bottom-up at CloseSF (see engine::BeginKeyBatch), instead of a
  // tree insert for every key; the records still reach the file as each add
  // returns, and a run that dies before CloseSF, or while the indexes are
  // written, leaves the changed flag for a rebuild that keeps them all.
  bool BeginSightingAdds(int64_t count = 0);
  bool AddOpenSightingRecord(const SightingRecType& record, int32_t& ref_nr);
  // Many records at once on the kept-open path: the records go to the file
  // in blocks of about 64 KB (one write each), each block's keys after it,
  // leaving the same data file and index entries as AddOpenSightingRecord one
  // by one. `ref_nrs` gets the numbers of the records stored, in order; it
  // grows after each block, so a caller may report progress by it. On a
  // failure the record at fault (the first not in `ref_nrs`) and the rest of
  // its block are taken out again (the message is AddOpenSightingRecord's)
  // and false is returned; the records before it stay stored.
  // SightingBlockAdder (sighting_block_adder.h) feeds this path one record
  // at a time.
  static constexpr size_t kBlockRecords = 65536 / kSightingRecSize;
  bool AddOpenSightingRecords(std::span<const SightingRecType> records,
                              std::vector<int32_t>& ref_nrs);
  // Removes the record's three keys and the record, all or nothing: a step
  // that fails puts back what was already removed. The caller has the file open.
  bool DeleteSightingRecord(const SightingRecType& record, int32_t ref_nr);
  // Writes `changed` over the record `ref_nr`, which holds `stored`, and moves
  // every key that differs between the two, all or nothing: a step that fails
  // puts back what was already done, so each index finds the record exactly
  // once under what it holds. No message; false with IsamError set. The
  // caller has the file open.
  bool ReplaceOpenSightingRecord(const SightingRecType& stored, const SightingRecType& changed,
                                 int32_t ref_nr);
  // The number of record slots (live and deleted; the header record is not
  // one), which a pass over the file reads: the busy meter's total. Also sets
  // ui.WaitMeterTotal.
  int64_t CountSightingRecords();

 private:
  void ReportAddFailure(int error);

  UiServices& ui_;
  std::string name_;
  engine::IsamFile file_ = engine::IsamFile::Nil;
  int last_add_error_ = 0;
  bool single_add_ = false;  // within AddSightingRecord
  SightingEngineCalls default_calls_;
  SightingEngineCalls* calls_ = &default_calls_;
};

// What the user is told when an engine error stopped a walk of the sighting
// index key_nr before the index's end: which index of which file, how many
// entries came before the error (when the walk counted them: `entries` is
// negative for a walk that skips entries), and the error's number.
std::string SightingIndexWalkFault(const SightingFile& sightings, int key_nr, int64_t entries,
                                   int error);
// A sighting record an index entry leads to that cannot be read.
std::string SightingRecordReadFault(const SightingFile& sightings, int32_t ref, int error);
// The one message of a write refused because the disk that holds `folder` is
// full: `headline` says what was not stored, `again` what to do once there
// is room ("add it again").
std::string DiskFullText(const std::string& headline, const std::filesystem::path& folder,
                         const std::string& again);
// Where the user is sent after such a fault.
inline constexpr char kRebuildIndexesAdvice[] =
    "Utilities > Rebuild Sighting File Indexes repairs the file.";

}  // namespace quillo
