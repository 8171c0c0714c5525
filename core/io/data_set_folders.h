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

// The signs a new data set's name may hold besides letters and digits.
inline constexpr char kDataSetNameSigns[] = "!#$%&'()-@^_`{}~";
// Whether a new data set's name may hold `ch` (a Windows-1252 byte): a
// letter A to Z or a to z (written as its capital), a digit or one of
// kDataSetNameSigns; no blank, period or letter beyond Z, so that the name
// is one folder name that every program and every backup takes alike. The
// name field, its OK and the making of the folder all ask this one rule.
bool DataSetNameCharacter(unsigned char ch);

// The names of the data-set folders directly in `prog_dir`, sorted; with
// `also`, the other folders it accepts too.
std::vector<std::string> DataSetFolderNames(
    const std::filesystem::path& prog_dir,
    const std::function<bool(const std::filesystem::path&)>& also = {});

}  // namespace quillo
