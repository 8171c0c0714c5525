#include "reports/report_file_names.h"

#include <algorithm>
#include <system_error>

#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

bool EndsWithNoCase(const std::string& name, const std::string& ending) {
  // A name needs something before its ending: ".pdf" alone is a name.
  return name.size() > ending.size() &&
         AsciiLower(name.substr(name.size() - ending.size())) == AsciiLower(ending);
}

}  // namespace

fs::path ReportFileName(const fs::path& chosen, const std::vector<std::string>& endings) {
  if (chosen.empty() || !chosen.has_filename()) return {};
  const std::string typed = chosen.filename().string();
  // A blank typed before or after the name, or a dot left at its end,
  // would stay in the file's name, where the user never sees it.
  const size_t begin = typed.find_first_not_of(" \t");
  const size_t end = typed.find_last_not_of(" \t.");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
  std::string name = typed.substr(begin, end - begin + 1);
  const bool has_ending =
      std::any_of(endings.begin(), endings.end(),
                  [&name](const std::string& e) { return EndsWithNoCase(name, e); });
  if (!has_ending && !endings.empty()) name += endings.front();
  return chosen.parent_path() / name;
}

bool ConfirmExtendedFileReplace(UiServices& ui, const fs::path& chosen, const fs::path& file) {
  std::error_code ec;
  if (file == chosen || !fs::exists(file, ec)) return true;
  ui.ConfirmNoDefault = true;
  return ui.Confirm(PathText(file) + " already exists.\n\rDo you want to replace it?");
}

fs::path ChooseReportFile(UiServices& ui, const std::function<fs::path()>& choose,
                          const std::vector<std::string>& endings) {
  for (;;) {
    const fs::path chosen = choose ? choose() : fs::path();
    if (chosen.empty()) return {};
    const fs::path file = ReportFileName(chosen, endings);
    if (file.empty()) return {};
    if (ConfirmExtendedFileReplace(ui, chosen, file)) return file;
  }
}

}  // namespace quillo
