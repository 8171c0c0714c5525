#pragma once
// The eBird upload file: listed sighting records become lines of eBird's
// "Record Format (Extended)" import, 19 fields a line.
//
// The export goes in two passes. First every listed live record becomes a
// staging record (EBirdStageRecType), held in memory. The records are then
// sorted by place and date, those of one checklist (equal location,
// coordinates, date and start time) brought together, and written as text:
// UTF-8 without byte-order mark, CR LF line ends (eBird's import reads
// them), no header, at most 1,000,000 bytes a file; a longer export goes on
// in name-2.csv, name-3.csv, ... and a checklist never spans two files.
//
// "ETESTER.TXT" in the data-set folder lists the sorted records for the
// user to look over before the upload, one line each, CR LF: the location
// cut or padded to 30 characters, a blank, the date text, a blank, the
// state, a blank, the nation, a blank, the count ("X" for present), a blank
// and the species' English name. Each export writes it anew.
//
// Earlier versions kept the staging records in "EBIRDBINARY.TMP" of the
// data-set folder after every export. Nothing reads that file: an export
// removes one left there, and a backup leaves it out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/rules/dates.h"
#include "exchange/associations.h"

namespace quillo {

class SightingFile;
class UiServices;

inline constexpr char kEBirdStagingFile[] = "EBIRDBINARY.TMP";
inline constexpr char kEBirdCheckListing[] = "ETESTER.TXT";
constexpr size_t kEBirdFileLimit = 1000000;

struct EBirdStageRecType {
  std::string english_name, genus, epithet;
  int32_t count = 0;
  std::string comment;
  int32_t place_number = 0;
  std::string location;
  double latitude = 0, longitude = 0;
  DateCodeType date = 0;
  std::string date_text, start_time, state, nation, protocol, observers, duration;
  char all_species = 'N';
  std::string distance, area, checklist_comment;

  bool operator==(const EBirdStageRecType&) const = default;
};

// The outing of one export: what the listing criteria and the window's
// edits give.
struct EBirdOuting {
  int16_t place_number = 0;  // the criteria place; 0 = none
  std::string place_name;
  int category = 2;  // 0 Sites, 1 Cities, 2 larger
  std::string state = "..", nation = "..";
  std::string latitude_text = "0.0", longitude_text = "0.0";
  std::string hot_spot_id, hot_spot_name;
  bool all_species = false;
  bool true_counts = false;
  DateCodeType date_from = 0, date_to = 0;
  std::string start_time;  // "HH:MM"; empty = none
  int duration = 0;        // minutes, 0 = none
  double distance = 0;     // miles, 0 = none
  double area = 0;         // acres, 0 = none
  int party = 1;
};

// What a listing holds, worked out when the window opens.
struct EBirdListingFacts {
  int live_records = 0;
  std::vector<int16_t> places;      // distinct, at most 51
  std::vector<DateCodeType> dates;  // distinct, at most 51
  int associated_places = 0;        // of `places`, those with an association
  int largest_quantity = 0;
  int multiples = 0;  // records of a quantity of 2 or more
};

// How many of `places` have an association in `associations`.
int CountAssociatedPlaces(const AppState& state, const std::vector<int16_t>& places,
                          const std::vector<AssocRecType>& associations);

// Reads every listed record; false after the Part's messages when the
// sighting file cannot be opened or a record cannot be read.
bool AnalyseEBirdListing(SightingFile& file, UiServices& ui, const std::vector<int32_t>& records,
                         const std::vector<AssocRecType>& associations, const AppState& state,
                         EBirdListingFacts& facts);

// 0 no place (a raw upload); 1 incidental (no start time or no duration);
// 2 stationary; 3 traveling (a distance); 4 area (an area).
int ChooseProtocol(const EBirdOuting& outing);
// The name eBird knows for each result of ChooseProtocol.
const char* EBirdProtocolName(int protocol);

// "HH:MM" from the hour and minute texts; empty when both are 0 in any
// spelling ("0", "00"). False when either is not a whole number in range.
bool FormatStartTime(const std::string& hour_text, const std::string& minute_text,
                     std::string& start_time);
// "MM/DD/YYYY"; empty for a code that is not a real date.
std::string FormatUsDate(DateCodeType code);
// Distance or area as typed: 0, or 0.01 to 9999. False for anything else.
bool ParseEBirdMeasure(const std::string& text, double& value);
// A measure fitted to four characters by rounding ("0.25", "12.3",
// "1234"); empty for 0.
std::string FormatEBirdMeasure(double value);
// A coordinate with "." and at most 6 decimals, no exponent.
std::string FormatCoordinate(double value);
// The state field: our code with "PQ" as "QC" and "NF" as "NL", "HI" for
// the nation "UH"; empty when there is no state.
std::string UploadStateCode(const std::string& state, const std::string& nation);

// The sort key of a staging record: place number in 4 and date code in 6
// digits, so that dates of the 1930s sort before later ones.
std::string EBirdSortKey(const EBirdStageRecType& record);
// Sorts by place and date, then brings the rows of one checklist together
// (in the order their first rows come) and makes them agree on state,
// country and the effort fields of the first.
void SortEBirdStaging(std::vector<EBirdStageRecType>& records);

// One line, without its line end, in Windows-1252.
std::string FormatEBirdLine(const EBirdStageRecType& record);
// The same text in UTF-8.
std::string Cp1252ToUtf8(const std::string& text);

// The file names of an export in `count` parts: name.csv, name-2.csv, ...
std::vector<std::filesystem::path> EBirdPartNames(const std::filesystem::path& file, size_t count);

struct EBirdExportOptions {
  std::filesystem::path file;   // the user's ".csv" file
  bool raw = false;             // no associations and no effort data
  bool effort_allowed = false;  // the listing is of one place and one date
  EBirdOuting outing;
  size_t file_limit = kEBirdFileLimit;
};

struct EBirdExportResult {
  std::vector<std::filesystem::path> files;
  int written = 0;          // lines written
  int without_country = 0;  // of them, lines with an empty country
  int left_out = 0;         // live records without a species name or a real date
  bool stopped = false;     // the user stopped the export: no file was written
};

// Builds the staging records of the listed records and writes the upload
// files. False after a message when a step fails, or when the user stopped
// it (Cancel on the busy window): then no file is written, and the files of
// an earlier export stay as they were. Upload files written before a
// failure stay.
bool ExportEBird(AppState& state, UiServices& ui, SightingFile& file,
                 const std::vector<int32_t>& records, const std::vector<AssocRecType>& associations,
                 const EBirdExportOptions& options, EBirdExportResult& result);

// Up to this many files, the closing message names each one whole.
constexpr size_t kEBirdFilesNamedWhole = 5;
// The closing message of an export: the files written (past
// kEBirdFilesNamedWhole, their count, their folder and the first and last
// names), the records written and those left out.
std::string EBirdExportMessage(const EBirdExportResult& result);

}  // namespace quillo
