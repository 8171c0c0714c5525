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

// What to do when `name` could not be found: "Put the <name> program of
// this Quillo beside quillo in <folder> ..., then choose <command> again."
// (without the folder when `program_file_folder` is empty).
std::string CompanionMissingStepText(const std::string& name,
                                     const std::filesystem::path& program_file_folder,
                                     const std::string& command);

// What to do when `program`, found, could not be started: replace it with
// the one of this Quillo, then choose `command` again.
std::string CompanionBrokenStepText(const std::string& name, const std::filesystem::path& program,
                                    const std::string& command);

}  // namespace quillo
