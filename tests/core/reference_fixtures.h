#pragma once
// Small data sets made in the tests themselves: a few places, a few species.
#include <filesystem>
#include <string>

#include "core/app_state.h"

namespace quillo::test {

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// Makes writing `file` fail: the safe-replace temporary cannot be created.
void BlockWriting(const std::filesystem::path& file);

// Puts a place into `slot` (the caller keeps levels packed and sorted).
void SetPlace(AppState& state, int slot, int number, const std::string& name, int parent);
// A table of empty slots.
void ClearPlaces(AppState& state);

MasterRecType Species(int number, const std::string& name, bool north_american = true);
MasterRecType Family(const std::string& english, const std::string& order,
                     const std::string& family);
// "MASTER.QLO" bytes for the records, in order.
std::string MasterBytes(const std::vector<MasterRecType>& records);

}  // namespace quillo::test
