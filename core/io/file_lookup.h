#pragma once
// Files we write keep the upper-case names of the formats; files that came
// from elsewhere (a data set copied from another system) may have any case.
#include <filesystem>
#include <optional>
#include <string>

namespace quillo {

// The path of `name` in `folder`: the exact spelling when it exists, else the
// first entry whose name matches without regard to ASCII case. Nothing when
// neither exists.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name);

// The path to use for `name` in `folder`: an existing file of any case, else
// the name as given (for creating it).
std::filesystem::path FileInFolder(const std::filesystem::path& folder, const std::string& name);

bool EqualNoCase(const std::string& a, const std::string& b);

// Why `path` cannot be looked at (a link loop, a folder that may not be
// searched), as "Cannot read <path>: <reason>"; empty when it is there or
// simply does not exist. Tells an unreadable file from a missing one.
std::string UnreachableReason(const std::filesystem::path& path);

}  // namespace quillo
