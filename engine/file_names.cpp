/*
 * Derives a record file's three file names: SplitName divides "A;B" into data and index parts,
 * MakeName puts each part's extension in place, and NamesOf joins them.
 */
#include "engine/file_names.h"

namespace quillo::engine {

void SplitName(const std::string& name, std::string& first, std::string& rest) {
  size_t cut = name.find(';');
  if (cut == std::string::npos) {
    first = name;
    rest = name;
    return;
  }
  first = name.substr(0, cut);
  rest = name.substr(cut + 1);
  size_t again = rest.find(';');
  if (again != std::string::npos) rest.resize(again);
}

std::string MakeName(const std::string& base, const std::string& ext) {
  size_t dot = base.rfind('.');
  size_t separator = base.find_last_of("/\\");
  // For "dir.v/SIGHTING" the last separator follows the dot, so the dot is a folder's and
  // "dir.v/SIGHTING.IX" results.
  if (dot != std::string::npos && (separator == std::string::npos || separator < dot)) {
    return base.substr(0, dot + 1) + ext;
  }
  return base + "." + ext;
}

RecordFileNames NamesOf(const std::string& name, const std::string& data_ext) {
  std::string data_name;
  std::string index_name;
  SplitName(name, data_name, index_name);
  return RecordFileNames{MakeName(data_name, data_ext), MakeName(index_name, "IX"),
                         MakeName(data_name, "DIA")};
}

}  // namespace quillo::engine
