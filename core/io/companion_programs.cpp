/*
 * Finds the helper programs that quillo starts, and words the messages for one that is missing or
 * cannot be started. FindCompanionProgram tries the folder beside the program first, then the
 * program folder, and takes the first executable regular file it finds. The message texts show
 * each folder through Shown, which drops one trailing slash. CompanionSearchText names the program
 * folder only when it is a different folder from the first.
 */
#include "core/io/companion_programs.h"

#include <unistd.h>

#include <system_error>

#include "core/text/path_text.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

std::string Shown(const fs::path& folder) {
  std::string text = folder.string();
  // The size test keeps a lone "/" whole, so the root is shown as "/" rather than as empty text.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return PathText(text);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // equivalent gives false when it cannot compare the folders, for example when one does not
  // exist. The lexical test, with a slash appended to both, still treats "a/b", "a/b/" and "a/./b"
  // as the same folder.
  return fs::equivalent(a, b, error) || (a / "").lexically_normal() == (b / "").lexically_normal();
}

}  // namespace

fs::path FindCompanionProgram(const std::string& name, const fs::path& program_file_folder,
                              const fs::path& prog_dir) {
  for (const fs::path& folder : {program_file_folder, prog_dir}) {
    if (folder.empty()) continue;
    fs::path program = folder / name;
    std::error_code error;
    // A folder, or a file without execute permission, is passed over and the next folder is tried.
    if (fs::is_regular_file(program, error) && ::access(program.c_str(), X_OK) == 0) return program;
  }
  return {};
}

std::string CompanionSearchText(const fs::path& program_file_folder, const fs::path& prog_dir) {
  const bool beside = !program_file_folder.empty();
  // When both folders are the same, only the "beside Quillo" part is written, so one folder is
  // never named twice.
  const bool home = !prog_dir.empty() && !(beside && SameFolder(program_file_folder, prog_dir));
  std::string text;
  if (beside) text = "beside Quillo in " + Shown(program_file_folder);
  if (beside && home) text += " and ";
  if (home) text += "in the program folder " + Shown(prog_dir);
  return text;
}

std::string CompanionMissingStepText(const std::string& name, const fs::path& program_file_folder,
                                     const std::string& command) {
  return "Put the " + name + " program of this Quillo beside quillo" +
         (program_file_folder.empty() ? std::string() : " in " + Shown(program_file_folder)) +
         " (the build and the install put the four programs side by side), then choose " + command +
         " again.";
}

std::string CompanionBrokenStepText(const std::string& name, const fs::path& program,
                                    const std::string& command) {
  return "Replace " + PathText(program) + " with the " + name +
         " program of this Quillo (the build and the install put it beside quillo), then choose " +
         command + " again.";
}

}  // namespace quillo
