#pragma once
// Reading the handheld's converted checklist file: a line in two halves, the
// marker rows, the quoted fields, dates, places with their numbers, species
// names and the quantity at the front of a comment.
//
// A line of the file, every field in double quotes, fields separated by
// commas:
//   1-3    outing flags ("0" = not seen on that outing)
//   4      species name (outing-info rows: "!!! FIRST OUTING INFO" ...;
//          family rows begin with "**")
//   5-7    comments of outings 1-3
//   8-10   dates of outings 1-3
//   11-13  places of outings 1-3 ("name %number")
//   14     code (second outing-info row: the data set's name)
//   later  columns never read
#include <cstdint>
#include <string>
#include <vector>

#include "core/rules/dates.h"

namespace quillo {

class UiServices;

// Stands, inside the halves, for every comma that is part of a field.
constexpr char kPalmComma = 127;

struct PalmHalves {
  std::string first;   // fields 1-10
  std::string second;  // fields 11 onward
};

// Splits a line (without its line end) into its halves: a comma that does
// not follow a double quote becomes kPalmComma; the first ten separating
// commas end the first half, whose last comma is dropped. Nothing is cut,
// however long the line.
PalmHalves SplitPalmLine(const std::string& line);
// The halves joined again as one line.
std::string JoinPalmHalves(const PalmHalves& halves);

// The header, an outing-info row or a family row.
bool IsPalmMarkerRow(const std::string& line);
// Any of the three flag fields other than "0" (an empty one counts as ticked).
bool IsPalmRowTicked(const std::string& first_half);

// The quoted fields of a half, each without its quotes and with a double
// quote inside it turned into an apostrophe. A field that is not enclosed in
// double quotes comes back as not readable.
struct PalmField {
  bool ok = false;
  std::string text;
};
std::vector<PalmField> ReadPalmFields(const std::string& half);

// A date as the handheld wrote it: month/day/year ("-" and "." also
// separate), or day/month/year when `day_first`. 0 when there is no valid
// date, with `state` "empty", "format", "month range", "day range" or "year
// range"; empty after a good date. A year of 1920 is `this_year`.
DateCodeType ParsePalmDate(UiServices& ui, const std::string& text, bool day_first, int this_year,
                           std::string& state);

// Takes the place number off a place field: "Pond Road %123" gives "Pond
// Road" and 123. "####", "[Empty]" and a blank are no place.
int SplitPlaceNumber(std::string& text, size_t max_length);

// The species name without leading blanks, apostrophes, "!", "." and bullets.
std::string CleanPalmSpeciesName(const std::string& text);

// Takes the number seen off the front of a comment ("1,250 flying over"
// gives "1250"); empty when the comment does not begin with a digit.
std::string TakeLeadingQuantity(std::string& comment, size_t max_length);

void RestorePalmCommas(std::string& text);

}  // namespace quillo
