#include "core/files/sighting_block_adder.h"

#include <span>
#include <utility>

namespace quillo {

SightingBlockAdder::SightingBlockAdder(SightingFile& file, Hooks hooks)
    : file_(file), hooks_(std::move(hooks)) {
  records_.reserve(SightingFile::kBlockRecords);
  tags_.reserve(SightingFile::kBlockRecords);
  ref_nrs_.reserve(SightingFile::kBlockRecords);
}

bool SightingBlockAdder::Add(const SightingRecType& record, int64_t tag) {
  if (stopped_) return false;
  records_.push_back(record);
  tags_.push_back(tag);
  if (records_.size() >= SightingFile::kBlockRecords) return Flush();
  return true;
}

bool SightingBlockAdder::Flush() {
  size_t done = 0;
  while (done < records_.size() && !stopped_) {
    ref_nrs_.clear();
    const std::span<const SightingRecType> rest(records_.data() + done, records_.size() - done);
    const bool all = file_.AddOpenSightingRecords(rest, ref_nrs_);
    for (size_t i = 0; i < ref_nrs_.size(); ++i) {
      if (hooks_.stored) hooks_.stored(tags_[done + i], ref_nrs_[i], records_[done + i]);
    }
    done += ref_nrs_.size();
    if (all || done >= records_.size()) break;
    // The first record not stored is the one refused; the ones after it were
    // taken out again and go in with the next try.
    const bool go_on = !hooks_.refused || hooks_.refused(tags_[done], records_[done]);
    ++done;
    if (!go_on) stopped_ = true;
  }
  records_.clear();
  tags_.clear();
  return !stopped_;
}

}  // namespace quillo
