#pragma once
// The data set's subspecies file: the record file "SSDATA.DAT" with its
// index "SSDATA.IX", built from the plain subspecies text "SSDATA.SSD"
// (ssdata_source.h) and keyed by the species numbers of this data set's
// master checklist. It is built again whenever it is missing or no longer
// matches the master checklist.
//
// One record (SubspeciesRecType), 44 bytes, little-endian, packed:
//
//   offset  size  field
//        0     4  engine link, 0 in a live record
//        4     1  kind: 1 species heading (name = English name), 0 subspecies
//        5     2  species number (signed)
//        7    37  name: length byte + up to 36 characters, the characters
//                 scrambled (ScrambleLine); the room after them blanks
//
// Index 1: the species number right-aligned in 5 characters ("   42"),
// duplicates allowed. Records are added in source order, so a species'
// heading comes first under its key, then its subspecies in source order.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/isam.h"

namespace quillo {

struct AppState;
class UiServices;

inline constexpr size_t kSubspeciesRecSize = 44;
inline constexpr size_t kSubspeciesNameMax = 36;

struct SubspeciesRecType {
  int32_t link = 0;
  uint8_t kind = 0;  // 1 heading, 0 subspecies
  int16_t species = 0;
  std::string name;  // plain text in memory
};

void PackSubspeciesRec(const SubspeciesRecType& rec, uint8_t* bytes);
SubspeciesRecType UnpackSubspeciesRec(const uint8_t* bytes);
std::string SubspeciesKey(int16_t species);
engine::IsamKeyDescr SubspeciesKeyDescr();
// The record file of `data_dir` as the engine names it, and its data file.
std::string SubspeciesFileName(const std::filesystem::path& data_dir);
std::filesystem::path SubspeciesDataFile(const std::filesystem::path& data_dir);
// The key callback of the index rebuild: the record's species number.
void MakeSubspeciesKey(std::span<uint8_t> rec, int16_t key_nr, engine::IsamKeyStr& key);
// A name as the list shows it: a dagger taken out and " (extinct)" put at
// the end, within 36 characters.
std::string ExtinctMarked(const std::string& name);

// The subspecies file of the open data set. The file is open only for the
// duration of one operation; the object closes it when it goes.
class SubspeciesData {
 public:
  SubspeciesData(AppState& state, UiServices& ui);
  ~SubspeciesData();
  SubspeciesData(const SubspeciesData&) = delete;
  SubspeciesData& operator=(const SubspeciesData&) = delete;

  // Makes sure the record file exists and matches the master checklist,
  // building it from "SSDATA.SSD" or the program folder's source when not;
  // leaves it closed. False when subspecies support is not available.
  bool PrepareSubspeciesData();
  // Whether PrepareSubspeciesData will build the file: it is missing and
  // there is a source to build it from. (One built for another master
  // checklist is found out only when it is read.)
  static bool BuildDue(const AppState& state);
  // Whether there is a source to build the file from: "SSDATA.SSD" in the
  // data-set folder or the program folder's source.
  static bool SourceAtHand(const AppState& state);
  // The build was announced with the opening's own message: it says nothing
  // more before it starts.
  void SetBuildAnnounced() { build_announced_ = true; }
  bool CreateSubspeciesFile();
  bool BuildSubspeciesFile();
  // A refused open says which file and what is wrong with it, and the menu
  // item that builds it again when that answers it.
  bool OpenSubspeciesFile();
  bool CloseSubspeciesFile();
  bool AddSubspeciesRecord(SubspeciesRecType& rec);
  // Whether every heading names the species the master checklist holds
  // under its number (the file is open).
  bool HeadingsMatchMaster();
  // The heading's name and the list lines ("  " + name) of a species; false
  // when the file holds none for it (the file is open).
  bool ReadSubspecies(int16_t species, std::string& heading, std::vector<std::string>& lines);
  // Rewrites the name of a species' heading record (the file is open).
  bool RenameHeading(int16_t species, const std::string& english);

  int MissedCount() const { return missed_; }
  int AddedCount() const { return added_; }

 private:
  std::string FileName() const;
  bool BuildFromText();

  AppState& state_;
  UiServices& ui_;
  engine::IsamFile file_ = engine::IsamFile::Nil;
  int missed_ = 0;
  int added_ = 0;
  bool build_announced_ = false;
};

// A species of the master checklist has been given the English name
// `english`: the heading of its subspecies takes the name too, so the file
// still matches the master checklist and its subspecies stay with it. True
// when there was nothing to do or the heading was rewritten; false leaves
// the file to be built again at its next use.
bool RenameSubspeciesHeading(AppState& state, UiServices& ui, int16_t species,
                             const std::string& english);

// The selection window: shows `lines` under `heading` and answers the line
// picked (as listed) or false when cancelled. `ok_caption` makes its Select
// button read "&OK".
class SubspeciesPicker {
 public:
  virtual ~SubspeciesPicker() = default;
  virtual bool PickLine(const std::string& heading, const std::vector<std::string>& lines,
                        bool ok_caption, std::string& picked) = 0;
};

// The user guide's part on subspecies: the SubSpec button, its messages and
// the building of the Subspecies File, whichever window they come over.
inline constexpr char kSubspeciesChapter[] = "subspecies";

// The subspecies chosen for `species`, trimmed of blanks and tabs; empty
// when none was chosen or there is none.
std::string SelectSubspecies(AppState& state, UiServices& ui, SubspeciesPicker& picker,
                             int16_t species);

}  // namespace quillo
