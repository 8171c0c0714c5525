#pragma once
// What the entry windows call in the listings and reports. Each member is
// filled in by the reports code when it exists; an empty member is not built
// yet, and the buttons that need it stay disabled rather than pretend.
#include <functional>
#include <string>
#include <vector>

namespace quillo {

struct AppState;
class UiServices;

inline constexpr int kFieldNoteReport = 17;

struct ReportServices {
  // The print options window for report `kind`; false when it was cancelled.
  std::function<bool(AppState&, UiServices&, int kind)> GetPrintOptions;
  // Prints the lines of a field note (report kind 17) to the destination the
  // options chose; false when the print was cancelled.
  std::function<bool(AppState&, UiServices&, const std::vector<std::string>& lines)> PrintNote;
};

}  // namespace quillo
