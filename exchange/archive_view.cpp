/*
 * Builds the rows and summary texts of a backup archive's listing and decides which of its files
 * may be opened. LoadArchiveView resets the view and reads the entries unless the file is empty.
 * It keeps each file entry's base name, date and sizes, sorts the rows by name ignoring case, and
 * formats the totals and a compression ratio. ViewableFile and ArchiveToView gate opening by
 * extension and by existence, telling the user when they refuse.
 */
#include "exchange/archive_view.h"

#include <algorithm>
#include <cstdio>

#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "exchange/zip_archive.h"

namespace quillo {

namespace fs = std::filesystem;

// Uses local time, as two-digit month and day and a four-digit year with slashes between: ten
// characters in a 16-byte buffer.
std::string ShortDate(std::time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%Y", &local);
  return text;
}

bool LoadArchiveView(const fs::path& archive, ArchiveView& view, std::string* error) {
  view = ArchiveView{};
  std::vector<ArchiveEntry> entries;
  std::error_code size_error;
  // A file of no bytes is shown as an archive without entries.
  bool empty_file = fs::file_size(archive, size_error) == 0 && !size_error;
  if (!empty_file && !ReadArchiveEntries(archive, entries, error)) return false;
  for (const ArchiveEntry& entry : entries) {
    if (entry.folder) continue;
    std::string name = entry.name;
    // Backslashes become slashes, so the base name is taken after either kind: dir\sub\A.TXT shows
    // as A.TXT.
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    view.rows.push_back({name, ShortDate(entry.modified),
                         WithThousands(static_cast<long>(entry.size)),
                         WithThousands(static_cast<long>(entry.compressed_size))});
    view.data_size += entry.size;
  }
  // The stable sort keeps archive order among names that differ only in case.
  std::stable_sort(view.rows.begin(), view.rows.end(),
                   [](const ArchiveViewRow& a, const ArchiveViewRow& b) {
                     return AsciiLower(a.name) < AsciiLower(b.name);
                   });
  // If the size cannot be read it counts as 0, which gives a ratio of 0.00.
  uintmax_t size = fs::file_size(archive, size_error);
  view.archive_size = size_error ? 0 : size;
  view.data_size_text = "Data size = " + WithThousands(static_cast<long>(view.data_size));
  view.archive_size_text =
      "Compressed archive size = " + WithThousands(static_cast<long>(view.archive_size));
  // An archive of empty files packs nothing: its ratio reads 0.00 rather
  // than dividing by zero.
  float ratio =
      view.archive_size == 0 || view.data_size == 0
          ? 0.0f
          : 1.0f / (static_cast<float>(view.archive_size) / static_cast<float>(view.data_size));
  char text[32];
  // The ratio is data size over archive size: 1000 bytes of data in a 250-byte archive prints 4.00
  // : 1.
  std::snprintf(text, sizeof text, "%3.2f", static_cast<double>(ratio));
  view.ratio_text = std::string("Compression ratio = ") + text + " : 1";
  return true;
}

std::optional<fs::path> ViewableFile(const std::string& name, const fs::path& folder,
                                     UiServices& ui) {
  // The extension is what follows the last dot, upper-cased, so a.b.pdf counts as PDF and a name
  // with no dot is refused.
  size_t point = name.rfind('.');
  std::string extension = point == std::string::npos ? std::string() : name.substr(point + 1);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (extension == "PDF" || extension == "TXT" || extension == "RTF" || extension == "HTML") {
    return folder / name;
  }
  ui.ShowInfo(
      "You can \"open,\" or \"view\" only .TXT, .PDF, .RTF, and .HTML files in a backup "
      "archive.\n\rQuillo 6 data files are binary and can be used only by Quillo 6.");
  return std::nullopt;
}

bool ArchiveToView(const fs::path& archive, UiServices& ui) {
  std::error_code error;
  // An error while checking counts as absent, so the message is shown.
  if (fs::exists(archive, error)) return true;
  ui.ShowInfo("That archive " + PathText(archive) + " does not exist");
  return false;
}

}  // namespace quillo
