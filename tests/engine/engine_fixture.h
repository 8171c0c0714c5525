/*
 * Gives each engine test a running engine with 24 buffers, a fresh temporary folder that all file
 * names resolve into, assertion macros that print the engine's error number on failure, and
 * helpers that read, write or patch whole files byte by byte. CreateOpen turns a list of key
 * definitions into a description through Keys, creates the file and opens it, so a test begins
 * with an open handle. Tests that need another buffer count or other options call StartEngine,
 * which stops a running engine first because a start while running is refused.
 */
#pragma once
// Shared set-up of the engine tests: a started engine and a fresh folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/isam.h"
#include "engine/page_cache.h"
#include "tests/support/temp_dir.h"

namespace quillo::engine::test {

#define EXPECT_ISAM_OK() EXPECT_TRUE(IsamOK) << "IsamError " << IsamError
#define ASSERT_ISAM_OK() ASSERT_TRUE(IsamOK) << "IsamError " << IsamError
// The do/while(0) wrapper makes the two expectations act as one statement, so the macro is safe
// after an if without braces.
#define EXPECT_ISAM_ERROR(n)   \
  do {                         \
    EXPECT_FALSE(IsamOK);      \
    EXPECT_EQ(IsamError, (n)); \
  } while (0)

// Definitions are numbered from 1, so the first becomes key 1; slot 0 is never written here, e.g.
// {{5,false},{3,true}} fills slots 1 and 2.
inline IsamKeyDescr Keys(std::initializer_list<IsamKeyDef> defs) {
  IsamKeyDescr descr;
  int k = 1;
  for (const IsamKeyDef& def : defs) descr[k++] = def;
  return descr;
}

// The number a test record carries after the engine's link.
inline int32_t ValueOf(std::span<const uint8_t> rec) {
  // Copies the four bytes after the 32-bit link in host byte order; memcpy avoids an unaligned
  // read from the byte buffer.
  int32_t v;
  std::memcpy(&v, rec.data() + 4, 4);
  return v;
}

// A test record: the engine's 32-bit link (0), then a number and some text.
struct TestRecord {
  std::vector<uint8_t> bytes;
  // The record starts zeroed, so its link is 0; rec_len must be at least 8 or the memcpy writes
  // past the vector.
  explicit TestRecord(int rec_len, int32_t value = 0) : bytes(static_cast<size_t>(rec_len), 0) {
    std::memcpy(bytes.data() + 4, &value, 4);
  }
  int32_t Value() const { return ValueOf(bytes); }
  std::span<uint8_t> data() { return bytes; }
};

inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Opening with in and out and without trunc needs an existing file and keeps every byte outside
// the patched range; a write past the end extends the file.
inline void PatchFile(const std::filesystem::path& path, size_t offset,
                      const std::vector<uint8_t>& bytes) {
  std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(static_cast<std::streamoff>(offset));
  io.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian bytes, e.g. Le32(-4) gives FC FF FF FF and Le32(99) gives 63 00 00 00.
inline std::vector<uint8_t> Le32(int32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(24); }
  void TearDown() override {
    // A test may have stopped the engine itself, and a second stop would report kErrNotStarted.
    if (IsamStarted) IsamStop();
  }
  // Starts the engine again, with other budgets when given.
  void StartEngine(int buffers, const IsamOptions& options = {}) {
    if (IsamStarted) IsamStop();
    // IsamStart returns the number of buffers it took, or 0 when it refuses, so this fails on any
    // refusal.
    ASSERT_EQ(IsamStart(0, buffers, options), buffers);
  }
  std::string Name(const std::string& base = "BIRDS") const { return (dir_ / base).string(); }
  std::filesystem::path File(const std::string& file) const { return dir_ / file; }

  // Creates and opens a file with the given indexes.
  IsamFile CreateOpen(int rec_len, std::initializer_list<IsamKeyDef> keys,
                      const std::string& base = "BIRDS") {
    CreateIsamFile(Name(base), rec_len, static_cast<int>(keys.size()), Keys(keys));
    EXPECT_ISAM_OK();
    IsamFile f = IsamFile::Nil;
    OpenIsamFile(f, Name(base), false);
    EXPECT_ISAM_OK();
    return f;
  }

  quillo::test::TempDir dir_;
};

}  // namespace quillo::engine::test
