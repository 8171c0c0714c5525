#pragma once
// One run of the converter on a data set, without windows: read the old set,
// count the comment numbers, build the new files beside the set and swap
// them in (the crash-safe order is in core/files/data_set_lift.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files/data_set_lift.h"
#include "tools/lifton/old_data_set.h"
#include "tools/lifton/record_conversions.h"

namespace quillo {
class UiServices;
}

namespace quillo::lifton {

// At most this many comments of each kind are listed in the distribution
// window; the count says how many there are in all.
constexpr size_t kListedCommentsMax = 2000;

// The comments of one kind that the pre-scan lists.
struct ListedComments {
  std::vector<std::string> comments;  // the first kListedCommentsMax
  int64_t count = 0;                  // all of them
  void Add(const std::string& comment) {
    if (comments.size() < kListedCommentsMax) comments.push_back(comment);
    ++count;
  }
};

// The distribution of the numbers at the start of the live records' comments.
struct QuantityCounts {
  // 1; 2 to 10; 11 to 100; 101 to 1,000; 1,001 to 10,000; 0 or above 10,000.
  std::array<int64_t, 6> buckets{};
  int64_t live = 0;
  // Numbers above 1,000, likely addresses typed at the start of a comment.
  ListedComments large;
  // Numbers that cannot be a quantity (0, above 65,535, more than 5 digits):
  // such a record gets the quantity 1.
  ListedComments invalid;
};
int QuantityBucket(uint16_t quantity);

using LiftProgress = std::function<void(int64_t done, int64_t total)>;
// Told as the pre-scan goes; false stops it, its counts then partial.
using ScanProgress = std::function<bool(int64_t done, int64_t total)>;

class DataSetLiftRun {
 public:
  DataSetLiftRun(UiServices& ui, std::filesystem::path data_dir, std::filesystem::path old_dir);

  // Reads the old set (its version decided by DetectDataSetVersion). False
  // with Error() when it cannot be converted; nothing was written.
  bool ReadOldSet();
  DataSetVersion Version() const { return version_; }
  int64_t LiveCount() const { return static_cast<int64_t>(sightings_.live.size()); }

  // The pre-scan: the counts, and the comments with large numbers or numbers
  // that cannot be quantities, for the distribution window to list once.
  QuantityCounts ScanCommentQuantities(const ScanProgress& progress = {});

  // The data set already holds sightings (its "SIGHTING.DAT" is longer than a
  // header and one record).
  bool DataSetHasSightings() const;

  // Builds and checks every new file in the staging folder under the STAGING
  // marker. False with Error(); the set itself is untouched.
  bool Stage(const QuantityOptions& options, const LiftProgress& progress = {});
  // Moves the replaced files to the kept folder and the new ones in.
  bool Swap();
  // After a failed Stage: the staging folder and the marker go again.
  void AbandonStaging();

  const std::string& Error() const { return error_; }
  const LiftSwapPlan& Plan() const { return plan_; }
  // Names of version 4 places that could not be renumbered or are not linked.
  const std::vector<std::string>& PlaceReports() const { return place_reports_; }
  // Called after each staged file and each move (tests end the process there).
  std::function<void()> after_step;

 private:
  bool StageFile(const std::string& name, const std::string& bytes);
  bool CopyOtherFiles();
  bool BuildSightingFile(const QuantityOptions& options, const LiftProgress& progress);
  bool CheckStaged();
  void Step() {
    if (after_step) after_step();
  }

  UiServices& ui_;
  std::filesystem::path data_dir_;
  std::filesystem::path old_dir_;
  std::filesystem::path staged_;
  DataSetVersion version_ = DataSetVersion::kNotADataSet;
  OldSightingFile sightings_;
  std::string places_v5_;
  std::vector<std::string> place_reports_;
  LiftSwapPlan plan_;
  std::string error_;
};

}  // namespace quillo::lifton
