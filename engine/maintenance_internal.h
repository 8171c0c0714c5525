#pragma once
// Inside the engine: the passes with the choices a rebuild needs.
#include <functional>
#include <string>

#include "engine/file_block.h"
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
  // Called with the old data file open, before the copy begins.
  std::function<bool(const IsamFileBlock& old_file)> prepare = nullptr;
};
bool Restructure(const RestructureJob& job);

// ReindexIsamFile with `notes`, lines for Name.MSG from the pass before it.
void ReindexWithNotes(const std::string& name, int num_keys, const IsamKeyDescr& key_descr,
                      bool is_var, const IsamBuildKey& build_key, bool delete_duplicates,
                      bool& log_written, IsamConversionHook hook, void* hook_user,
                      const std::string& notes);

// Name.RBD of the record file `name` (its data part).
std::string RebuildMarkerOf(const std::string& name);

}  // namespace quillo::engine
