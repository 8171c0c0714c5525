#include "bench/engine/engine_store.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/maintenance.h"

namespace quillo::bench {
namespace {

using namespace quillo::engine;

constexpr int kRecLen = static_cast<int>(kSightingRecSize);

IsamKeyDescr SightingKeys() {
  IsamKeyDescr descr;
  descr[kSpeciesKey] = {kSpeciesKeyLength, true};
  descr[kPlaceKey] = {kPlaceKeyLength, true};
  descr[kDateKey] = {kDateKeyLength, true};
  return descr;
}

// The key of index `key_number` for a bare number, as BuildSightingKey makes it.
std::string KeyOf(int key_number, int32_t value) {
  SightingRow row;
  row.species = static_cast<int16_t>(value);
  row.place = static_cast<int16_t>(value);
  row.date = value;
  return SightingKey(row, key_number);
}

// The build-key callback of the sighting file's reindex and rebuild.
void BuildKey(std::span<uint8_t> rec, int16_t key_nr, IsamKeyStr& key) {
  BuildSightingKey(UnpackSighting(rec.data()), key_nr, key);
}

}  // namespace

namespace {
int started_buffers = 24;
IsamOptions started_options;
}  // namespace

bool StartEngine(int page_buffers, const IsamOptions& options) {
  started_buffers = page_buffers;
  started_options = options;
  if (IsamStarted) return true;
  return IsamStart(0, page_buffers, options) > 0;
}

bool RestartEngine() {
  if (IsamStarted) {
    IsamStop();
    if (!IsamOK) return false;
  }
  return IsamStart(0, started_buffers, started_options) > 0;
}

EngineStore::EngineStore(const std::filesystem::path& folder)
    : name_((folder / "SIGHTING").string()) {}

EngineStore::~EngineStore() {
  Close();
}

std::vector<std::filesystem::path> EngineStore::Files() const {
  std::vector<std::filesystem::path> files{name_ + ".DAT", name_ + ".IX"};
  if (std::filesystem::exists(name_ + ".DIA")) files.emplace_back(name_ + ".DIA");
  return files;
}

bool EngineStore::Fail(const char* what) {
  error = std::string(what) + ": engine error " + std::to_string(IsamError);
  return false;
}

bool EngineStore::Create() {
  Close();
  locations.clear();
  CreateIsamFile(name_, kRecLen, 3, SightingKeys());
  return IsamOK || Fail("CreateIsamFile");
}

bool EngineStore::Open() {
  if (file_ != IsamFile::Nil) return true;
  OpenIsamFile(file_, name_, false);
  return IsamOK || Fail("OpenIsamFile");
}

bool EngineStore::Close() {
  if (file_ == IsamFile::Nil) return true;
  CloseIsamFile(file_);
  return IsamOK || Fail("CloseIsamFile");
}

bool EngineStore::AddWithKeys(const SightingRow& row, int32_t& ref_nr) {
  std::array<uint8_t, kSightingRecSize> record = row.bytes;
  AddRec(file_, ref_nr, record);
  if (!IsamOK) return Fail("AddRec");
  for (int key_number : {kSpeciesKey, kPlaceKey, kDateKey}) {
    AddKey(file_, key_number, ref_nr, SightingKey(row, key_number));
    if (!IsamOK) return Fail("AddKey");
  }
  return true;
}

bool EngineStore::BulkAdd(const std::vector<SightingRow>& rows, IndexUpkeep upkeep) {
  if (!Open()) return false;
  // Records in blocks of about 64 KB, one write each, then their keys, as the
  // program's bulk adders store them. Batched, the run says how large it is,
  // as they do: the indexes then gather the keys and take them in one pass at
  // the close. One by one, every key goes into its tree as it comes, as when
  // a run is too small against the file for a batch.
  if (upkeep == IndexUpkeep::kBatched) {
    BeginKeyBatch(file_, static_cast<int64_t>(rows.size()));
    if (!IsamOK) return Fail("BeginKeyBatch");
  }
  return AddInBlocks(rows, true) && Close();
}

bool EngineStore::LoadThenIndex(const std::vector<SightingRow>& rows) {
  // The records alone, then the reindex builds the three indexes bottom-up.
  return Open() && AddInBlocks(rows, false) && Close() && Reindex();
}

bool EngineStore::AddInBlocks(const std::vector<SightingRow>& rows, bool with_keys) {
  locations.resize(rows.size());
  constexpr size_t kBlockRecords = 65536 / kSightingRecSize;
  std::vector<uint8_t> block;
  std::vector<int32_t> numbers(kBlockRecords);
  for (size_t start = 0; start < rows.size(); start += kBlockRecords) {
    const size_t count = std::min(kBlockRecords, rows.size() - start);
    block.resize(count * kSightingRecSize);
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(block.data() + i * kSightingRecSize, rows[start + i].bytes.data(),
                  kSightingRecSize);
    }
    if (AddRecs(file_, block, numbers) != static_cast<int32_t>(count)) return Fail("AddRecs");
    for (size_t i = 0; i < count; ++i) {
      const SightingRow& row = rows[start + i];
      for (int key_number : {kSpeciesKey, kPlaceKey, kDateKey}) {
        if (!with_keys) break;
        AddKey(file_, key_number, numbers[i], SightingKey(row, key_number));
        if (!IsamOK) return Fail("AddKey");
      }
      locations[start + i] = numbers[i];
    }
  }
  return true;
}

bool EngineStore::AddOne(const SightingRow& row) {
  int32_t ref_nr = 0;
  return Open() && AddWithKeys(row, ref_nr) && Close();
}

int64_t EngineStore::FindSpecies(int16_t species) {
  const std::string key = KeyOf(kSpeciesKey, species);
  std::array<uint8_t, kSightingRecSize> record;
  int32_t ref_nr = 0;
  FindKey(file_, kSpeciesKey, ref_nr, key);
  if (!IsamOK) return IsamError == kErrKeyNotFound ? 0 : (Fail("FindKey"), -1);
  int64_t count = 0;
  IsamKeyStr found = key;
  while (found == key) {
    GetRec(file_, ref_nr, record);
    if (!IsamOK) return Fail("GetRec"), -1;
    ++count;
    NextKey(file_, kSpeciesKey, ref_nr, found);
    if (!IsamOK) return IsamError == kErrNoNextKey ? count : (Fail("NextKey"), -1);
  }
  return count;
}

int64_t EngineStore::WalkIndex(int key_number, bool with_records) {
  std::array<uint8_t, kSightingRecSize> record;
  int32_t ref_nr = 0;
  IsamKeyStr key;
  int64_t count = 0;
  ClearKey(file_, key_number);
  for (;;) {
    NextKey(file_, key_number, ref_nr, key);
    if (!IsamOK) return IsamError == kErrNoNextKey ? count : (Fail("NextKey"), -1);
    if (with_records) {
      GetRec(file_, ref_nr, record);
      if (!IsamOK) return Fail("GetRec"), -1;
    }
    ++count;
  }
}

int64_t EngineStore::DateRange(int32_t from, int32_t to) {
  // Date keys all have six characters, so text order is date order: the first
  // entry after the day before `from` starts the range.
  const std::string last = KeyOf(kDateKey, to);
  std::array<uint8_t, kSightingRecSize> record;
  IsamKeyStr key = KeyOf(kDateKey, from - 1);
  int32_t ref_nr = 0;
  NextDiffKey(file_, kDateKey, ref_nr, key);
  if (!IsamOK) return IsamError == kErrNoGreaterKey ? 0 : (Fail("NextDiffKey"), -1);
  int64_t count = 0;
  while (key <= last) {
    GetRec(file_, ref_nr, record);
    if (!IsamOK) return Fail("GetRec"), -1;
    ++count;
    NextKey(file_, kDateKey, ref_nr, key);
    if (!IsamOK) return IsamError == kErrNoNextKey ? count : (Fail("NextKey"), -1);
  }
  return count;
}

int64_t EngineStore::DistinctSpecies(DistinctWay way) {
  int32_t ref_nr = 0;
  IsamKeyStr key;
  ClearKey(file_, kSpeciesKey);
  NextKey(file_, kSpeciesKey, ref_nr, key);
  if (!IsamOK) return IsamError == kErrNoNextKey ? 0 : (Fail("NextKey"), -1);
  int64_t count = 1;
  if (way == DistinctWay::kWalkIndex) {
    IsamKeyStr last = key;
    for (;;) {
      NextKey(file_, kSpeciesKey, ref_nr, key);
      if (!IsamOK) return IsamError == kErrNoNextKey ? count : (Fail("NextKey"), -1);
      if (key != last) {
        ++count;
        last = key;
      }
    }
  }
  for (;;) {
    NextDiffKey(file_, kSpeciesKey, ref_nr, key);
    if (!IsamOK) return IsamError == kErrNoGreaterKey ? count : (Fail("NextDiffKey"), -1);
    ++count;
  }
}

bool EngineStore::DeleteAndAddAgain(const std::vector<SightingRow>& rows,
                                    const std::vector<size_t>& victims, IndexUpkeep upkeep) {
  // Keys first, then the record, in the program's order: species, date, place
  // (DeleteSightingRecord); the adds as AddOpenSightingRecord makes them. The
  // program deletes one record at a time and never in a key batch; batched,
  // the change says first how large it is, so the indexes may take it in one
  // pass at the end.
  const bool batched = upkeep == IndexUpkeep::kBatched;
  if (batched) {
    BeginKeyBatch(file_, 2 * static_cast<int64_t>(victims.size()));
    if (!IsamOK) return Fail("BeginKeyBatch");
  }
  for (size_t victim : victims) {
    auto ref_nr = static_cast<int32_t>(locations[victim]);
    for (int key_number : {kSpeciesKey, kDateKey, kPlaceKey}) {
      DeleteKey(file_, key_number, ref_nr, SightingKey(rows[victim], key_number));
      if (!IsamOK) return Fail("DeleteKey");
    }
    DeleteRec(file_, ref_nr);
    if (!IsamOK) return Fail("DeleteRec");
  }
  for (size_t victim : victims) {
    int32_t ref_nr = 0;
    if (!AddWithKeys(rows[victim], ref_nr)) return false;
    locations[victim] = ref_nr;
  }
  if (!batched) return true;
  EndKeyBatch(file_);
  return IsamOK || Fail("EndKeyBatch");
}

namespace {

// The program always watches its passes: its progress hook moves the busy
// window's meter and keeps the last record it was given for its error
// report. This one does the same work without a window.
struct PassWatch {
  PassWatch() {
    IsamProgressHook = [this](uint16_t, int32_t records_read, int32_t, std::span<uint8_t> rec,
                              uint16_t len) {
      last_count = records_read;
      std::memcpy(last_record.data(), rec.data(), std::min<size_t>(len, last_record.size()));
    };
  }
  ~PassWatch() { IsamProgressHook = nullptr; }
  int32_t last_count = 0;
  std::array<uint8_t, kSightingRecSize> last_record{};
};

}  // namespace

bool EngineStore::Reindex() {
  PassWatch watch;
  bool log_written = false;
  ReindexIsamFile(name_, 3, SightingKeys(), false, BuildKey, false, log_written);
  return IsamOK || Fail("ReindexIsamFile");
}

bool EngineStore::Rebuild() {
  PassWatch watch;
  RebuildIsamFile(name_, kRecLen, 3, SightingKeys(), BuildKey);
  return IsamOK || Fail("RebuildIsamFile");
}

}  // namespace quillo::bench
