#pragma once
// One run of the converter on a data set, without windows: read the old set,
// count the comment numbers, build the new files beside the set and swap
// them in (the crash-safe order is in core/files/data_set_lift.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/files/data_set_lift.h"
#include "tools/lifton/old_data_set.h"
#include "tools/lifton/record_conversions.h"

namespace quillo {
class UiServices;
}

namespace quillo::lifton {

// The distribution of the numbers at the start of the live records' comments.
struct QuantityCounts {
  // 1; 2 to 10; 11 to 100; 101 to 1,000; 1,001 to 10,000; 0 or above 10,000.
  std::array<int64_t, 6> buckets{};
  int64_t live = 0;
};
int QuantityBucket(uint16_t quantity);

using LiftProgress = std::function<void(int64_t done, int64_t total)>;

class DataSetLiftRun {
 public:
  DataSetLiftRun(UiServices& ui, std::filesystem::path data_dir, std::filesystem::path old_dir);

  // Reads the old set (its version decided by DetectDataSetVersion). False
  // with Error() when it cannot be converted; nothing was written.
  bool ReadOldSet();
  DataSetVersion Version() const { return version_; }
  int64_t LiveCount() const { return static_cast<int64_t>(sightings_.live.size()); }

  // The pre-scan: counts and, through `rule`, the questions about large and
  // invalid numbers.
  QuantityCounts ScanCommentQuantities(QuantityRule& rule, const LiftProgress& progress = {});

  // The data set already holds sightings (its "SIGHTING.DAT" is longer than a
  // header and one record).
  bool DataSetHasSightings() const;

  // Builds and checks every new file in the staging folder under the STAGING
  // marker. False with Error(); the set itself is untouched.
  bool Stage(const QuantityOptions& options, QuantityRule* rule, const LiftProgress& progress = {});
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
  bool BuildSightingFile(const QuantityOptions& options, QuantityRule* rule,
                         const LiftProgress& progress);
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
