#include "core/files/print_prefs.h"

#include <algorithm>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"

namespace quillo {
namespace {

const char kAdvice[] = "Perform Options | Save Current Print Options As Preference";

}  // namespace

bool LoadPrintPrefs(AppState& state, UiServices& ui) {
  if (state.PrintPrefsChanged) return true;
  state.PrintOpts.fill(0);
  std::optional<std::filesystem::path> file =
      FindFileNoCase(state.DataDir, file_names::kPrintPrefs);
  std::string bytes;
  std::string error;
  if (!file) error = UnreachableReason(state.DataDir / file_names::kPrintPrefs);
  if (!file && error.empty()) {
    ui.ShowInfo("Required file PRTPREF.QLO MISSING.");
    return false;
  }
  // There but unreadable: the reason, not "missing".
  if (!error.empty() || !ReadWholeFile(*file, bytes, &error)) {
    ui.ShowInfo("Failed reading PRTPREF.QLO\n\r" + error);
    return false;
  }
  size_t records = bytes.size() / kPrintOptSize;
  // Each record read replaces the one before, so the last one stays.
  if (records > 0) {
    auto last = bytes.begin() + static_cast<std::ptrdiff_t>((records - 1) * kPrintOptSize);
    std::copy(last, last + kPrintOptSize, state.PrintOpts.begin());
  }
  if (bytes.size() % kPrintOptSize != 0) {
    ui.ShowInfo("Failed reading Print Preference file: PRTPREF.QLO ends in part of a record.");
    ui.ShowInfo(kAdvice);
    return false;
  }
  if (records != 1) {
    ui.ShowInfo("Failure reading Print Preference File");
    ui.ShowInfo(kAdvice);
    return false;
  }
  return true;
}

bool SavePrintPrefs(AppState& state, UiServices& ui) {
  std::filesystem::path file = FileInFolder(state.DataDir, file_names::kPrintPrefs);
  std::string bytes(state.PrintOpts.begin(), state.PrintOpts.end());
  ReplaceOptions options;
  options.calls = state.SaveFileCalls;
  ReplaceResult result = ReplaceFile(file, bytes, options);
  if (result.saved) {
    state.PrintPrefsChanged = false;
    return true;
  }
  // Each step is reported as it ends: a file that could not be made was not
  // written either; a file that was not made needs no closing.
  switch (result.failed_step) {
    case ReplaceStep::kWrite:
      ui.ShowMess("Failed writing PRTPREF.QLO\n\r" + result.error);
      break;
    case ReplaceStep::kClose:
      ui.ShowMess("Failure closing PrintPref file\n\r" + result.error);
      break;
    default:
      ui.ShowMess("Failed re-write PrintPref file.\n\r" + result.error);
      ui.ShowMess("Failed writing PRTPREF.QLO\n\rThe print preferences were not saved.");
      break;
  }
  return false;
}

}  // namespace quillo
