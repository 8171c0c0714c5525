#pragma once
// Every file that is rewritten whole goes through here: the new contents go
// to a temporary file in the same folder, which is flushed to disk; the
// previous file is kept as its backup copy; then the new file is renamed into
// place. A crash at any moment leaves either the old or the new file under
// the real name, never neither, and never a half-written one.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quillo {

// The backup name of a file: its extension replaced by ".BKP"
// ("PLACES.QLO" -> "PLACES.BKP").
std::filesystem::path BackupPathFor(const std::filesystem::path& target);

struct ReplaceOptions {
  // Where the previous copy goes; empty means BackupPathFor(target).
  std::filesystem::path backup;
  // False: the previous copy is simply replaced, no backup is kept.
  bool keep_backup = true;
};

// Writes `contents` as the new `target`. On failure the old file is untouched,
// nothing is left behind and `error` (when given) names the file and the cause.
bool ReplaceFileSafely(const std::filesystem::path& target, std::string_view contents,
                       std::string* error = nullptr, const ReplaceOptions& options = {});

// The same with contents produced piece by piece: `write` is called with a
// sink that appends bytes; returning false from `write` abandons the save.
using ByteSink = std::function<void(std::string_view)>;
bool ReplaceFileSafely(const std::filesystem::path& target,
                       const std::function<bool(const ByteSink&)>& write,
                       std::string* error = nullptr, const ReplaceOptions& options = {});

// Whole file into memory; false (with `error`) when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& contents,
                   std::string* error = nullptr);

}  // namespace quillo
