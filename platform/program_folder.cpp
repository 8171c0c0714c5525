/*
 * Picks the program folder from four sources, in order: QUILLO_HOME, the executable's folder when
 * it holds the states file, XDG_DATA_HOME, then HOME's .local/share. Each choice records which
 * source won. ProgramFolderProblem then checks that choice and builds the text shown when it is
 * not a folder.
 */
#include "platform/program_folder.h"

#include <cstdlib>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/path_text.h"

namespace quillo {

namespace fs = std::filesystem;

ProgramFolderChoice ChooseProgramFolder(const fs::path& executable_folder) {
  // A set but empty QUILLO_HOME counts as unset.
  if (const char* home = std::getenv("QUILLO_HOME"); home && *home)
    return {home, ProgramFolderFrom::kQuilloHome};
  // An empty executable folder skips straight to the data home.
  if (!executable_folder.empty() && FindFileNoCase(executable_folder, file_names::kStates))
    return {executable_folder, ProgramFolderFrom::kExecutableFolder};
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    return {fs::path(data) / "quillo", ProgramFolderFrom::kDataHome};
  // Without HOME the path is relative to the working folder: ./.local/share/quillo.
  const char* user_home = std::getenv("HOME");
  return {fs::path(user_home ? user_home : ".") / ".local" / "share" / "quillo",
          ProgramFolderFrom::kDataHome};
}

fs::path FindProgramFolder(const fs::path& executable_folder) {
  return ChooseProgramFolder(executable_folder).folder;
}

std::string ProgramFolderProblem(const ProgramFolderChoice& choice) {
  std::error_code error;
  const fs::file_status status = fs::status(choice.folder, error);
  // A missing path comes back through `error`, so the checks below read both `error` and `status`.
  if (!error && fs::is_directory(status)) return {};
  // The whole path, so that a mistyped or relative name shows where it led.
  std::error_code unresolved;
  fs::path shown = fs::absolute(choice.folder, unresolved).lexically_normal();
  if (unresolved) shown = choice.folder;
  const bool named = choice.from == ProgramFolderFrom::kQuilloHome;
  std::string text = "The program folder " + PathText(shown);
  if (named) text += ", which QUILLO_HOME names,";
  // A missing path, or a parent that is a file, falls through to "does not exist". Any other
  // error, such as denied access, is told as unreachable.
  if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
    return text + " cannot be reached: " + error.message() + ".";
  const std::string make =
      "./run.sh in Quillo's source folder makes it and starts Quillo on it, or "
      "build/release/data/quillo_make_home " +
      PathText(shown) + " there makes it.";
  // Reached with no error, so something stands there that is not a folder.
  if (fs::exists(status)) {
    text += " is a file, not a folder.";
    return text + (named ? "\n\rSet QUILLO_HOME to your program folder."
                         : "\n\rMove that file away, then make the program folder: " + make);
  }
  text += " does not exist.";
  if (named) return text + "\n\rCheck QUILLO_HOME, or make the program folder: " + make;
  return text + "\n\rMake it: " + make +
         " To keep the program folder elsewhere, name it in QUILLO_HOME.";
}

}  // namespace quillo
