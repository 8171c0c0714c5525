// Rebuilding a record file: a restructure that drops deleted records (and,
// for variable records, stray sections), then a reindex that deletes records
// whose unique keys are taken.
#include "engine/data_file.h"
#include "engine/engine_frame.h"
#include "engine/isam.h"
#include "engine/isam_file_internal.h"
#include "engine/maintenance.h"
#include "engine/maintenance_internal.h"

namespace quillo::engine {
namespace {

// A file rebuilt without indexes has no reindex to finish it.
void ClearChangedFlag(const std::string& name) {
  IsamFile f = IsamFile::Nil;
  OpenRecordFile(f, name, OpenChoices{false, true});
  IsamFileRec* rec = FindOpenFile(f);
  if (rec == nullptr) return;
  if (!CloseRecordFile(rec, false)) {
    const int error = IsamError;
    if (FindOpenFile(f) != nullptr) DiscardRecordFile(rec);
    SetIsamError(error);
  }
}

void Rebuild(const std::string& name, int rec_len, int num_keys, const IsamKeyDescr& key_descr,
             const IsamBuildKey& build_key, bool is_var) {
  if (!IsamEnterNoHandle()) return;
  if (!Restructure(RestructureJob{name, rec_len, rec_len, is_var, 0, DropDeletedRec, NoConversion,
                                  nullptr, true})) {
    return;
  }
  if (num_keys == 0) {
    ClearChangedFlag(name);
    return;
  }
  bool log_written = false;
  ReindexIsamFile(name, num_keys, key_descr, is_var, build_key, true, log_written, NoConversion,
                  nullptr);
}

}  // namespace

void RebuildIsamFile(const std::string& name, int rec_len, int num_keys,
                     const IsamKeyDescr& key_descr, const IsamBuildKey& build_key) {
  Rebuild(name, rec_len, num_keys, key_descr, build_key, false);
}

void RebuildVarIsamFile(const std::string& name, int rec_len, int num_keys,
                        const IsamKeyDescr& key_descr, const IsamBuildKey& build_key) {
  Rebuild(name, rec_len, num_keys, key_descr, build_key, true);
}

}  // namespace quillo::engine
