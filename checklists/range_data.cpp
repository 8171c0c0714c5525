/*
 * Reads the range records of RANGES.LST, corrects them and applies the name changes of
 * RANGESUB.DAT, then answers bitmap look-ups by English name. LoadRangeList parses the records,
 * runs AdjustRangeRecord on each, stores the list and sets RangeDataLoaded, and only then reads
 * the rename file through ParseRenameLine and ApplyRenames, so a missing or unreadable rename file
 * leaves the data loaded. RangeCell and SetRangeCell address the bitmap with rows and columns
 * counted from 1. RangeLookup keeps a cursor for callers that ask in list order, and
 * CheckZListKinds tells whether a Z-LIST is all nations or all states.
 */
#include "checklists/range_data.h"

#include <algorithm>

#include "core/files/states.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/geography.h"
#include "core/rules/place_helpers.h"
#include "core/rules/taxon_lists.h"
#include "core/text/path_text.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace {

// Each record holds the English name at 0 and the scientific name at 37, each as a length byte and
// its room, so the bitmap starts at 72.
constexpr size_t kRangeEnglishMax = 36;
constexpr size_t kRangeScientificMax = 34;
constexpr size_t kBitmapOffset = 72;
constexpr size_t kRenameLineMax = 255;

// A short string of the record: the length byte is trusted only up to the
// field's room, so a damaged byte never reads into the next field.
std::string ShortString(std::string_view bytes, size_t offset, size_t room, bool& clamped) {
  size_t length = static_cast<uint8_t>(bytes[offset]);
  if (length > room) {
    length = room;
    clamped = true;
  }
  return std::string(bytes.substr(offset + 1, length));
}

void PutShortString(std::string& out, size_t offset, const std::string& text, size_t room) {
  // The record starts zero-filled, so bytes past the written length stay zero; a longer text is
  // cut to the room.
  const size_t length = std::min(text.size(), room);
  out[offset] = static_cast<char>(length);
  out.replace(offset + 1, length, text.substr(0, length));
}

}  // namespace

bool RangeCell(const RangeBitmapType& bitmap, int row, int column) {
  // Cells outside the grid read as off; row r, column c is bit c-1 of byte r-1, so row 40 column 7
  // is bit 6 of byte 39.
  if (row < 1 || row > kRangeRows || column < 1 || column > kRangeColumns) return false;
  return (bitmap[static_cast<size_t>(row - 1)] >> (column - 1)) & 1u;
}

void SetRangeCell(RangeBitmapType& bitmap, int row, int column, bool on) {
  // Writes outside the grid are ignored.
  if (row < 1 || row > kRangeRows || column < 1 || column > kRangeColumns) return;
  uint8_t& byte = bitmap[static_cast<size_t>(row - 1)];
  const uint8_t bit = static_cast<uint8_t>(1u << (column - 1));
  byte = on ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

bool ParseRangeRecords(std::string_view bytes, std::vector<RangeNodeType>& nodes, int& clamped) {
  nodes.clear();
  clamped = 0;
  // A size that is not whole records loads nothing; clamped counts records with either name cut,
  // once per record.
  if (bytes.size() % kRangeRecSize != 0) return false;
  nodes.reserve(bytes.size() / kRangeRecSize);
  for (size_t at = 0; at < bytes.size(); at += kRangeRecSize) {
    std::string_view record = bytes.substr(at, kRangeRecSize);
    RangeNodeType node;
    bool cut = false;
    node.english_name = ShortString(record, 0, kRangeEnglishMax, cut);
    node.scientific_name = ShortString(record, 37, kRangeScientificMax, cut);
    for (int row = 0; row < kRangeRows; ++row)
      node.bitmap[static_cast<size_t>(row)] = static_cast<uint8_t>(record[kBitmapOffset + row]);
    if (cut) ++clamped;
    nodes.push_back(std::move(node));
  }
  return true;
}

std::string RangeRecordBytes(const RangeNodeType& node) {
  std::string out(kRangeRecSize, '\0');
  PutShortString(out, 0, node.english_name, kRangeEnglishMax);
  PutShortString(out, 37, node.scientific_name, kRangeScientificMax);
  for (int row = 0; row < kRangeRows; ++row)
    out[kBitmapOffset + static_cast<size_t>(row)] = static_cast<char>(node.bitmap[row]);
  return out;
}

void AdjustRangeRecord(RangeNodeType& node, bool little_grebe_rule) {
  // Possessives of names ending in "s" are written "s's" in the master
  // checklist; positions are counted from 1 as the rule was stated.
  std::string& name = node.english_name;
  // Finds each s, apostrophe, blank run whose s sits at index 1 or later and inserts an s before
  // the blank: "Ross' Goose" matches at p = 5 and becomes "Ross's Goose"; the following positions
  // then see "'s " and do not match again.
  for (size_t p = 3; p + 1 <= name.size(); ++p) {
    if (name[p - 2] == 's' && name[p - 1] == '\'' && name[p] == ' ') {
      name.insert(p, "s");
      // A grown name is cut back to the field's 36 characters.
      if (name.size() > kRangeEnglishMax) name.resize(kRangeEnglishMax);
    }
  }
  RangeBitmapType& bits = node.bitmap;
  // Runs before the line that recomputes row 40 column 7, so row 39 column 1 takes the value the
  // record came with.
  if (little_grebe_rule) SetRangeCell(bits, 39, 1, RangeCell(bits, 40, 7));
  SetRangeCell(bits, 40, 6, RangeCell(bits, 8, 3) || RangeCell(bits, 12, 1));
  SetRangeCell(bits, 40, 7, RangeCell(bits, 18, 1) || RangeCell(bits, 22, 2));
  SetRangeCell(bits, 40, 8, RangeCell(bits, 28, 4) || RangeCell(bits, 28, 5));
  // Cleared so ApplyRenames may rename each record once.
  node.substituted = 0;
}

bool ParseRenameLine(const std::string& whole_line, bool skip_old_renames, RangeRename& rename) {
  const std::string line = whole_line.substr(0, kRenameLineMax);
  // Empty lines and lines starting with a semicolon are comments.
  if (line.empty() || line[0] == ';') return false;
  // These two renames are dropped unless LoadRangeList found the name that turns skip_old_renames
  // off.
  if (skip_old_renames && (line.find("Oldsquaw *") != std::string::npos ||
                           line.find("Arizona Woodpecker *") != std::string::npos))
    return false;
  const size_t star = line.find(" *");
  if (star == std::string::npos) return false;
  // A semicolon before the marker makes the whole line a comment.
  if (line.find(';') < star) return false;
  std::string master = line.substr(0, star);
  // The range name starts at star + 3: "Foo Bar * Baz Qux;x" gives "Foo Bar" and "Baz Qux", with
  // the text from the semicolon on dropped.
  const size_t start = star + 3;  // two characters after the asterisk
  std::string range;
  if (start < line.size()) {
    range = line.substr(start);
    if (const size_t semicolon = range.find(';'); semicolon != std::string::npos)
      range.resize(semicolon);
  }
  // A name under 3 characters rejects the line; kept names are cut to 36.
  if (master.size() < 3 || range.size() < 3) return false;
  rename.master_name = master.substr(0, kRangeEnglishMax);
  rename.range_name = range.substr(0, kRangeEnglishMax);
  return true;
}

void ApplyRenames(std::vector<RangeNodeType>& nodes, const std::vector<RangeRename>& renames) {
  std::unordered_map<std::string, const RangeRename*> first;
  // emplace keeps the first rename of a repeated range name.
  for (const RangeRename& rename : renames) first.emplace(rename.range_name, &rename);
  for (RangeNodeType& node : nodes) {
    // A record already renamed is skipped and each record is looked up once, so renames never
    // chain.
    if (node.substituted != 0) continue;
    auto found = first.find(node.english_name);
    if (found == first.end()) continue;
    node.english_name = found->second->master_name;
    node.substituted = 1;
  }
}

std::string NeedsRangeDataText(const std::string& name) {
  return name +
         " fills itself only from range data (RANGES.LST in the data set's folder),\n\r"
         "which Quillo does not make.";
}

bool LoadRangeList(AppState& state, UiServices& ui) {
  state.RangeDataLoaded = false;
  state.RangeList.clear();
  // Without North American species in the master checklist no range data is read, and no message
  // is shown.
  if (!MasterHasNASpecies(state)) return false;
  const auto file = FindFileNoCase(state.DataDir, file_names::kRangeFileList);
  if (!file) return false;
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(*file, bytes, &error)) {
    ui.ShowInfo(IOErrorText(*file, "read", 0) + " " + error);
    return false;
  }
  // An empty file is an add-on without data: no range data.
  if (bytes.empty()) return false;
  std::vector<RangeNodeType> nodes;
  int clamped = 0;
  if (!ParseRangeRecords(bytes, nodes, clamped)) {
    ui.ShowInfo(PathText(file->filename()) + " is damaged: its size (" +
                std::to_string(bytes.size()) + " bytes) is not a whole number of " +
                std::to_string(kRangeRecSize) + "-byte records. Range data not loaded.");
    return false;
  }
  if (clamped > 0)
    ui.ShowInfo(PathText(file->filename()) + ": " + std::to_string(clamped) +
                " record(s) had a name longer than its field; the names were cut.");

  // Decided from the Little Grebe record as read, before any record is adjusted.
  bool little_grebe_rule = false;
  for (const RangeNodeType& node : nodes) {
    if (node.english_name == "Little Grebe") {
      little_grebe_rule = RangeCell(node.bitmap, 40, 7);
      break;
    }
  }
  ui.WaitOn(wait_stages::kLoadRangeData);
  bool skip_old_renames = true;
  for (RangeNodeType& node : nodes) {
    // Tested on the name as read, before that record is adjusted; one match turns the two old
    // renames on for the rename file.
    if (skip_old_renames && node.english_name == "Hispaniolian Emerald") skip_old_renames = false;
    AdjustRangeRecord(node, little_grebe_rule);
  }
  state.RangeList = std::move(nodes);
  state.RangeDataLoaded = true;

  const auto renames_file = FindFileNoCase(state.ProgDir, kRangeRenamesFile);
  // The range data stays loaded and the result is true; only the renames are not applied.
  if (!renames_file) {
    ui.WaitOff();
    ui.ShowInfo("You should have the file RANGESUB.DAT in your base Quillo directory " +
                PathText(state.ProgDir));
    return true;
  }
  std::string text;
  if (!ReadWholeFile(*renames_file, text, &error)) {
    ui.WaitOff();
    ui.ShowInfo(IOErrorText(*renames_file, "read", 0) + " " + error);
    return true;
  }
  std::vector<RangeRename> renames;
  for (const std::string& line : SplitLines(text)) {
    RangeRename rename;
    if (ParseRenameLine(line, skip_old_renames, rename)) renames.push_back(std::move(rename));
  }
  if (!renames.empty()) ApplyRenames(state.RangeList, renames);
  ui.WaitOff();
  return true;
}

RangeLookup::RangeLookup(const std::vector<RangeNodeType>& nodes) : nodes_(nodes) {
  positions_.reserve(nodes.size());
  // Indexes are pushed in list order, so each name's positions ascend, which the lower_bound in
  // BitmapOf needs.
  for (size_t i = 0; i < nodes.size(); ++i) positions_[nodes[i].english_name].push_back(i);
}

RangeBitmapType RangeLookup::BitmapOf(const std::string& name) {
  // The usual case: the next node is the one.
  for (size_t i = cursor_; i < nodes_.size() && i < cursor_ + 2; ++i) {
    if (nodes_[i].english_name == name) {
      cursor_ = i;
      return nodes_[i].bitmap;
    }
  }
  auto found = positions_.find(name);
  // An unknown name gives a value-initialized bitmap, every cell off.
  if (found == positions_.end()) return {};
  const std::vector<size_t>& at = found->second;
  auto next = std::lower_bound(at.begin(), at.end(), cursor_);
  // Takes the first occurrence at or after the cursor, else wraps to the name's first occurrence;
  // the cursor moves there.
  cursor_ = next != at.end() ? *next : at.front();
  return nodes_[cursor_].bitmap;
}

bool CheckZListKinds(const AppState& state, UiServices& ui, uint8_t& kind) {
  // kind 0 means all nations, 1 all states, 2 neither; the first entry decides what every other
  // entry must match.
  kind = 2;
  if (state.ZList.empty()) {
    ui.ShowMess("No Places in Z-LIST");
    return false;
  }
  auto name_of = [&state](const ZListEntry& entry) {
    // A FindPlace result of 0 falls back to the Z-LIST entry's own name.
    const int slot = FindPlace(state.Places, entry.place_number);
    return slot ? state.Places[static_cast<size_t>(slot)].name : entry.name;
  };
  auto is_state = [&state](const ZListEntry& entry) {
    std::string code;
    return StateCodeOfPlace(state, entry.place_number, code);
  };
  const ZListEntry& first = state.ZList.front();
  if (IsNationPlace(state, name_of(first))) {
    if (state.RangeDataLoaded) {
      kind = 0;
    } else {
      // kind stays 2 here, so the mixed-list message below follows this one and false is returned.
      ui.ShowMess(
          "Nation Z-LISTs need range data (RANGES.LST in the data set's folder),\n\r"
          "which Quillo does not make. A Z-LIST of states needs none.");
    }
  } else if (is_state(first)) {
    kind = 1;
  }
  if (kind != 2) {
    for (const ZListEntry& entry : state.ZList) {
      const bool same = kind == 0 ? IsNationPlace(state, name_of(entry)) : is_state(entry);
      if (!same) {
        kind = 2;
        break;
      }
    }
  }
  if (kind == 2) {
    ui.ShowMess("For checklists, Z-LIST entries must be\n\rALL States or must be ALL Nations.");
    return false;
  }
  return true;
}

}  // namespace quillo
