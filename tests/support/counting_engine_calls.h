#pragma once
// A sighting file's engine calls for tests: the next open fails once with a
// chosen engine error; reindex and rebuild are counted and go through to the
// engine.
#include <string>

#include "core/files/sighting_file.h"
#include "engine/isam.h"

namespace quillo::test {

class CountingEngineCalls : public SightingEngineCalls {
 public:
  int open_error = 0;
  int reindexes = 0;
  int rebuilds = 0;
  void Open(engine::IsamFile& f, const std::string& name) override {
    if (open_error != 0) {
      engine::IsamClearError();
      engine::SetIsamError(open_error);
      open_error = 0;
      return;
    }
    SightingEngineCalls::Open(f, name);
  }
  void Reindex(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
               const engine::IsamBuildKey& build_key) override {
    ++reindexes;
    SightingEngineCalls::Reindex(name, num_keys, descr, build_key);
  }
  void Rebuild(const std::string& name, int num_keys, const engine::IsamKeyDescr& descr,
               const engine::IsamBuildKey& build_key) override {
    ++rebuilds;
    SightingEngineCalls::Rebuild(name, num_keys, descr, build_key);
  }
};

}  // namespace quillo::test
