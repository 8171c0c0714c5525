#pragma once
// Inside the engine: the companion file (data name + "DIA") found at open.
// Our engine never writes one, but a file may come with one: an empty log
// (1 byte), a station table, or a log of page and header images that is
// replayed onto the data and index files before the open completes.
//
// Log records, from byte 1, each beginning with a 16-bit type:
//   1..62  page image: u16 KeyNr, 2 bytes, type × (KeyLen + 9) packed items,
//          i32 page number, i32 leftmost child
//   1000   header image: i16 KeyNr (0 = data file), 28-byte header, i32 link
//          (-2 = none, else the free-chain link of the first free slot)
//   2000   end of the log
#include "engine/isam_file_rec.h"

namespace quillo::engine {

// Examines the opened companion file of f and replays its log when it holds
// one. A file of 0 to 2 bytes counts as an empty log.
bool ExamineCompanion(IsamFileRec& f, bool read_only);
bool ReplayLog(IsamFileRec& f);

}  // namespace quillo::engine
