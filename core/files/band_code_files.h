#pragma once
// The four band-code text files: "BANDCODE.QLO" and "BANDSEL.QLO" (the North
// American codes, delivered with the program) and "WLDCODE.QLO" and
// "WORLDSEL.QLO" (the world codes, made from the data set's master checklist).
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/banders_codes.h"
#include "core/ui/checklist_services.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The parsers, on the lines of a file. Bad lines are reported through `ui`
// where the format asks for it.
std::vector<BandCodeNodeType> ParseBandCodes(const std::vector<std::string>& lines,
                                             UiServices* report_bad_lines);
std::vector<BandSelNodeType> ParseBandSelCodes(const std::vector<std::string>& lines,
                                               UiServices& ui);
std::vector<BandCodeNodeType> ParseWorldBandCodes(const std::vector<std::string>& lines);
std::vector<WorldSelNodeType> ParseWorldSelCodes(const std::vector<std::string>& lines);
WorldSelIndexType BuildWorldSelIndex(const std::vector<WorldSelNodeType>& list);

// The files: "BANDCODE.QLO" from the program folder, else the data-set
// folder; "BANDSEL.QLO" from the program folder; the world files from the
// data-set folder. A missing file gives an empty list (with a message for the
// two North American ones).
std::vector<BandCodeNodeType> LoadBandCodes(const AppState& state, UiServices& ui);
std::vector<BandSelNodeType> LoadBandSelCodes(const AppState& state, UiServices& ui);
// These two also set WorldCodesLoaded, and WorldSelIndex with WorldSelLoaded.
std::vector<BandCodeNodeType> LoadWorldBandCodes(AppState& state, UiServices& ui);
std::vector<WorldSelNodeType> LoadWorldSelCodes(AppState& state, UiServices& ui);

// Writers for a new program folder: "BANDCODE.QLO" (one "code name" line a
// species) and "BANDSEL.QLO" (groups of a code line and two name lines, "-"
// standing for no name), in `folder`.
bool SaveBandCodes(const std::filesystem::path& folder, const std::vector<BandCodeNodeType>& list,
                   std::string* error);
bool SaveBandSelCodes(const std::filesystem::path& folder, const std::vector<BandSelNodeType>& list,
                      std::string* error);

// The code of an English name; the letters keep their case. A name without
// blanks or hyphens gives its first four characters, a shorter one itself.
std::string MakeBandCode(const std::string& name);

// The lines of a pair of band-code files: the codes file ("BANDCODE.QLO" or
// "WLDCODE.QLO") and the file of codes that several species share
// ("BANDSEL.QLO" or "WORLDSEL.QLO").
struct BandCodeLines {
  std::vector<std::string> codes;
  std::vector<std::string> shared;
};

// The code of an English name (Windows-1252) that `taken` does not hold:
// the one MakeBandCode makes of the name with its accented letters as plain
// ones (and without its apostrophes when one follows its first letter, which
// the rule cannot read), completed with the first letters of `genus` when
// the name has fewer than four (Emu: EMUD); else the first free one that
// later letters of the last word make in place of the code's last letter,
// then of its last two. Lower case; empty when there is none.
std::string MakeFreeBandCode(const std::string& name,
                             const std::function<bool(const std::string&)>& taken,
                             const std::string& genus = {});

// The world files for the species of a master checklist: every species
// carries a code. Without the banders' codes each takes the code formed
// from its English name. With them, a bird the banders list takes their
// code and no other, so that their code finds it alone and the "\" key
// shows it; the daughters of a bird split since share its code, and a
// species that took in a lumped bird carries that bird's code too. The
// others take the code formed from the name, or the next free one where the
// banders give that code to another bird or the name of one of theirs makes
// it (MakeFreeBandCode).
BandCodeLines MakeWorldBandCodeLines(const SpeciesList& world,
                                     const std::vector<BandersCode>& banders = {});

// The North American files for the species of `world` with the North
// American flag. A species takes its code from the banders' list
// (BandersAssignment); any other species takes the code formed from its
// English name, or the next free one where the banders' list gives that
// code to another species, so that the code always finds the banders' bird. Codes
// that are not four plain letters are left out (the reader would report such
// a line as bad). Codes held by two or three species go to the shared file as
// well; names longer than that file's 28 characters cannot be found from it
// and are left out of it.
BandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                             const std::vector<BandersCode>& banders);

// Write both files of a pair into `folder`. The world writer names the file
// that failed in `failed_file`; a file written before the failure stays.
bool SaveNorthAmericanBandCodeFiles(const std::filesystem::path& folder, const BandCodeLines& lines,
                                    std::string* error);
bool SaveWorldBandCodeFiles(const std::filesystem::path& folder, const BandCodeLines& lines,
                            std::string* error, std::string* failed_file = nullptr);

// The band-code step of opening a data set: the North American lists when
// the master checklist covers North America (otherwise they are empty, not
// those of the data set before), then the world lists, built
// first from the master checklist when either is missing or empty.
void LoadDataSetBandCodes(AppState& state, UiServices& ui, const ChecklistServices& checklists);

}  // namespace quillo
