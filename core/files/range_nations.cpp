#include "core/files/range_nations.h"

#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

bool LoadRangeNations(AppState& state, UiServices& ui) {
  std::optional<std::filesystem::path> file =
      FindFileNoCase(state.ProgDir, file_names::kRangeNations);
  if (!file) {
    // Missing, or only out of reach (a folder that cannot be searched, say):
    // the user needs to know which.
    if (std::string why = UnreachableReason(state.ProgDir / file_names::kRangeNations);
        !why.empty()) {
      ui.ShowInfo("Failed reading WMARRAY.QLO\n\r" + why);
      return false;
    }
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
  // Blank lines at the end are no codes.
  while (lines.size() > static_cast<size_t>(kRangeNationCodes) && TrimBlanks(lines.back()).empty())
    lines.pop_back();
  if (lines.size() > static_cast<size_t>(kRangeNationCodes)) {
    // A line too many, wherever it is, moves every code after it to the
    // wrong nation; which one it is cannot be told.
    ui.ShowInfo("WMARRAY.QLO holds " + std::to_string(lines.size()) +
                " lines where its 320 nation codes belong, so the codes cannot be matched to "
                "their nations.\n\r" +
                PathText(*file) + "\n\rRestore the file from the installation - terminating.");
    return false;
  }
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
