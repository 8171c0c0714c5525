#include "core/files/sighting_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/io/file_names.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace {
const int kKeyOrderOfAdd[3] = {kSpeciesKey, kPlaceKey, kDateKey};
const int kKeyOrderOfDelete[3] = {kSpeciesKey, kDateKey, kPlaceKey};
const char* KeyName(int key_nr) {
  switch (key_nr) {
    case kSpeciesKey:
      return "Species";
    case kPlaceKey:
      return "Place";
    default:
      return "Date";
  }
}
}  // namespace

engine::IsamKeyDescr SightKeyDescr() {
  engine::IsamKeyDescr descr;
  descr[kSpeciesKey] = {kSpeciesKeyLength, true};
  descr[kPlaceKey] = {kPlaceKeyLength, true};
  descr[kDateKey] = {kDateKeyLength, true};
  return descr;
}

std::string SightingIndexWalkFault(const SightingFile& sightings, int key_nr, int64_t entries,
                                   int error) {
  const char* index = key_nr == kSpeciesKey ? "species" : key_nr == kPlaceKey ? "place" : "date";
  const std::string where = entries < 0 ? "to its end" : "past entry " + std::to_string(entries);
  return std::string("The ") + index + " index of " + sightings.SightFileName() +
         file_names::kIndexExtension + " is damaged: it could not be read " + where + " (error " +
         std::to_string(error) + ").";
}

std::string SightingRecordReadFault(const SightingFile& sightings, int32_t ref, int error) {
  return "Record " + std::to_string(ref) + " of " + sightings.SightFileName() +
         file_names::kDataExtension + " cannot be read (error " + std::to_string(error) + ").";
}

std::string DiskFullText(const std::string& headline, const std::filesystem::path& folder,
                         const std::string& again) {
  return headline + "\n\rFree some space on the disk that holds " + PathText(folder) + ", then " +
         again + ".";
}

SightingFile::SightingFile(UiServices& ui, std::string name) : ui_(ui), name_(std::move(name)) {}

SightingFile::~SightingFile() {
  if (IsOpen()) engine::CloseIsamFile(file_);
}

bool SightingFile::OpenSF() {
  if (IsOpen()) return true;
  calls_->Open(file_, name_);
  if (!IsamOK) return false;
  // Every sighting has one key in each index: a count that differs means a
  // damaged index, which would walk with sightings missing. It is answered
  // like a file that was not closed properly, with the offer of a rebuild.
  const int32_t records = engine::UsedRecs(file_);
  for (int key_nr : kKeyOrderOfAdd) {
    if (engine::UsedKeys(file_, key_nr) != records) {
      engine::CloseIsamFile(file_);
      file_ = engine::IsamFile::Nil;
      IsamOK = false;
      IsamError = engine::kErrNotClosedProperly;
      return false;
    }
  }
  return true;
}

bool SightingFile::CloseSF() {
  IsamError = 0;
  if (!IsOpen()) return true;
  engine::CloseIsamFile(file_);
  if (!IsamOK) {
    ui_.ShowMess("Failed Close SF ISAMError = " + std::to_string(IsamError));
    // The engine has let go of the handle either way; a changed flag left on
    // disk makes the next opening ask for a rebuild.
    file_ = engine::IsamFile::Nil;
    return false;
  }
  return true;
}

bool SightingFile::CreateSightingFile() {
  engine::CreateIsamFile(name_, static_cast<int>(kSightingRecSize), 3, SightKeyDescr());
  if (!IsamOK) {
    ui_.ShowMess("Failed making new SIGHTING.DAT - terminating.\n\rError Code " +
                 std::to_string(IsamError) + " " + std::to_string(engine::IsamOsError));
    return false;
  }
  return true;
}

void SightingFile::ReportAddFailure(int error) {
  last_add_error_ = error;
  switch (error) {
    case 9900:
    case 9904:
      ui_.ShowMess("Internal error adding sighting record.");
      break;
    case 9901:
      ui_.ShowMess(
          "Too many files open - adding - raise the system's open-file limit (ulimit -n).");
      break;
    case 9903:
      ui_.ShowMess(
          "Sighting File missing -- see the User's Guide, Chapter 12: When something goes "
          "wrong.");
      break;
    case engine::kErrShortWrite:
      // A sighting entered by hand is the user's to add again; a run of
      // adds says what became of the rest itself.
      ui_.ShowMess(single_add_ ? DiskFullText("Disk full -- can't add record.\n\rThe sighting "
                                              "was not stored.",
                                              std::filesystem::path(name_).parent_path().string(),
                                              "add it again")
                               : std::string("Disk full -- can't add record."));
      break;
    case engine::kErrBrokenChain:
      ui_.ShowMess(
          "Error adding sighting record: the sighting file is damaged (error 10170).\n\r"
          "Its indexes need a rebuild: choose Restructure Sighting File from the menu.\n\r"
          "The rebuild keeps every sighting that can still be read.");
      break;
    default:
      ui_.ShowMess("Unknown error adding sighting record. " + RightAligned(error, 5));
  }
}

bool SightingFile::BeginSightingAdds(int64_t count) {
  if (OpenSF()) {
    if (count > 0) engine::BeginKeyBatch(file_, count);
    IsamOK = true;  // without a batch the keys go in one by one
    IsamError = 0;
    return true;
  }
  last_add_error_ = IsamError;
  ui_.ShowMess("Failed OpenSF - Add record " + std::to_string(IsamError));
  ui_.ShowMess("Sighting cancelled");
  return false;
}

bool SightingFile::AddSightingRecord(const SightingRecType& record, int32_t& ref_nr) {
  last_add_error_ = 0;
  if (!BeginSightingAdds()) return false;
  single_add_ = true;
  bool added = AddOpenSightingRecord(record, ref_nr);
  single_add_ = false;
  if (!CloseSF()) ui_.ShowMess("Failed to close SF, adding record.");
  return added;
}

bool SightingFile::AddOpenSightingRecord(const SightingRecType& record, int32_t& ref_nr) {
  SightingRecType copy = record;
  copy.link = 0;
  std::string keys[4];
  for (int key_nr : kKeyOrderOfAdd) BuildSightingKey(copy, key_nr, keys[key_nr]);
  uint8_t bytes[kSightingRecSize];
  PackSighting(copy, bytes);

  int error = 0;
  calls_->AddRec(file_, ref_nr, bytes);
  if (!IsamOK) error = IsamError;
  // Keys already stored are taken out again when a later one fails, so no
  // index ever points at a record that is not there.
  std::vector<int> added;
  for (int key_nr : kKeyOrderOfAdd) {
    if (error != 0) break;
    calls_->AddKey(file_, key_nr, ref_nr, keys[key_nr]);
    if (IsamOK) {
      added.push_back(key_nr);
      continue;
    }
    error = IsamError;
    bool undone = true;
    for (int done : added) {
      calls_->DeleteKey(file_, done, ref_nr, keys[done]);
      undone = undone && IsamOK;
    }
    calls_->DeleteRec(file_, ref_nr);
    undone = undone && IsamOK;
    if (!undone) {
      // The file may now hold a key without its record: say so, so the user
      // rebuilds the indexes instead of trusting them.
      ui_.ShowMess("Could not undo a failed sighting add (error " + std::to_string(IsamError) +
                   ").\n\rPlease rebuild the sighting file indexes.");
    }
  }
  IsamError = 0;
  if (error != 0) ReportAddFailure(error);
  return error == 0;
}

bool SightingFile::AddOpenSightingRecords(std::span<const SightingRecType> records,
                                          std::vector<int32_t>& ref_nrs) {
  std::vector<uint8_t> block;
  std::vector<int32_t> numbers(kBlockRecords);
  for (size_t start = 0; start < records.size(); start += kBlockRecords) {
    const size_t count = std::min(kBlockRecords, records.size() - start);
    block.resize(count * kSightingRecSize);
    for (size_t i = 0; i < count; ++i) {
      SightingRecType copy = records[start + i];
      copy.link = 0;
      PackSighting(copy, block.data() + i * kSightingRecSize);
    }
    const auto stored = static_cast<size_t>(calls_->AddRecs(file_, block, numbers));
    // A block write that stopped part way stored the records before it: they
    // get their keys, and the first record not stored is the one refused.
    const int write_error = stored == count ? 0 : (IsamOK ? engine::kErrShortWrite : IsamError);
    int error = 0;
    // Keys in the order single adds make them; at the first failure the
    // record's own keys are taken out again.
    size_t keyed = 0;
    for (; keyed < stored; ++keyed) {
      std::string keys[4];
      for (int key_nr : kKeyOrderOfAdd)
        BuildSightingKey(records[start + keyed], key_nr, keys[key_nr]);
      int added[3];
      int added_count = 0;
      for (int key_nr : kKeyOrderOfAdd) {
        calls_->AddKey(file_, key_nr, numbers[keyed], keys[key_nr]);
        if (!IsamOK) {
          error = IsamError;
          break;
        }
        added[added_count++] = key_nr;
      }
      if (error != 0) {
        bool undone = true;
        for (int i = 0; i < added_count; ++i) {
          calls_->DeleteKey(file_, added[i], numbers[keyed], keys[added[i]]);
          undone = undone && IsamOK;
        }
        // The stored records without keys go again, last first, so the free
        // chain hands them out in their order next time.
        for (size_t i = stored; i-- > keyed;) {
          calls_->DeleteRec(file_, numbers[i]);
          undone = undone && IsamOK;
        }
        if (!undone) {
          ui_.ShowMess("Could not undo a failed sighting add (error " + std::to_string(IsamError) +
                       ").\n\rPlease rebuild the sighting file indexes.");
        }
        break;
      }
      ref_nrs.push_back(numbers[keyed]);
    }
    if (error == 0) error = write_error;
    if (error != 0) {
      IsamError = 0;
      ReportAddFailure(error);
      return false;
    }
  }
  return true;
}

bool SightingFile::DeleteSightingRecord(const SightingRecType& record, int32_t ref_nr) {
  std::string keys[4];
  for (int key_nr : kKeyOrderOfDelete) BuildSightingKey(record, key_nr, keys[key_nr]);
  std::vector<int> removed;
  auto put_back = [&] {
    bool restored = true;
    for (int key_nr : removed) {
      calls_->AddKey(file_, key_nr, ref_nr, keys[key_nr]);
      restored = restored && IsamOK;
    }
    if (!restored)
      ui_.ShowMess(
          "Could not restore the keys of the record.\n\rPlease rebuild the sighting file "
          "indexes.");
  };
  for (int key_nr : kKeyOrderOfDelete) {
    calls_->DeleteKey(file_, key_nr, ref_nr, keys[key_nr]);
    if (IsamOK) {
      removed.push_back(key_nr);
      continue;
    }
    int error = IsamError;
    ui_.ShowMess(std::string("Couldn't delete ") + KeyName(key_nr) + " key " +
                 std::to_string(error));
    put_back();
    IsamError = error;
    return false;
  }
  calls_->DeleteRec(file_, ref_nr);
  if (!IsamOK) {
    int error = IsamError;
    ui_.ShowMess("Record Delete Failed = " + std::to_string(error));
    put_back();
    IsamError = error;
    return false;
  }
  return true;
}

bool SightingFile::ReplaceOpenSightingRecord(const SightingRecType& stored,
                                             const SightingRecType& changed, int32_t ref_nr) {
  struct Move {
    int key_nr;
    std::string old_key, new_key;
  };
  std::vector<Move> moves;
  for (int key_nr : kKeyOrderOfAdd) {
    Move move{key_nr, {}, {}};
    BuildSightingKey(stored, key_nr, move.old_key);
    BuildSightingKey(changed, key_nr, move.new_key);
    if (move.old_key != move.new_key) moves.push_back(std::move(move));
  }
  // Each undo step runs whatever the state of the last call; the first error
  // is the one reported.
  auto undo = [&](size_t moved, bool old_removed) {
    const int error = IsamError;
    if (old_removed) calls_->AddKey(file_, moves[moved].key_nr, ref_nr, moves[moved].old_key);
    for (size_t i = moved; i-- > 0;) {
      calls_->DeleteKey(file_, moves[i].key_nr, ref_nr, moves[i].new_key);
      calls_->AddKey(file_, moves[i].key_nr, ref_nr, moves[i].old_key);
    }
    IsamOK = false;
    IsamError = error;
  };
  for (size_t i = 0; i < moves.size(); ++i) {
    calls_->DeleteKey(file_, moves[i].key_nr, ref_nr, moves[i].old_key);
    if (!IsamOK) {
      undo(i, false);
      return false;
    }
    calls_->AddKey(file_, moves[i].key_nr, ref_nr, moves[i].new_key);
    if (!IsamOK) {
      undo(i, true);
      return false;
    }
  }
  uint8_t bytes[kSightingRecSize];
  PackSighting(changed, bytes);
  calls_->PutRec(file_, ref_nr, bytes);
  if (!IsamOK) {
    undo(moves.size(), false);
    return false;
  }
  return true;
}

int64_t SightingFile::CountSightingRecords() {
  int64_t count = 0;
  if (IsOpen()) {
    count = engine::FileLen(file_) - 1;
  } else {
    std::error_code error;
    auto size = std::filesystem::file_size(name_ + file_names::kDataExtension, error);
    count = error ? 0 : static_cast<int64_t>(size / kSightingRecSize) - 1;
  }
  count = std::max<int64_t>(count, 0);
  ui_.WaitMeterTotal = count;
  return count;
}

}  // namespace quillo
