#pragma once
// Inside the engine: the bodies of open and close, with the choices the
// maintenance passes need and the public calls do not offer.
#include <string>

#include "engine/isam_file_rec.h"
#include "engine/isam_types.h"

namespace quillo::engine {

struct OpenChoices {
  bool read_only = false;
  // The maintenance passes open a file whose changed flag they set themselves.
  bool accept_changed = false;
};

// CreateIsamFile with the data file's extension given; with mark_changed the
// new data file carries the changed flag (on disk) from its first write.
void CreateRecordFile(const std::string& name, int rec_len, int num_keys,
                      const IsamKeyDescr& key_descr, const std::string& data_ext,
                      bool mark_changed);
// Opens and registers the file; F receives the handle only on success.
void OpenRecordFile(IsamFile& f, const std::string& name, const OpenChoices& choices);
// Closes and frees f. With leave_changed the data header keeps its changed
// flag, so the file is refused at open until a later pass finishes it.
bool CloseRecordFile(IsamFileRec* f, bool leave_changed);
// Closes and frees f without writing anything, after a close that failed.
void DiscardRecordFile(IsamFileRec* f);

}  // namespace quillo::engine
