#pragma once
// Where a backup archive may go. An archive kept inside the data set it
// backs up is lost with it, so neither quillo's backup window nor the
// archiver ever proposes such a folder, and both refuse one chosen by hand.
#include <filesystem>
#include <string>

namespace quillo {

// True when `folder` is `data_set` or lies inside it, however either is
// spelled (relative, with a trailing "/", through a symbolic link).
bool InsideDataSet(const std::filesystem::path& folder, const std::filesystem::path& data_set);

// The user's home folder: $HOME, else the system's account entry; empty
// when neither names one.
std::filesystem::path UserHomeFolder();

// Where backups go when no usable default is set: `home`, unless it is no
// folder or lies inside the data set; then the folder that holds the data
// set. Empty only when neither is known.
std::filesystem::path DefaultDestinationOutside(const std::filesystem::path& data_set,
                                                const std::filesystem::path& home);

// The refusal of a destination inside the data set being backed up.
std::string InsideDataSetText(const std::filesystem::path& destination,
                              const std::filesystem::path& data_set);

}  // namespace quillo
