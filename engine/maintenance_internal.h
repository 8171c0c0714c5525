#pragma once
// Inside the engine: the passes with the choices a rebuild needs.
#include <string>

#include "engine/maintenance.h"

namespace quillo::engine {

inline constexpr int kMaxPassRecLen = 65535;
inline constexpr int kMaxPassVarRecLen = 65520;

struct RestructureJob {
  std::string name;
  int new_len;
  int old_len;
  bool is_var;
  int max_diff_bytes;
  IsamChangeRec change_rec;
  IsamConversionHook hook;
  void* hook_user;
  // The new file keeps its changed flag: a reindex must follow.
  bool leave_changed;
};
bool Restructure(const RestructureJob& job);

}  // namespace quillo::engine
