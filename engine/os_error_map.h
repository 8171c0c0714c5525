#pragma once
// The one place where operating-system errors (errno) become engine error
// numbers. The engine's numbers were defined for a small set of failure
// kinds; each errno is first sorted into one of those kinds, then the kind and
// the step that failed give the number.
#include <string>

namespace quillo::engine {

enum class FileStep {
  kOpen,
  kCreate,
  kDeleteOrRename,
  kReadWrite,  // read, write, position, length, truncate, flush, close
};

// `path` lets a missing file be told apart from a missing folder: Linux
// reports both as ENOENT.
int EngineErrorFor(FileStep step, int os_error, const std::string& path);

}  // namespace quillo::engine
