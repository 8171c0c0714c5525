/*
 * Reads and writes the nation table of 24-byte records and patches some display names by code.
 * LoadIsoNations prefers the program folder's file to the data-set folder's. It unpacks at most
 * kNationRecords whole records, applies CorrectNationNames, and only then replaces
 * state.NationTable.
 */
#include "core/files/nation_table.h"

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"

namespace quillo {

void CorrectNationNames(std::vector<NationRecType>& nations) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"GI", "Gibraltar"},         {"LA", "Laos"},
      {"LI", "Liechtenstein"},     {"GW", "Guinea-Bissau"},
      {"HV", "Burkina Faso"},      {"MU", "Mauritius"},
      {"ZR", "Congo (Dem. Rep.)"}, {"KH", "Cambodia (Kampuch)"},
      {"YU", "Yugo(Serb,Kos,Mon)"}};
  // Each nation whose code matches an entry takes that entry's name; codes not listed keep the
  // name read from the file.
  for (NationRecType& nation : nations) {
    for (const auto& [code, name] : kNames)
      if (nation.code == code) nation.name = name;
  }
}

bool LoadIsoNations(AppState& state, UiServices& ui) {
  std::optional<std::filesystem::path> file =
      FindFileNoCase(state.ProgDir, file_names::kIsoNations);
  if (!file) file = FindFileNoCase(state.DataDir, file_names::kIsoNations);
  std::string bytes;
  // Preset so the message says the file was not found when neither folder holds it; a failed read
  // gives ReadWholeFile's own error.
  std::string error = "file not found";
  if (!file || !ReadWholeFile(*file, bytes, &error)) {
    ui.ShowInfo("Failed reading ISONAT.DAT 1 - terminating. " + error);
    return false;
  }
  // Records past kNationRecords and a trailing part record are ignored: 240 records plus 10 bytes
  // load 240 nations and report the shortfall.
  size_t records = std::min(bytes.size() / kNationRecSize, static_cast<size_t>(kNationRecords));
  std::vector<NationRecType> nations;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < records; ++i) nations.push_back(UnpackNation(in + i * kNationRecSize));
  if (records < static_cast<size_t>(kNationRecords)) {
    ui.ShowInfo("ISONAT.DAT holds only " + std::to_string(records) +
                " of its 253 nation records; the nations after them are missing.");
  }
  CorrectNationNames(nations);
  state.NationTable = std::move(nations);
  return true;
}

bool SaveIsoNations(const std::filesystem::path& folder, const std::vector<NationRecType>& nations,
                    std::string* error) {
  // Every record passed in is written, with no cap at kNationRecords.
  std::string bytes(nations.size() * kNationRecSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (size_t i = 0; i < nations.size(); ++i) PackNation(nations[i], out + i * kNationRecSize);
  return ReplaceFileSafely(FileInFolder(folder, file_names::kIsoNations), bytes, error);
}

}  // namespace quillo
