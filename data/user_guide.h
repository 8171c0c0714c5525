#pragma once
// The user guide that Help > Contents opens: "QUILLO6.html" with its
// pictures in "QUILLO6_files/", both in the program folder. The builder
// installs them in every program folder it makes; an existing program folder
// gets whichever of them is missing. A file already there is never replaced:
// the user may have changed it.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo::data {

inline constexpr char kUserGuideFile[] = "QUILLO6.html";
inline constexpr char kUserGuidePictures[] = "QUILLO6_files";

// Copies the guide and its pictures from `source` (a folder holding both)
// into `prog_dir`, each file only where none of that name exists.
// `installed` gets the files copied, relative to `prog_dir`. False with a
// message naming the file at fault.
bool InstallUserGuide(const std::filesystem::path& prog_dir, const std::filesystem::path& source,
                      std::vector<std::string>* installed, std::string* error);

}  // namespace quillo::data
