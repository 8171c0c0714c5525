#pragma once
// The range data: which nations each species occurs in. "RANGES.LST" of the
// data-set folder comes from an outside add-on, one 116-byte record a
// species, no header:
//
//   offset  size  field
//        0    37  English name, length byte + 36
//       37    35  scientific name, length byte + 34
//       72    40  nation bitmap: byte row - 1, bit column - 1 set = the
//                 species occurs in the nation of cell (row, column) of the
//                 range nation array ("WMARRAY.QLO", 40 rows of 8)
//      112     4  not used
//
// "RANGESUB.DAT" of the program folder renames range species to the master
// checklist's names: "<master name> * <range name>[;comment]", lines
// beginning with ";" are comments.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

constexpr size_t kRangeRecSize = 116;
inline constexpr char kRangeRenamesFile[] = "RANGESUB.DAT";

// A bit of the bitmap; rows 1..40, columns 1..8.
bool RangeCell(const RangeBitmapType& bitmap, int row, int column);
void SetRangeCell(RangeBitmapType& bitmap, int row, int column, bool on);

// The records of a "RANGES.LST" image. A length byte above its field is
// clamped to the field; `clamped` counts such names. False (nothing read)
// when the size is not a whole number of records.
bool ParseRangeRecords(std::string_view bytes, std::vector<RangeNodeType>& nodes, int& clamped);
std::string RangeRecordBytes(const RangeNodeType& node);

// The adjustments made to each record at load: the possessive "s' " becomes
// "s's ", the "Little Grebe" rule copies cell (40,7) as read into (39,1),
// and the three whole-nation cells are derived from their pairs.
void AdjustRangeRecord(RangeNodeType& node, bool little_grebe_rule);

struct RangeRename {
  std::string master_name;
  std::string range_name;
};
// One line of "RANGESUB.DAT"; false when it is a comment, skipped or no rename.
bool ParseRenameLine(const std::string& line, bool skip_old_renames, RangeRename& rename);
// Each node takes the first rename whose range name equals its name, once.
void ApplyRenames(std::vector<RangeNodeType>& nodes, const std::vector<RangeRename>& renames);

// Says that the checklist of `name` fills itself only from range data,
// which comes from elsewhere: this program neither makes nor ships it.
std::string NeedsRangeDataText(const std::string& name);

// Loads the range list of the data set; sets RangeDataLoaded. True when
// "RANGES.LST" was found and read.
bool LoadRangeList(AppState& state, UiServices& ui);

// The range bitmaps of species by name, searching on from the last hit as
// the master checklist and the range file are in the same order.
class RangeLookup {
 public:
  explicit RangeLookup(const std::vector<RangeNodeType>& nodes);
  // The bitmap of the first node of that name at or after the last hit,
  // else the first of that name; all zero when none.
  RangeBitmapType BitmapOf(const std::string& name);

 private:
  const std::vector<RangeNodeType>& nodes_;
  size_t cursor_ = 0;
  std::unordered_map<std::string, std::vector<size_t>> positions_;
};

// The kind of the Z-LIST's entries for a checklist: 0 all nations (needs
// range data), 1 all states or provinces; otherwise 2 and false after the
// messages.
bool CheckZListKinds(const AppState& state, UiServices& ui, uint8_t& kind);

}  // namespace quillo
