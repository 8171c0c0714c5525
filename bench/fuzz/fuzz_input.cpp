/*
 * Splits a fuzzer's input into up to three file images and a trailing script, and writes them into
 * a scratch folder of this process. SplitInput calls TakeFile for the data, index and companion
 * files in that order, each taking bytes from the front of what is left; JoinInput writes the same
 * layout through PutFile. WriteRecordFile removes every file before writing it, so a file absent
 * from this input leaves nothing behind from an earlier one. ScratchFolder is built once per
 * process and first clears the folders of processes that have ended.
 */
#include "bench/fuzz/fuzz_input.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace quillo::fuzz {
namespace {

constexpr uint32_t kAbsent = 0xFFFFFFFF;

std::optional<std::span<const uint8_t>> TakeFile(std::span<const uint8_t>& rest) {
  // With fewer than 4 bytes left, everything is dropped: this file is absent, and the later files
  // and the script come out absent or empty too.
  if (rest.size() < 4) {
    rest = {};
    return std::nullopt;
  }
  // Little-endian. The top byte is widened to uint32_t before its shift, because a uint8_t
  // promotes to int and 0x80 << 24 would overflow a signed int.
  uint32_t length = rest[0] | rest[1] << 8 | rest[2] << 16 | static_cast<uint32_t>(rest[3]) << 24;
  rest = rest.subspan(4);
  if (length == kAbsent) return std::nullopt;
  // A length past the end is clipped: a length of 10 with 6 bytes left gives a 6-byte file and an
  // empty rest.
  auto file = rest.first(std::min<size_t>(length, rest.size()));
  rest = rest.subspan(file.size());
  return file;
}

void PutFile(std::vector<uint8_t>& out, const std::optional<std::span<const uint8_t>>& file) {
  // The length goes out low byte first, the order TakeFile reads it in.
  uint32_t length = file ? static_cast<uint32_t>(file->size()) : kAbsent;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(length >> shift));
  if (file) out.insert(out.end(), file->begin(), file->end());
}

void WriteOrRemove(const std::filesystem::path& path,
                   const std::optional<std::span<const uint8_t>>& bytes) {
  std::error_code ignored;
  // Errors are ignored, so a path that does not exist yet is not a failure.
  std::filesystem::remove(path, ignored);
  if (!bytes) return;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
}

const std::string kScratchPrefix = "quillo-fuzz-";

void RemoveFoldersOfEndedProcesses(const std::filesystem::path& base) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    // A name with no number after the prefix gives 0, which the pid > 0 test skips.
    pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + kScratchPrefix.size()));
    // kill with signal 0 sends nothing; only ESRCH, meaning no such process, marks a folder as
    // stale, so folders of living processes are kept.
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }
}

}  // namespace

FuzzFiles SplitInput(std::span<const uint8_t> input) {
  FuzzFiles files;
  files.data = TakeFile(input);
  files.index = TakeFile(input);
  files.companion = TakeFile(input);
  // The script is whatever follows the third file, and may be empty.
  files.script = input;
  return files;
}

std::vector<uint8_t> JoinInput(const FuzzFiles& files) {
  std::vector<uint8_t> out;
  PutFile(out, files.data);
  PutFile(out, files.index);
  PutFile(out, files.companion);
  out.insert(out.end(), files.script.begin(), files.script.end());
  return out;
}

std::string WriteRecordFile(const std::filesystem::path& folder, const FuzzFiles& files) {
  std::string name = (folder / "FUZZ").string();
  WriteOrRemove(name + ".DAT", files.data);
  WriteOrRemove(name + ".IX", files.index);
  WriteOrRemove(name + ".DIA", files.companion);
  // What a maintenance pass of an earlier input may have left.
  for (const char* extension : {".SAV", ".MSG"}) WriteOrRemove(name + extension, std::nullopt);
  return name;
}

const std::filesystem::path& ScratchFolder() {
  // Removed when the process ends normally. A fuzzer's worker that is stopped
  // leaves its folder behind; the next process clears those of the dead.
  struct Scratch {
    std::filesystem::path path;
    Scratch() {
      std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                       ? std::filesystem::path("/dev/shm")
                                       : std::filesystem::temp_directory_path();
      RemoveFoldersOfEndedProcesses(base);
      path = base / (kScratchPrefix + std::to_string(::getpid()));
      std::filesystem::create_directories(path);
    }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  // A function-local static, so the folder is made on the first call and removed by its destructor
  // at normal exit.
  static const Scratch scratch;
  return scratch.path;
}

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quillo::fuzz
