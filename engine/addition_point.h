#pragma once
// Taking back what a run of additions wrote to a record file whose program
// died before the run was over. The crash rule alone (the changed flag, then
// a rebuild) keeps every record such a run had written; a run that must be
// all or nothing takes a point first and, when it is found cut short, puts
// the data file back to it.
//
// Additions take the records of the free chain first, head first, then
// append (data_file.h). So the data file at a point is known from its
// header, the first records of its free chain with their links, and its
// length: UndoAdditions writes those links and that header back and cuts the
// file to that length. Whatever a record taken from the chain held before
// is of no one's use (the record was deleted), so only its link is kept.
// The index file is left as it stands: it names records that are gone, and
// must be built again from the data file.
//
// Every call takes the data file's path ("<folder>/SIGHTING.DAT"), works on
// the file itself, whether or not the engine runs, and leaves
// IsamOK/IsamError as they were; the record file must not be open.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo::engine {

struct AdditionPoint {
  // The records additions leave alone (the first and last 128 of the file
  // at the point, less those of the chain), as one FNV-1a hash: a file put
  // in its place since (restored from another backup, another data set's)
  // is never cut to this file's point.
  uint64_t fingerprint = 0;
  // The data header, changed flag included.
  std::array<uint8_t, 21> header{};
  // The first records of the free chain, head first, and the link of the
  // last of them (where the chain went on; -1 at its end).
  std::vector<int32_t> chain;
  int32_t chain_rest = -1;
  bool operator==(const AdditionPoint&) const = default;
};

// The point of the data file with at most `reuse` records of its free
// chain (the most records the run can take; -1: the whole chain). False
// with `error` naming the file and the fault: missing, unreadable, marked as
// being changed, a header that does not describe it, a damaged chain.
bool TakeAdditionPoint(const std::string& data_file, int32_t reuse, AdditionPoint& point,
                       std::string* error);

enum class AdditionsSince {
  kNone,      // the header as at the point, not marked changed: nothing written
  kClosed,    // changed since, and closed properly: the run was over
  kLeftOpen,  // marked changed: its program died with it open
};
// What the data file shows of additions since `point`. False with
// `error` when it cannot be read.
bool AdditionsSincePoint(const std::string& data_file, const AdditionPoint& point,
                         AdditionsSince& since, std::string* error);

// Whether the data file is the one `point` was taken of, and could have
// come from it by additions alone (same record length, not shorter). False
// with `error` saying why not.
bool PointFitsFile(const std::string& data_file, const AdditionPoint& point, std::string* error);

// Puts the data file back as it was at `point`: the chain's links, then
// the length, then the header, each on disk before the next, so a second
// run after a crash half way does it again whole. With `mark_changed` the
// header carries the changed flag, so that the next open is refused until
// the index file is built again. Refuses a file PointFitsFile refuses.
bool UndoAdditions(const std::string& data_file, const AdditionPoint& point, bool mark_changed,
                   std::string* error);

// The live records the header of the point counts (deleted ones left out).
int64_t LiveRecords(const AdditionPoint& point);

// The point as one line of text, and back; false for a text that is not one.
std::string AdditionPointText(const AdditionPoint& point);
bool ParseAdditionPoint(const std::string& text, AdditionPoint& point);

}  // namespace quillo::engine
