#pragma once
// The names of a record file's files. A record file is named by one text: the
// path without extension ("<folder>/SIGHTING"), or "A;B" for a data file A and
// an index file B. Paths are kept whole, whatever their length.
#include <string>

namespace quillo::engine {

// Cuts name at the first ";": data name before, index name after (itself cut
// at a further ";"); without ";" both are name.
void SplitName(const std::string& name, std::string& first, std::string& rest);
// Replaces the extension of base by ext, or appends "." + ext when base has
// none. Both "/" and "\" separate folders, so a dot in a folder name is not
// an extension.
std::string MakeName(const std::string& base, const std::string& ext);

// Name.RBD: present from the moment a rebuild (or restructure) sets the old
// data file aside as Name.SAV until the new one has its indexes. It tells the
// next rebuild that a Name.SAV beside an unfinished Name.DAT is its own.
inline constexpr const char* kRebuildMarkerExt = "RBD";

struct RecordFileNames {
  std::string data;       // data name + "DAT"
  std::string index;      // index name + "IX"
  std::string companion;  // data name + "DIA"
};
// data_ext is "DAT" but for the empty index file a reindex makes, whose
// throw-away data file takes the extension "MSG".
RecordFileNames NamesOf(const std::string& name, const std::string& data_ext = "DAT");

}  // namespace quillo::engine
