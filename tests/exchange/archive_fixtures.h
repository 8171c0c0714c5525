#pragma once
// Small folder trees and hand-made archives for the backup tests.
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace quillo::test {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& file, const std::string& contents) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

// `size` bytes that do not compress, the same for the same `seed`: a file
// of them takes a backup many steps of its meter to pack and read back.
inline std::string Noise(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  return bytes;
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file, folder and link under `root` with its contents (links: their
// target), so a test sees any change anywhere in the tree.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[name + "/"] = "";
    } else {
      tree[name] = ReadFile(it->path());
    }
  }
  return tree;
}

// The same with each file's time of last writing: a folder only read, as
// a backup reads the data set, keeps both.
inline std::map<std::string, std::string> SnapshotWithTimes(const fs::path& root) {
  std::map<std::string, std::string> tree = Snapshot(root);
  for (auto& [name, contents] : tree) {
    if (name.ends_with("/") || contents.starts_with("-> ")) continue;
    contents += "@" + std::to_string(fs::last_write_time(root / name).time_since_epoch().count());
  }
  return tree;
}

// One entry of a hand-made archive.
struct MadeEntry {
  std::string name;
  std::string contents;
  bool symlink = false;
  bool utf8_flag = false;  // false: the name is stored raw, without the flag
  bool store = false;      // no compression (so its bytes can be found and spoiled)
};

// Writes the entries with libzip exactly as named: no checks, so that any
// hostile name can be made.
inline bool MakeArchive(const fs::path& file, const std::vector<MadeEntry>& entries) {
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) return false;
  for (const MadeEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(zip, entry.contents.data(), entry.contents.size(), 0);
    zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source,
                                     entry.utf8_flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW);
    if (index < 0) {
      zip_source_free(source);
      zip_discard(zip);
      return false;
    }
    auto at = static_cast<zip_uint64_t>(index);
    if (entry.store) zip_set_file_compression(zip, at, ZIP_CM_STORE, 0);
    if (entry.symlink) {
      zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, (0120777u << 16));
    }
  }
  return zip_close(zip) == 0;
}

// Rewrites the uncompressed size that both headers of entry `name` declare.
inline void DeclareSize(const fs::path& archive, const std::string& name, uint32_t size) {
  std::string bytes = ReadFile(archive);
  auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  for (size_t at = 0; (at = bytes.find("PK", at)) != std::string::npos; ++at) {
    if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, name.size(), name) == 0) {
      put(at + 22);
    } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 &&
               bytes.compare(at + 46, name.size(), name) == 0) {
      put(at + 24);
    }
  }
  WriteFile(archive, bytes);
}

// Makes `file` unreadable while it lives. Root reads any file, so a test
// running as root meanwhile takes the identity of an unprivileged user
// (nobody); the tree under `root` is opened to that user first, so that
// everything else in it still reads and writes. Active() is false when
// neither way is open, and the test cannot go on.
class UnreadableFile {
 public:
  UnreadableFile(const fs::path& root, const fs::path& file) : file_(file) {
    if (::geteuid() == 0) {
      ::chmod(root.c_str(), 0777);
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink()) continue;
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
      }
    }
    ::chmod(file.c_str(), 0);
    if (::geteuid() == 0) switched_ = ::seteuid(kNobody) == 0;
    active_ = ::geteuid() != 0;
  }
  ~UnreadableFile() {
    if (switched_ && ::seteuid(0) != 0) std::abort();
    ::chmod(file_.c_str(), 0644);
  }
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;
  bool Active() const { return active_; }

 private:
  static constexpr uid_t kNobody = 65534;
  fs::path file_;
  bool switched_ = false, active_ = false;
};

// Runs a shell command line; its exit status and what it printed.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillo::test
