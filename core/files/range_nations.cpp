#include "core/files/range_nations.h"

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"

namespace quillo {

bool LoadRangeNations(AppState& state, UiServices& ui) {
  std::optional<std::filesystem::path> file =
      FindFileNoCase(state.ProgDir, file_names::kRangeNations);
  if (!file) {
    ui.ShowInfo("File WMARRAY.QLO missing. Terminating.");
    return false;
  }
  std::string contents;
  std::string error;
  if (!ReadWholeFile(*file, contents, &error)) {
    ui.ShowInfo("Failed reading WMARRAY.QLO\n\r" + error);
    return false;
  }
  std::vector<std::string> lines = SplitLines(contents);
  for (int n = 1; n <= kRangeNationCodes; ++n) {
    state.RangeNationCodes[n] =
        n <= static_cast<int>(lines.size()) ? lines[n - 1].substr(0, 2) : "";
  }
  if (lines.size() < static_cast<size_t>(kRangeNationCodes)) {
    ui.ShowInfo("WMARRAY.QLO holds only " + std::to_string(lines.size()) +
                " of its 320 nation codes.");
  }
  return true;
}

bool SaveRangeNations(const std::filesystem::path& prog_dir, const RangeNationCodesType& codes,
                      std::string* error) {
  std::vector<std::string> lines;
  for (int n = 1; n <= kRangeNationCodes; ++n) lines.push_back(codes[n].substr(0, 2));
  return SaveTextLines(prog_dir, file_names::kRangeNations, lines, error);
}

}  // namespace quillo
