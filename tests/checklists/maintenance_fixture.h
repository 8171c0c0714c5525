#pragma once
// The checklist fixture with a master checklist file on disk and helpers to
// read back what a renumbering or an update left: the master's species by
// number, the sighting records by record number, the species keys.
#include <map>
#include <string>
#include <vector>

#include "core/files/sighting_record.h"
#include "tests/checklists/checklist_fixture.h"

namespace quillo::test {

class MaintenanceData : public ChecklistData {
 protected:
  // Writes the World list as "MASTER.QLO" of the data set.
  void WriteMaster();
  // `count` sightings in Canada on 1 Jan 1976, of `species` in turn, added
  // in one block to the open sighting file, which is closed after; `refs`
  // gets their record numbers.
  void AddSightingsInTurn(size_t count, const std::vector<int>& species,
                          std::vector<int32_t>& refs);
  // Species number -> English name of a master checklist file's species.
  static std::map<int, std::string> MasterNames(const std::filesystem::path& file);
  // Every live sighting record by record number, read from the data file.
  std::map<int32_t, SightingRecType> Records();
  // (species key, record number) of every entry of the species index.
  std::vector<std::pair<int, int32_t>> SpeciesKeys();
  // The names of the files in the data-set folder.
  std::vector<std::string> FolderFiles() const;
  bool Exists(const std::string& name) const;
  static std::string ReadBytes(const std::filesystem::path& file);
};

}  // namespace quillo::test
