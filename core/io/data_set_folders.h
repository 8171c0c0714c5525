#pragma once
// What makes a folder a data set: an immediate sub-folder of the program
// folder that holds both the master checklist and the places table. The
// data-set menu, the backup window and the archiver's and restorer's lists
// offer the same folders.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

// Both "MASTER.QLO" and "PLACES.QLO" are in `folder` (any case).
bool IsDataSetFolder(const std::filesystem::path& folder);

// The names of the data-set folders directly in `prog_dir`, sorted; with
// `also`, the other folders it accepts too.
std::vector<std::string> DataSetFolderNames(
    const std::filesystem::path& prog_dir,
    const std::function<bool(const std::filesystem::path&)>& also = {});

}  // namespace quillo
