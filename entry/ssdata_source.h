#pragma once
// The subspecies source "SSDATA.QLO" in the program folder and its plain
// form "SSDATA.SSD" in a data-set folder. Both are text files of lines ending
// in CR LF, each line at most 255 characters (Windows-1252); the source holds
// every line scrambled by ScrambleLine, the plain file the same lines as
// they are. Two kinds of line:
//
//   species line     2nd character a small "o"; the English name from the
//                    3rd character up to the first two blanks in a row
//                    (" oDark-eyed Junco  Junco hyemalis")
//   subspecies line  any other line; the subspecies text from the 10th
//                    character on ("    ssp. oreganus (Oregon)")
//
// The subspecies lines after a species line belong to that species. An
// extinct subspecies carries the dagger (byte 134) in its text.
//
// Scrambling adds a rolling offset to each byte (modulo 256): the offset
// starts at 4 and, before each byte, grows by 1, falling back to 5 once it
// is above 9, so it runs 5, 6, ... 10, 5, ... The offsets stay between 5
// and 10 so that no text byte (a blank or above, or a tab) ever scrambles
// to a CR or LF, and the lines stay lines.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

inline constexpr size_t kSubspeciesLineMax = 255;
inline constexpr char kExtinctDagger = static_cast<char>(134);

std::string ScrambleLine(const std::string& text);
std::string UnscrambleLine(const std::string& text);

bool IsSpeciesLine(const std::string& line);
// The species' English name of a species line, trimmed of blanks and tabs.
std::string LineSpeciesName(const std::string& line);
// The scientific name of a species line: the first two words after the
// English name's two blanks ("Junco hyemalis"); empty when the line has none.
std::string LineScientificName(const std::string& line);
// The text of a subspecies line: everything from the 10th character on.
std::string LineSubspeciesText(const std::string& line);

// The plain lines the builder writes: a species line naming the species
// (with its scientific name after two blanks, for the reader's eye) and a
// subspecies line carrying `text`.
std::string SpeciesSourceLine(const std::string& english, const std::string& scientific);
std::string SubspeciesSourceLine(const std::string& text);

// Writes `plain_lines` scrambled as "SSDATA.QLO" in `prog_dir`.
bool WriteSubspeciesSource(const std::filesystem::path& prog_dir,
                           const std::vector<std::string>& plain_lines, std::string* error);
// "SSDATA.QLO" of the program folder unscrambled into "SSDATA.SSD" of the
// data-set folder; false after a message naming the file at fault.
bool ConvertSubspeciesSource(const std::filesystem::path& prog_dir,
                             const std::filesystem::path& data_dir, UiServices& ui);

}  // namespace quillo
