#pragma once
// The types shared by the engine's callers: the handle of an open record file,
// keys, and the index definitions given at creation.
#include <array>
#include <cstdint>
#include <string>

namespace quillo::engine {

inline constexpr int kMaxKeys = 100;
inline constexpr int kMaxKeyLen = 30;
inline constexpr int kItemsPerPage = 62;
inline constexpr int kMinRecLen = 21;

// The handle of an open record file. The engine finds it in its own list of
// open files; a closed or never-opened handle is refused (10445), never used.
enum class IsamFile : uint32_t { Nil = 0 };

// A key: at most 30 bytes (Windows-1252 text as stored); longer keys are cut
// to 30 when a call takes them.
using IsamKeyStr = std::string;

struct IsamKeyDef {
  uint8_t KeyLen = 0;  // 1 to 30
  bool AllowDup = false;
};

// Index definitions, numbered 1 to 100 like the indexes themselves.
struct IsamKeyDescr {
  std::array<IsamKeyDef, kMaxKeys> defs{};
  IsamKeyDef& operator[](int key_nr) { return defs[static_cast<size_t>(key_nr - 1)]; }
  const IsamKeyDef& operator[](int key_nr) const { return defs[static_cast<size_t>(key_nr - 1)]; }
};

// Called on every record read (direction 1) and about to be written
// (direction 0). Open installs NoConversion, which does nothing.
using IsamConversionHook = void (*)(void* buffer, int len, uint8_t direction, void* user);
void NoConversion(void* buffer, int len, uint8_t direction, void* user);

}  // namespace quillo::engine
