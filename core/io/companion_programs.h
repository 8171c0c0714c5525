#pragma once
// Where quillo finds the programs it starts, the restorer and the converter:
// beside itself first (the bin/ folder of a build, or of an install), else in
// the program folder. The messages for a program found in neither name both
// folders, so that the user sees where it was expected.
#include <filesystem>
#include <string>

namespace quillo {

// `name` in the first of the two folders where it is an executable file;
// empty when neither has it. An empty folder is skipped.
std::filesystem::path FindCompanionProgram(const std::string& name,
                                           const std::filesystem::path& program_file_folder,
                                           const std::filesystem::path& prog_dir);

// Where it was looked for, for the message that it is missing: "beside
// Quillo in <folder> and in the program folder <folder>" (either part alone
// when the other folder is empty or the same).
std::string CompanionSearchText(const std::filesystem::path& program_file_folder,
                                const std::filesystem::path& prog_dir);

}  // namespace quillo
