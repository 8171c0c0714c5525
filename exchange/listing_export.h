#pragma once
// The exports of a listing: its sighting records as comma-separated text,
// and as a record stream file with its notes. The listing window's Export
// command calls ExportSightingsText or ExportSightingsStream with the record
// numbers it lists, in its order, and the sighting file it holds open.
//
// Text export line (single-byte text, CRLF, no header), fields separated by
// commas; a text field in double quotes with every double quote inside it
// written as an apostrophe; a number right-aligned in 5 characters:
//   1 species English name   2 genus   3 species epithet   4 place name
//   5 date (MM/DD/YYYY or MM/DD/YY)   6 quantity (number)   7 comment (an
//   empty one as one blank)   8 state code (two blanks for none)   9 nation
//   code   10 part of the nation ("We", "Ea" or two blanks)   11 species
//   number (number)   then, when asked for, the names of the six levels of
//   the place's chain, site to continent (one blank where there is none),
//   then the six attribute codes of the comment (two blanks for a missing one).
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/files/sighting_record.h"
#include "core/ui/ui_services.h"

namespace quillo {

struct TextExportOptions {
  bool with_attributes = false;  // the six attribute codes of the comment
  bool linked_places = false;    // the names of the place's whole chain
  bool two_digit_years = false;  // MM/DD/YY
};

// "MM/DD/YYYY", or "MM/DD/YY" with two-digit years.
std::string FormatExportDate(DateCodeType code, bool two_digit_years);

// The per-place fields of the lines, worked out once per place.
class ExportPlaceFields {
 public:
  explicit ExportPlaceFields(const AppState& state) : state_(state) {}
  struct Fields {
    std::string name;
    std::string state_code;
    std::array<std::string, 6> chain;  // site .. continent; empty where none
  };
  const Fields& Of(int place);

 private:
  const AppState& state_;
  std::unordered_map<int, Fields> cache_;
};

// One line without its line end.
std::string FormatExportLine(const AppState& state, ExportPlaceFields& places,
                             const SightingRecType& record, const TextExportOptions& options);

// Asks the three questions, then writes the file. A record that cannot be
// read is left out and counted in the closing message. False only when the
// user gave up after a write error.
bool ExportSightingsText(AppState& state, UiServices& ui, SightingFile& file,
                         const std::vector<int32_t>& record_numbers,
                         const std::filesystem::path& path);
// The lines alone, for callers that know the options already; `unreadable`
// counts the records left out.
std::string BuildExportText(const AppState& state, SightingFile& file,
                            const std::vector<int32_t>& record_numbers,
                            const TextExportOptions& options, int& unreadable);

// Writes the listed records as a stream file, and their notes as its ".FNR"
// companion when any has one. The caller has given the name its ".STR"
// extension. False only after a write error.
bool ExportSightingsStream(AppState& state, UiServices& ui, SightingFile& file,
                           const std::vector<int32_t>& record_numbers,
                           const std::filesystem::path& path);

}  // namespace quillo
