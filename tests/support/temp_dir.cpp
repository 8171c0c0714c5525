/*
 * Makes a new, uniquely named folder under the system's temporary folder for a test, and deletes
 * it with everything inside when destroyed.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace quillo::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillo-test-XXXXXX").string();
  // mkdtemp creates the folder and writes its unique suffix over the X's in pattern's own buffer.
  char* made = mkdtemp(pattern.data());
  path_ = made ? std::filesystem::path(made) : std::filesystem::path(pattern);
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal instead of throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quillo::test
