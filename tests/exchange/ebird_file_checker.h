#pragma once
// Checks a file meant for eBird's "Record Format (Extended)" import against
// each rule on its own. Written apart from the program's writer and sharing
// none of its code, so that a mistake in one is not repeated in the other.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quillo::test {

struct EBirdCheckOptions {
  bool raw = false;                 // observers must be empty
  std::set<std::string> countries;  // valid ISO codes; empty: any two capitals
};

// One parsed line: its 19 fields.
using EBirdRow = std::vector<std::string>;

// The rules broken by the files of one export (in order: name.csv,
// name-2.csv, ...), each naming the file, line and rule; empty when all hold.
// `rows` gets every parsed line.
std::vector<std::string> CheckEBirdFiles(const std::vector<std::filesystem::path>& files,
                                         const EBirdCheckOptions& options,
                                         std::vector<EBirdRow>* rows = nullptr);

}  // namespace quillo::test
