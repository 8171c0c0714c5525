/*
 * Helpers for the maintenance tests: write the World list as the master file, add sightings in one
 * block, and read back what a run left on disk. Records and SpeciesKeys each open the sighting
 * file, walk it through the engine's low-level calls and close it again, returning an empty result
 * if it will not open. MasterNames and the folder helpers read the data-set folder directly.
 */
#include "tests/checklists/maintenance_fixture.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "core/files/master_file.h"
#include "core/files/master_record.h"
#include "core/text/text_helpers.h"

namespace quillo::test {

namespace fs = std::filesystem;

void MaintenanceData::WriteMaster() {
  std::string error;
  ASSERT_TRUE(WriteMasterFile(state.DataDir, state.WorldList, &error)) << error;
}

void MaintenanceData::AddSightingsInTurn(size_t count, const std::vector<int>& species,
                                         std::vector<int32_t>& refs) {
  std::vector<SightingRecType> records(count);
  for (size_t i = 0; i < records.size(); ++i) {
    // Species are used in turn. With {10, 9999} and a count of 400, even positions get 10 and odd
    // positions get 9999.
    records[i].species = static_cast<int16_t>(species[i % species.size()]);
    records[i].place = kCanadaNation;
    records[i].date = 760101;
  }
  // Adds go in one block: begin, add all, then close. A failed ASSERT returns early and leaves the
  // later steps undone.
  ASSERT_TRUE(sightings->BeginSightingAdds());
  ASSERT_TRUE(sightings->AddOpenSightingRecords(records, refs));
  ASSERT_TRUE(sightings->CloseSF());
}

std::string MaintenanceData::ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::map<int, std::string> MaintenanceData::MasterNames(const fs::path& file) {
  const std::string bytes = ReadBytes(file);
  std::map<int, std::string> names;
  // Walks whole fixed-size records only, so a trailing partial record is ignored. Family headings
  // are skipped. Because emplace is used, a repeated species number keeps its first name.
  for (size_t at = 0; at + kMasterRecSize <= bytes.size(); at += kMasterRecSize) {
    MasterRecType record = UnpackMasterRec(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    if (!record.IsFamily()) names.emplace(record.species_number, record.english_name);
  }
  return names;
}

std::map<int32_t, SightingRecType> MaintenanceData::Records() {
  std::map<int32_t, SightingRecType> records;
  EXPECT_TRUE(sightings->OpenSF()) << engine::IsamError;
  if (!sightings->IsOpen()) return records;
  const engine::IsamFile file = sightings->SightFile();
  std::array<uint8_t, kSightingRecSize> buffer{};
  // Record numbers start at 1 and stop below FileLen. Records whose link field is non-zero are
  // left out.
  for (int32_t ref = 1; ref < engine::FileLen(file); ++ref) {
    engine::GetRec(file, ref, buffer);
    SightingRecType record = UnpackSighting(buffer.data());
    if (record.link == 0) records.emplace(ref, record);
  }
  sightings->CloseSF();
  return records;
}

std::vector<std::pair<int, int32_t>> MaintenanceData::SpeciesKeys() {
  std::vector<std::pair<int, int32_t>> keys;
  EXPECT_TRUE(sightings->OpenSF()) << engine::IsamError;
  if (!sightings->IsOpen()) return keys;
  const engine::IsamFile file = sightings->SightFile();
  int32_t ref = 0;
  engine::IsamKeyStr key;
  // ClearKey sets the walk to the start of the species index. NextKey then moves through it in key
  // order until IsamOK turns false. Keys are blank-padded, so they are trimmed before stoi.
  engine::ClearKey(file, kSpeciesKey);
  for (engine::NextKey(file, kSpeciesKey, ref, key); engine::IsamOK;
       engine::NextKey(file, kSpeciesKey, ref, key)) {
    keys.emplace_back(std::stoi(TrimBlanks(key)), ref);
  }
  sightings->CloseSF();
  return keys;
}

std::vector<std::string> MaintenanceData::FolderFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(state.DataDir))
    names.push_back(entry.path().filename().string());
  // Sorted so that comparisons do not depend on the directory's listing order.
  std::sort(names.begin(), names.end());
  return names;
}

bool MaintenanceData::Exists(const std::string& name) const {
  return fs::exists(state.DataDir / name);
}

}  // namespace quillo::test
