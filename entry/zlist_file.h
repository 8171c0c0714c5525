#pragma once
// A saved Z-LIST (".ZLF"): the list's entries as 37-byte records in list
// order, little-endian, packed, no header. An empty list is never saved.
//
//   offset  size  field
//        0    31  name          length byte + 30 characters: the place's name
//                               when the entry was added
//       31     2  place_number  signed
//       33     4  next          the link of the list in memory when the
//                               file was first written; we write 0 and never
//                               read it
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

constexpr size_t kZListRecSize = 37;

std::string ZListFileBytes(const std::vector<ZListEntry>& list);
// The entries of a file's bytes. False, with the reason in `error`, for a
// damaged file: a part record at the end or a name longer than 30.
bool ZListFromBytes(const std::string& bytes, std::vector<ZListEntry>& list, std::string* error);

// Writes the Z-LIST to `file` with a message that says so; false (with a
// message naming the file) when it could not be written. An empty list is
// not saved.
bool SaveZListFile(const AppState& state, UiServices& ui, const std::filesystem::path& file);
// Reads `file` and, when every entry still names its place, makes it the
// Z-LIST. A file that cannot be read, is damaged or no longer matches the
// places table leaves the list as it was, with a message; the file is kept.
bool LoadZListFile(AppState& state, UiServices& ui, const std::filesystem::path& file);

}  // namespace quillo
