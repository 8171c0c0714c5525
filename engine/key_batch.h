#pragma once
// Inside the engine: the entries of a key batch (BeginKeyBatch), added and
// deleted ones gathered per index and written into the index bottom-up when
// the batch ends.
#include <memory>

#include "engine/isam_file_rec.h"

namespace quillo::engine {

class KeyBatch;

// Whether index key_nr of f gathers its AddKey entries in f's batch.
bool BatchTakes(const IsamFileRec& f, int key_nr);
// Gathers one entry; the key is no longer than the index's key length.
bool BatchAdd(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key);
// A deletion from a gathering index: when the tree holds the entry (a
// read-only search), it is noted for the batch's end and `taken`; otherwise
// nothing is noted (the entry may be among the gathered ones, or missing) and
// the caller ends the batch and deletes it one by one. False with the error
// set.
bool BatchRemove(IsamFileRec& f, int key_nr, int32_t ref_nr, std::string_view key, bool& taken);
// Ends f's batch, if it has one: each gathering index is written again from
// its entries and the gathered ones. On a failure the file is marked damaged
// (its close keeps the changed flag, the next open asks for a rebuild).
bool EndBatch(IsamFileRec& f);

}  // namespace quillo::engine
