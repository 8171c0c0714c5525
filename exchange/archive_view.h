#pragma once
// The rules of the archive viewer: one row per file of an archive, the
// totals and the compression ratio, and what a click on a row does.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/ui_services.h"

namespace quillo {

struct ArchiveViewRow {
  std::string name;      // the file name without its stored folders (UTF-8)
  std::string modified;  // "MM/DD/YYYY"
  std::string original_size;
  std::string compressed_size;
};

struct ArchiveView {
  std::vector<ArchiveViewRow> rows;  // sorted by name
  uint64_t data_size = 0;
  uint64_t archive_size = 0;
  std::string data_size_text;     // "Data size = 1,234"
  std::string archive_size_text;  // "Compressed archive size = 567"
  std::string ratio_text;         // "Compression ratio = 2.18 : 1"
};

// A stored time as the viewer and the backup questions show it.
std::string ShortDate(std::time_t time);

// Reads the archive's entries (folders left out); false with `error` when it
// cannot be read.
bool LoadArchiveView(const std::filesystem::path& archive, ArchiveView& view, std::string* error);

// The file a click on `name` opens: the file of that name in `folder` when
// its extension is PDF, TXT, RTF or HTML (any case); otherwise the
// information that data files cannot be viewed is shown and nothing opens.
std::optional<std::filesystem::path> ViewableFile(const std::string& name,
                                                  const std::filesystem::path& folder,
                                                  UiServices& ui);

// "That archive <path> does not exist" when it is missing; true when it exists.
bool ArchiveToView(const std::filesystem::path& archive, UiServices& ui);

}  // namespace quillo
