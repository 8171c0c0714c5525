/*
 * Writes reports as text files: the sighting listing, the checklist and seen or not-seen lists
 * (with a handheld CSV plus its INFO file, or a checklist backup), census spreadsheets as quoted
 * comma-separated rows, copies of summary files, and field notes. WriteReportTextFile asks the
 * user's choices, loops on the file dialog until a name is settled, then dispatches by kind to one
 * writer. Every writer hands its lines to WriteText, which replaces the target through ReplaceFile
 * under a staging record, and to LineOut, which buffers CRLF lines in blocks and checks for a user
 * stop at each flush. A stop or a failure is told as a message and the writer returns false;
 * success tells the file was written.
 */
#include "reports/report_text_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/files/band_code_files.h"
#include "core/files/states.h"
#include "core/io/safe_replace.h"
#include "core/io/staged_writes.h"
#include "core/rules/place_helpers.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "reports/page_texts.h"
#include "reports/report_file_names.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Keeps at most `max` bytes: Cut("abcdef", 4) gives "abcd"; shorter text comes back unchanged.
std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// Pads with blanks up to `width` but never cuts, so a longer text runs past its column:
// PadTo("Wren", 6) gives "Wren  ".
std::string PadTo(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Lines to a save's byte sink, in blocks, so memory stays flat. A stored
// text's own tabs, line breaks and other control characters go out as
// blanks, so that every line of the file is one line as written. Each
// block handed on asks whether the user stopped the work.
class LineOut {
 public:
  // Holds references only: the sink and the stoppable work must outlive the LineOut.
  LineOut(const ByteSink& sink, StoppableWork& work) : sink_(sink), work_(work) {}
  // Sends whatever is still buffered; after WriteText's own Flush this sends nothing and only asks
  // about a stop again.
  ~LineOut() { Flush(); }
  void Line(const std::string& text) {
    buffer_ += OneLineText(text);
    buffer_ += "\r\n";
    // A block is handed on once it reaches 65536 bytes, so every block but the last is at least
    // that long.
    if (buffer_.size() >= 1 << 16) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) sink_(buffer_);
    buffer_.clear();
    // Asked on every flush, empty or not: this is where the user's Cancel or Esc is noticed.
    work_.Stopped();
  }
  // The writer ends its loop once the user stopped it: the file is dropped.
  bool Stopped() const { return work_.WasStopped(); }

 private:
  const ByteSink& sink_;
  StoppableWork& work_;
  std::string buffer_;
};

// Writes `file` through `write`; false after the writer's message when the
// file could not be written whole, or after saying it was not written when
// the user stopped it. `what` names the writer in the message. With
// `records_folder` (the program folder) the writing is recorded there while
// it runs, so the next start removes what a kill left of it.
bool WriteText(UiServices& ui, const fs::path& file, const std::string& what,
               const fs::path& records_folder,
               const std::function<bool(LineOut&, std::string&)>& write) {
  // Filled by the writer with its own reason; it is preferred over ReplaceFile's error in the
  // message.
  std::string failure;
  ReplaceOptions options;
  // No backup of the replaced file is kept.
  options.keep_backup = false;
  ReplaceResult result;
  bool stopped = false;
  std::string removed;  // what cut works left under the file's name
  {
    // The inner block ends the record and the stoppable work before any message below is shown,
    // and collects what the record removed while it still exists.
    StagedWrite record(records_folder, StagedWork::kReportFile, StagingProgram::kQuillo, file,
                       {file});
    options.temporary = record.StagingFor(file);
    StoppableWork work(ui, wait_stages::kWriteTextFile);
    result = ReplaceFile(
        file,
        [&](const ByteSink& sink) {
          LineOut out(sink, work);
          const bool ok = write(out, failure);
          out.Flush();
          // The save counts only when the writer succeeded and no stop was seen; a stop makes the
          // replacement fail.
          return ok && !out.Stopped();
        },
        options);
    // A stop noticed after a successful save is not a stop: the file is reported as written.
    stopped = !result.saved && work.WasStopped();
    removed = RemovedStagingText(record.Removed());
  }
  // Shown first, even when the save succeeded.
  if (!removed.empty()) ui.ShowInfo(removed);
  if (result.saved) return true;
  if (stopped) {
    ui.ShowMess("File writing stopped - " + PathText(file) + " was not written.");
    return false;
  }
  // Example: a listing whose sighting file closed shows "Failed to open text file, FileList -- the
  // sighting file is not open" and the file's path.
  std::string text = "Failed to open text file, " + what + " -- ";
  text += failure.empty() ? result.error : failure;
  text += "\nFile = " + PathText(file);
  ui.ShowMess(text);
  return false;
}

void FileWritten(UiServices& ui, const fs::path& file) {
  ui.ShowMess("File " + PathText(file) + " written");
}

// Maps species numbers to their master records, skipping family rows; WorldList is used, and
// ListHead only when WorldList yields no species. A repeated number keeps the later node. The
// pointers stay valid only while those lists are unchanged.
std::unordered_map<int16_t, const MasterRecType*> NamesOf(AppState& state) {
  std::unordered_map<int16_t, const MasterRecType*> names;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) names[node->record.species_number] = &node->record;
  if (names.empty())
    for (SpeciesNode* node = state.ListHead; node; node = node->next)
      if (!node->record.IsFamily()) names[node->record.species_number] = &node->record;
  return names;
}

// A number not in the map still gets a line, e.g. "Species 512 (not in the master checklist)".
std::string SpeciesName(const std::unordered_map<int16_t, const MasterRecType*>& names,
                        int16_t species) {
  auto it = names.find(species);
  if (it == names.end())
    return "Species " + std::to_string(species) + " (not in the master checklist)";
  return TrimBlanks(it->second->english_name);
}

// Genus and epithet, each trimmed, joined by one blank.
std::string LatinOf(const MasterRecType& entry) {
  return TrimBlanks(entry.genus) + " " + TrimBlanks(entry.epithet);
}

// Double quotes become single quotes, so a field can sit inside the quotes of a CSV cell.
std::string NoQuotes(std::string text) {
  for (char& c : text)
    if (c == '"') c = '\'';
  return text;
}

}  // namespace

// Columns start at 0 (name, padded to 37), 37 (place, cut to 30 and padded to 19), 56 (state, 3),
// 59 (nation, 4), 63 (direction, 2) and 65 (date, cut to 12) when each field fits its width.
std::string ListingFileLine(const std::string& english, const std::string& place,
                            const std::string& state_abbrev, const std::string& nation,
                            const std::string& dir, const std::string& date) {
  return PadTo(english, 37) + PadTo(Cut(place, 30), 19) + PadTo(state_abbrev, 3) +
         PadTo(nation, 4) + PadTo(dir, 2) + Cut(date, 12);
}

// Writes the listing: a title block, then per record a name, place and date line, an optional
// Latin line, a comment line and the field-note lines; with `notes_only` just the notes, each
// followed by a dash line.
bool WriteListingFile(AppState& state, UiServices& ui, const ReportRun& run,
                      SightingFile& sightings, const std::vector<int32_t>& records, NoteFile* notes,
                      bool notes_only, const fs::path& file) {
  const auto names = NamesOf(state);
  const PrintOptType& opts = run.opts;
  // Notes need both the print option and an open note file.
  const bool with_notes = opts.field_notes && notes;
  const bool written =
      WriteText(ui, file, "FileList", state.ProgDir, [&](LineOut& out, std::string& failure) {
        // A long listing's file takes a while: the meter shows how far it is.
        WaitMeterPass meter(ui, static_cast<int64_t>(records.size()), wait_stages::kWriteTextFile,
                            "record", "records");
        int64_t done = 0;
        out.Line(run.title1);
        out.Line(run.title2);
        out.Line(std::to_string(run.count) + " records");
        out.Line("");
        // One record buffer and one line string are reused for every record.
        std::array<uint8_t, kSightingRecSize> bytes{};
        NoteRecType note;
        // Caches keyed by place number, species number and date code.
        std::unordered_map<int16_t, std::string> places;
        std::unordered_map<int16_t, std::pair<std::string, std::string>> species_text;
        std::string line;
        std::unordered_map<DateCodeType, std::string> dates;
        for (int32_t ref : records) {
          meter.Step(done++);
          // Checked before each record is read, so a stop ends the write within one record.
          if (out.Stopped()) return false;
          // A sighting file closed during the run fails the whole file.
          if (!sightings.IsOpen()) {
            failure = "the sighting file is not open";
            return false;
          }
          engine::GetRec(sightings.SightFile(), ref, bytes);
          // GetRec reports through the shared IsamOK flag, not a return value.
          if (!engine::IsamOK) {
            // As on the printed listing: the record gets a line of its own.
            out.Line("** Record " + std::to_string(ref) + " could not be read **");
            continue;
          }
          const SightingRecType rec = UnpackSighting(bytes.data());
          uint16_t note_count = 0;
          // The note is read only for a nonzero note number; a failed read leaves has_note false
          // and the record goes out without notes.
          const bool has_note = with_notes && rec.note_number != 0 &&
                                notes->ReadFieldNote(note, rec.note_number, note_count);
          if (!notes_only) {
            // Listings repeat places, species and days: each is worked out once.
            auto place_it = places.find(rec.place);
            if (place_it == places.end()) {
              // A slot of 0 means the place number was not found, and the place text is left
              // empty.
              const int slot = FindPlace(state.Places, rec.place);
              const std::string place =
                  slot ? Cut(TrimBlanks(state.Places[static_cast<size_t>(slot)].name), 30) : "";
              // Stores the place padded to 19 and the state padded to 3, the same widths as
              // ListingFileLine.
              place_it =
                  places.emplace(rec.place, PadTo(place, 19) + PadTo(StateAbbrev(state, slot), 3))
                      .first;
            }
            auto name_it = species_text.find(rec.species);
            if (name_it == species_text.end()) {
              auto it = names.find(rec.species);
              const std::string latin = it == names.end() ? std::string() : LatinOf(*it->second);
              // First the English name padded to 37, second the Latin line: two blanks and the
              // Latin cut to 48.
              name_it =
                  species_text
                      .emplace(rec.species, std::pair{PadTo(SpeciesName(names, rec.species), 37),
                                                      "  " + Cut(latin, 48)})
                      .first;
            }
            auto date_it = dates.find(rec.date);
            if (date_it == dates.end())
              date_it = dates.emplace(rec.date, Cut(FormatLongDate(rec.date), 12)).first;
            // Two characters: "w " or "e " for the two directions, blanks otherwise.
            const char* dir = rec.dir == kWesternDir ? "w " : rec.dir == kEasternDir ? "e " : "  ";
            line.clear();
            line += name_it->second.first;
            line += place_it->second;
            // The nation is padded to 4 but not cut.
            line += rec.nation;
            if (rec.nation.size() < 4) line.append(4 - rec.nation.size(), ' ');
            line += dir;
            line += date_it->second;
            out.Line(line);
            if (opts.latin) out.Line(name_it->second.second);
            if (!opts.no_comments) {
              std::string comment = Cut(rec.comment, 90);
              // With quantities, quantity 3 and comment "pair" give "= 3 = pair"; the comment was
              // first cut to 90.
              if (run.list_quantities)
                comment = "= " + std::to_string(rec.quantity) + " = " + comment;
              comment = TrimBlanks(comment);
              // Indented 4 under a Latin line, else 2; an empty comment prints "-----", which
              // cannot happen with the quantity prefix.
              line.assign(opts.latin ? 4 : 2, ' ');
              line += comment.empty() ? std::string_view("-----") : std::string_view(comment);
              out.Line(line);
            }
          }
          if (has_note) {
            // A stored count above kNoteLines is cut to kNoteLines.
            const int count = std::min<int>(note_count, kNoteLines);
            for (int i = 0; i < count; ++i) out.Line("    " + note.lines[static_cast<size_t>(i)]);
            if (notes_only) out.Line(std::string(14, '-'));
          }
        }
        // The count ends on every record, the last one written too.
        meter.Step(done);
        return true;
      });
  // Only a whole file is told as written; a failure or stop was already told by WriteText.
  if (written) FileWritten(ui, file);
  return written;
}

// Quotes every field and joins with commas: {"a", "b\"c"} gives "a","b'c"; an empty list gives an
// empty row.
std::string CsvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) row += ',';
    row += '"' + NoQuotes(fields[i]) + '"';
  }
  return row;
}

// Builds the INFO file that goes with the handheld CSV. The two number rows hold 17 values with
// Latin and 15 without, matching the CSV header's 17 or 15 columns (14, plus Genus and species,
// plus Seq).
std::vector<std::string> PalmInfoLines(bool palm_latin, const std::vector<ZListEntry>& zlist) {
  std::vector<std::string> lines = {"JFile5"};
  if (palm_latin) {
    lines.push_back("2 2 2 1 1 1 1 4 4 4 64 64 64 1 1 1 8");
    lines.push_back("11 11 13 111 20 20 20 50 50 50 65 65 65 25 100 100 25");
  } else {
    lines.push_back("2 2 2 1 1 1 1 4 4 4 64 64 64 1 8");
    lines.push_back("11 11 13 111 20 20 20 50 50 50 65 65 65 25 25");
  }
  lines.push_back("80");
  lines.push_back("0");
  lines.push_back("2049");
  const std::string zeros =
      palm_latin ? "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" : "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
  lines.push_back(zeros);
  lines.push_back(zeros);
  // Each of the three popup names is followed by the Z-list entries as "name %place_number", or by
  // "[Empty]" when the Z-list has none.
  for (const char* popup : {"popupk", "popupl", "popupm"}) {
    lines.push_back(popup);
    if (zlist.empty()) lines.push_back("[Empty]");
    for (const ZListEntry& entry : zlist)
      lines.push_back(TrimBlanks(entry.name) + " %" + std::to_string(entry.place_number));
  }
  return lines;
}

namespace {

// Goes in the Code column of the first outing row.
constexpr char kPalmCredit[] = "Band codes made from the English names";

// Kind 5 tests bit `cl_bit` of seen_in_checklist (cl_bit 2 and bits 0b100 give true), kind 4 tests
// aba_seen, every other kind tests for a '*' seen mark.
bool SeenInArea(const MasterRecType& entry, int kind, int cl_bit) {
  if (kind == 5) return (entry.seen_in_checklist >> cl_bit) & 1;
  if (kind == 4) return entry.aba_seen != 0;
  return entry.seen_mark == '*';
}

bool Endemic(const MasterRecType& entry, int cl_bit) {
  return (entry.endemic_bits >> cl_bit) & 1;
}

// Numbers the CSV rows: Finish counts first, then appends the count as the row's last field (Seq).
struct PalmRows {
  bool latin = false;
  int seq = 0;
  std::vector<std::string> Finish(std::vector<std::string> fields) {
    ++seq;
    fields.push_back(std::to_string(seq));
    return fields;
  }
};

}  // namespace

// Writes kinds 3 to 7 as one line per species, or as the handheld CSV, or as a backup of bare
// English names. Entries are walked from `input.first` and only those with bit 0 of checklist_bits
// set are written.
bool WriteColumnarFile(AppState& state, UiServices& ui, const ReportRun& run,
                       const ChecklistInput& input, const ColumnarOptions& options,
                       const fs::path& file) {
  const int kind = run.kind;
  // Latin is never written into a handheld or backup file, and family headings never into a
  // backup.
  const bool latin = run.opts.latin && !options.palm && !options.backup;
  const bool family = run.opts.family && !options.backup;
  const bool seen_kinds = kind == 6 || kind == 7;

  // For the handheld file the Z-list editor runs first, so the INFO file is rebuilt from the
  // edited Z-list before the CSV is written; an INFO failure is told but the CSV is still written.
  if (options.palm) {
    ui.ShowMess(
        "Now going to Z-LIST. Add at least the state;\nor add a nation if you are going out of "
        "N.A.");
    if (options.edit_zlist) options.edit_zlist();
    std::string error;
    ReplaceOptions replace;
    replace.keep_backup = false;
    std::string contents;
    for (const std::string& line : PalmInfoLines(options.palm_latin, state.ZList))
      contents += line + "\r\n";
    // The INFO file is written in one piece, without a backup and without a staging record.
    if (!ReplaceFileSafely(options.info_file, contents, &error, replace))
      ui.ShowMess("Failed to rewrite INFO file -- " + error);
  }

  std::string box;
  // Two check boxes, or underlines with `underline_boxes`; none in a backup.
  if (!options.backup && run.check_boxes) box = run.underline_boxes ? "______ " : "[ ][ ] ";
  // An endemic mark replaces the box's trailing blank ("[ ][ ] " becomes "[ ][ ]!"); without
  // boxes, endemic markers take a one-character column of their own.
  auto prefix = [&](const MasterRecType& entry) {
    if (options.backup) return std::string();
    const bool endemic = run.endemic_markers && Endemic(entry, input.cl_bit);
    if (!box.empty()) {
      std::string text = box;
      if (endemic) text.back() = input.endemics_char;
      return text;
    }
    if (run.endemic_markers) return std::string(1, endemic ? input.endemics_char : ' ');
    return std::string();
  };
  // Three characters: "'' " for seen in the area, "'  " for a '*' seen mark, blanks otherwise;
  // area markers only count together with sighted markers.
  auto mark = [&](const MasterRecType& entry) -> std::string {
    if (options.backup) return "";
    if (run.sighted_markers && run.area_markers) {
      if (SeenInArea(entry, kind, input.cl_bit)) return "'' ";
      if (entry.seen_mark == '*') return "'  ";
      return "   ";
    }
    if (run.sighted_markers) return entry.seen_mark == '*' ? "'  " : "   ";
    return "   ";
  };
  // With Latin and no separate Latin lines the name reads "English (Genus epithet)".
  auto name_text = [&](const MasterRecType& entry) {
    std::string name = TrimBlanks(entry.english_name);
    if (latin && !options.latin_apart) name += " (" + LatinOf(entry) + ")";
    return name;
  };

  const bool written =
      WriteText(ui, file, "FileColumnar", state.ProgDir, [&](LineOut& out, std::string&) {
        PalmRows palm;
        palm.latin = options.palm_latin;
        auto palm_tail = [&](std::vector<std::string> fields) {
          out.Line(CsvRow(palm.Finish(std::move(fields))));
        };
        // The header is 14 columns, then Genus and species with Latin, then Seq; it takes no
        // sequence number.
        if (options.palm) {
          std::vector<std::string> header = {
              " 1",     " 2",     " 3",     "   Species", " Comment 1", " Comment 2", " Comment 3",
              "Date 1", "Date 2", "Date 3", "Place 1",    "Place 2",    "Place 3",    "Code"};
          if (options.palm_latin) {
            header.push_back("Genus");
            header.push_back("species");
          }
          header.push_back("Seq");
          out.Line(CsvRow(header));
          // Three outing rows come first; their Code column carries the credit, the data-set name
          // and the area title.
          const std::vector<std::vector<std::string>> outings = {
              {"1", "0", "0", "!!! FIRST OUTING INFO", " ", "####", "####", "", "####", "####", " ",
               "####", "####", kPalmCredit},
              {"0", "1", "0", "!!! SECOND OUTING INFO", "####", " ", "####", "####", "", "####",
               "####", " ", "####", state.DataSetName},
              {"0", "0", "1", "!!! THIRD OUTING INFO", "####", "####", " ", "####", "####", "",
               "####", "####", " ", options.area_title}};
          // Each row is copied so the Latin blanks can be appended without touching the table.
          for (std::vector<std::string> row : outings) {
            if (options.palm_latin) {
              row.push_back(" ");
              row.push_back(" ");
            }
            palm_tail(std::move(row));
          }
          // The outing rows took 1 to 3; Finish counts before writing, so the first species or
          // family row is numbered 201.
          palm.seq = 200;
        } else {
          out.Line(run.title1);
          out.Line(run.title2);
        }

        for (SpeciesNode* node = input.first; node; node = node->next) {
          const MasterRecType& entry = node->record;
          if (!(entry.checklist_bits & 1)) continue;
          // Family rows appear only with the family option; in the handheld file they get a "**"
          // prefix and zero flags.
          if (entry.IsFamily()) {
            if (!family) continue;
            if (options.palm) {
              std::vector<std::string> row = {
                  "0", "0", "0", "**" + TrimBlanks(entry.english_name), "", "", "", "", "", "", " ",
                  " ", " ", " "};
              if (options.palm_latin) {
                row.push_back(TrimBlanks(entry.genus));
                row.push_back(TrimBlanks(entry.epithet));
              }
              palm_tail(std::move(row));
            } else if (seen_kinds) {
              out.Line(name_text(entry));
              if (latin && options.latin_apart) out.Line("  " + LatinOf(entry));
            } else {
              out.Line(TrimBlanks(entry.english_name));
              if (latin && options.latin_apart) out.Line("   " + LatinOf(entry));
            }
            continue;
          }
          if (options.backup) {
            out.Line(TrimBlanks(entry.english_name));
          } else if (options.palm) {
            std::string marks;
            // Marks are "''" for seen in the area, "' " for a '*' seen mark, or blanks, followed
            // by the endemic character for an endemic.
            if (options.palm_markers) {
              marks = SeenInArea(entry, kind, input.cl_bit) ? "''"
                      : entry.seen_mark == '*'              ? "' "
                                                            : "   ";
              if (Endemic(entry, input.cl_bit))
                marks += input.endemics_char == ' ' ? '.' : input.endemics_char;
            }
            const std::string english = TrimBlanks(entry.english_name);
            // The band code is made from the trimmed English name and lowered to lower case, ASCII
            // letters only.
            std::string code = MakeBandCode(english);
            for (char& c : code)
              if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            std::vector<std::string> row = {
                "0", "0", "0", marks + english, "", "", "", "", "", "", " ", " ", " ", code};
            if (options.palm_latin) {
              row.push_back(TrimBlanks(entry.genus));
              row.push_back(TrimBlanks(entry.epithet));
            }
            palm_tail(std::move(row));
          } else if (seen_kinds) {
            out.Line(name_text(entry));
            if (latin && options.latin_apart) out.Line("  " + LatinOf(entry));
          } else {
            out.Line(prefix(entry) + mark(entry) + name_text(entry));
            // The separate Latin line is indented 13 with check boxes, 4 without.
            if (latin && options.latin_apart)
              out.Line(std::string(run.check_boxes ? 13 : 4, ' ') + LatinOf(entry));
          }
        }
        // Handheld and backup files end with the species: no accidentals or statistics.
        if (options.palm || options.backup) return true;

        // Only for kind 6: accidental numbers missing from the master checklist are skipped.
        if (kind == 6 && !input.accidentals.empty()) {
          const auto names = NamesOf(state);
          out.Line("-------- ACCIDENTALS --------");
          for (int16_t species : input.accidentals) {
            auto it = names.find(species);
            if (it == names.end()) continue;
            out.Line(TrimBlanks(it->second->english_name));
            if (latin && options.latin_apart) out.Line("  " + LatinOf(*it->second));
          }
        }
        if (kind == 6) {
          out.Line("-------- STATISTICS --------");
          if (input.criteria_checklist)
            out.Line("Species in checklist - " + std::to_string(input.checklist_species));
          // The label says "w/o acc." when accidentals were counted apart.
          out.Line((input.accidental_count > 0 ? "Species seen w/o acc. - " : "Species seen - ") +
                   std::to_string(input.report_species));
        } else if (kind == 7) {
          out.Line("Species not seen - " + std::to_string(input.report_species));
        }
        // Only kinds 6 and 7 count what the percentage divides.
        if (seen_kinds && input.criteria_checklist && input.checklist_species > 0) {
          char percent[32];
          // Two decimals: 150 of 600 species gives "25.00"; the guard above keeps a zero checklist
          // count out of the division.
          std::snprintf(percent, sizeof percent, "%4.2f",
                        100.0 * input.report_species / input.checklist_species);
          out.Line((kind == 6 ? "Percent seen - " : "Percent not seen - ") + std::string(percent) +
                   "%");
        }
        return true;
      });
  if (written) FileWritten(ui, file);
  return written;
}

// The stem must be non-empty and free of blanks; both files keep the chosen folder and stem with
// their extension replaced, so "trip.txt" gives "trip.CSV" and "trip.IFO".
bool PalmFileNames(const std::string& chosen, fs::path& csv_file, fs::path& info_file,
                   std::string& refusal) {
  const fs::path path(TrimBlanks(chosen));
  const std::string stem = path.stem().string();
  if (stem.empty() || stem.find(' ') != std::string::npos) {
    refusal = "Spaces not allowed in file name -- please try again.\n" + stem;
    return false;
  }
  csv_file = path;
  csv_file.replace_extension("CSV");
  info_file = path;
  info_file.replace_extension("IFO");
  return true;
}

// Makes the PALM folder under the program folder; an existing folder passes. On failure the
// data-set folder is returned and `why` says so for the caller to show.
fs::path PalmFolder(const AppState& state, std::string& why) {
  const fs::path folder = state.ProgDir / "PALM";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec && fs::is_directory(folder, ec)) return folder;
  why = "The folder " + PathText(folder) + " could not be made (" +
        (ec ? ec.message() : std::string("not a folder")) +
        "); the handheld file goes to the data-set folder.";
  return state.DataDir;
}

// Turns the census file of fixed-size rows into quoted CSV: titles, a header row, one row per
// family or species and a totals row, then the species totals per column and the total species
// count.
bool WriteCensusFile(AppState& state, UiServices& ui, const ReportRun& run,
                     const fs::path& dist_file, const CensusInfo& info, const fs::path& file) {
  const auto names = NamesOf(state);
  const int kind = run.kind;
  // The wait indicator stays on for the whole write and is turned off before the result is told.
  ui.WaitOn(wait_stages::kWriteTextFile);
  const bool written =
      WriteText(ui, file, "SpreadFile", state.ProgDir, [&](LineOut& out, std::string& failure) {
        std::ifstream in(dist_file, std::ios::binary);
        if (!in) {
          failure = "could not open " + PathText(dist_file);
          return false;
        }
        out.Line(run.title1);
        out.Line(run.title2);
        // Only the width of the first heading differs by kind.
        std::string header = kind == 8    ? "\"      Species       \""
                             : kind == 10 ? "\"     Species      \""
                                          : "\"      Species     \"";
        auto cell = [&](const std::string& text) { header += ",\"" + text + "\""; };
        if (kind == 11) {
          // Kind 11 heads at most 12 day columns, then one dash per unused day.
          const int days = std::clamp(info.day_count, 0, 12);
          for (int i = 0; i < days; ++i)
            cell(" " + std::to_string(info.days[static_cast<size_t>(i)]) + " ");
          for (int i = 0; i < info.unused_days; ++i) cell("-");
        } else {
          // Months and years past 2029 are not counted: a dash heads them.
          for (const std::string& head : CensusColumnHeads(kind, info)) cell(head);
        }
        cell("Total");
        out.Line(header);
        std::array<uint8_t, kCensusRowSize> bytes{};
        auto counts = [](const std::array<int32_t, 13>& values) {
          std::string text;
          for (int32_t v : values) text += "," + std::to_string(v);
          return text;
        };
        // Reads whole rows until one can no longer be read whole.
        while (in.read(reinterpret_cast<char*>(bytes.data()), kCensusRowSize)) {
          const CensusRowType row = UnpackCensusRow(bytes.data());
          // Type 0 is a family row: its name and 13 empty cells; type 1 a species with its 13
          // counts; any other type a totals row.
          if (row.type == 0) {
            std::string line = "\"" + NoQuotes(TrimBlanks(row.family)) + "\"";
            for (int i = 0; i < 13; ++i) line += ", ";
            out.Line(line);
          } else if (row.type == 1) {
            out.Line("\"" + NoQuotes(SpeciesName(names, row.species)) + "\"" + counts(row.counts));
          } else {
            out.Line("\"      Totals     \"" + counts(row.counts));
          }
        }
        // A bad stream, or bytes left over after the last whole row (a file 2.5 rows long, say),
        // fails the file.
        if (in.bad() || in.gcount() != 0) {
          failure = "reading " + PathText(dist_file) + " failed";
          return false;
        }
        out.Line("");
        std::string totals = "\"Species Totals\"";
        // Kind 10 has ten columns, every other census kind twelve.
        const int columns = kind == 10 ? 10 : 12;
        for (int i = 0; i < columns; ++i)
          totals += "," + std::to_string(info.column_species[static_cast<size_t>(i)]);
        out.Line(totals);
        out.Line("");
        out.Line("\"Total Species\"," + std::to_string(info.species_count));
        return true;
      });
  ui.WaitOff();
  if (written) FileWritten(ui, file);
  return written;
}

// Copies a summary file line by line; LineOut blanks its control characters on the way.
bool WriteReportCopy(UiServices& ui, const ReportRun& run, const fs::path& input,
                     const fs::path& file, const fs::path& records_folder) {
  const int kind = run.kind;
  // Kinds 13 and 14 share the name "ListSummary".
  const std::string what = kind == 16   ? "WorldList"
                           : kind == 20 ? "CountyList"
                           : kind == 18 ? "NatList"
                                        : "ListSummary";
  const bool written =
      WriteText(ui, file, what, records_folder, [&](LineOut& out, std::string& failure) {
        TextLineReader reader;
        if (!reader.Open(input)) {
          failure = "could not open " + PathText(input);
          return false;
        }
        // Kinds 16 and 20 start with the titles and a blank line, kind 18 with a blank line only,
        // kinds 13 and 14 with nothing.
        if (kind == 16 || kind == 20) {
          out.Line(run.title1);
          out.Line(run.title2);
          out.Line("");
        } else if (kind == 18) {
          out.Line("");
        }
        std::string line;
        while (reader.Next(line)) out.Line(line);
        if (!reader.Failure().empty()) {
          failure = reader.Failure();
          return false;
        }
        return true;
      });
  if (written) FileWritten(ui, file);
  return written;
}

bool WriteNoteFile(UiServices& ui, const std::vector<std::string>& lines, const fs::path& file,
                   const fs::path& records_folder) {
  const bool written =
      WriteText(ui, file, "NoteList", records_folder, [&](LineOut& out, std::string&) {
        // Line breaks are stripped from each note line before it goes out.
        for (const std::string& line : lines) out.Line(StripLineBreaks(line));
        return true;
      });
  if (written) FileWritten(ui, file);
  return written;
}

}  // namespace quillo

namespace quillo {

// Asks the kind's questions, gets a file name and hands the run to one writer; false after a
// cancel, a refusal or a failed write, each told by a message here or in the writer.
bool WriteReportTextFile(AppState& state, UiServices& ui, const TextFileDevices& devices,
                         const ReportRun& run, const ReportInput& input) {
  const int kind = run.kind;
  // Kinds 3 to 7 are written as columns; a plain checklist is one of kinds 3 to 5 with no boxes
  // and no markers.
  const bool columnar = kind >= kWorldChecklist && kind <= kSpeciesNotSeen;
  const bool plain_checklist = kind >= kWorldChecklist && kind <= kInvokedChecklist &&
                               !run.check_boxes && !run.sighted_markers && !run.area_markers;
  ColumnarOptions columns;
  ChecklistInput checklist = input.checklist;
  if (columnar) {
    // Any endemic character other than '!' or '.' becomes '.', in the local copy only.
    if (checklist.endemics_char != '!' && checklist.endemics_char != '.')
      checklist.endemics_char = '.';
    // The handheld question is asked only for a plain checklist, and the backup question only when
    // it was declined.
    if (plain_checklist) columns.palm = ui.Confirm("Make checklist output file for Palm?");
    if (columns.palm) {
      columns.palm_latin = ui.Confirm("Include LATIN names in Palm file?");
      columns.palm_markers =
          ui.Confirm("Use ' and '' sighted (and " + std::string(1, checklist.endemics_char) +
                     " endemic) markers?");
    }
  }
  if (plain_checklist && !columns.palm)
    columns.backup = ui.Confirm("Are you backing up a Checklist?");

  TextFileDialogSetup setup;
  if (columns.palm) {
    // The name gets .CSV whatever extension it was typed with.
    setup.title = "Palm Export File - YOU type the NAME (.CSV is added) -- NO SPACES!";
    setup.filter = "Type the NAME above|*.CSV";
    std::string why;
    setup.folder = PalmFolder(state, why);
    if (!why.empty()) ui.ShowMess(why);
    setup.pattern = "*.csv";
  } else if (columns.backup) {
    // The program adds .CLB to a name typed without an extension.
    setup.title = "Backing Up a Checklist File - YOU type the NAME (.CLB is added)";
    setup.filter = "Type the NAME above|*.CLB";
    setup.folder = state.DataDir;
    setup.pattern = "*.clb";
  } else {
    // A name typed without .TXT (or .CSV) gets .TXT.
    setup.title = "Saving a Text File - YOU type the NAME (.TXT is added)";
    setup.filter = "Type the NAME above|*.TXT";
    setup.folder = state.DataDir;
    setup.pattern = "*.txt";
  }
  // These kinds say "File write canceled." on a cancel, the others "Operation canceled.".
  const bool file_write_kind = kind == kSightingRecords || kind == kWorldSummary ||
                               kind == kFieldNoteKind || kind == kCountySummary;
  fs::path file;
  // Repeats until a name is settled; an empty answer (the dialog cancelled) ends the run.
  for (;;) {
    const std::string chosen = devices.choose ? TrimBlanks(devices.choose(setup)) : std::string();
    if (chosen.empty()) {
      ui.ShowMess(file_write_kind ? "File write canceled." : "Operation canceled.");
      return false;
    }
    // The extension rule gives the name its extension; an empty result is treated as a cancel.
    if (!columns.palm) {
      // Mark lists the backups by their extension: a name that does not end
      // in it gets it, or the backup could never be found again. A text
      // file is a .TXT, or a .CSV for a spreadsheet.
      file = ReportFileName(fs::path(chosen), columns.backup
                                                  ? std::vector<std::string>{".CLB"}
                                                  : std::vector<std::string>{".TXT", ".CSV"});
      if (file.empty()) {
        ui.ShowMess(file_write_kind ? "File write canceled." : "Operation canceled.");
        return false;
      }
      // The dialog asked about the name as typed; one the rule changed is
      // asked about here. No goes back to the dialog, as it does there.
      if (ConfirmExtendedFileReplace(ui, fs::path(chosen), file)) break;
      continue;
    }
    std::string refusal;
    // A refused handheld name is told and the dialog opens again.
    if (!PalmFileNames(chosen, file, columns.info_file, refusal)) {
      ui.ShowInfo(refusal);
      continue;
    }
    // The dialog asked about the name as typed; the file written has its
    // extension set afterwards, so an existing file of that name is asked
    // about here. No goes back to the dialog, as it does there.
    if (ConfirmExtendedFileReplace(ui, fs::path(chosen), file)) break;
  }

  // Asked only after the name is settled, and only for a text file of kinds 3 to 7 with Latin on.
  if (columnar && !columns.palm && !columns.backup && run.opts.latin)
    columns.latin_apart = ui.Confirm("Place Latin names on separate lines?");
  columns.edit_zlist = devices.edit_zlist;
  columns.area_title = devices.area_title;

  // An empty input file takes the kind's file in the data-set folder.
  const fs::path input_file = input.file.empty() ? ReportInputFile(state, kind) : input.file;
  switch (kind) {
    case kSightingRecords: {
      // Without sightings or records nothing is written and nothing is told.
      if (!input.sightings || !input.records) return false;
      std::unique_ptr<NoteFile> notes;
      // Notes are opened only with the field-notes option; a note file that fails to open is
      // dropped and the listing goes out without notes.
      if (run.opts.field_notes) {
        notes = std::make_unique<NoteFile>(ui, state.DataDir);
        if (!notes->OpenNoteFile()) notes.reset();
      }
      // A sighting file opened here is closed again afterwards, so the caller's open state is
      // kept.
      const bool was_open = input.sightings->IsOpen();
      if (!was_open && !input.sightings->OpenSF()) {
        ui.ShowMess("The sighting file could not be opened; the listing file was not written.");
        return false;
      }
      const bool ok = WriteListingFile(state, ui, run, *input.sightings, *input.records,
                                       notes.get(), input.notes_only, file);
      if (!was_open) input.sightings->CloseSF();
      if (notes) notes->CloseNoteFile();
      return ok;
    }
    case kWorldChecklist:
    case kNorthAmericaChecklist:
    case kInvokedChecklist:
    case kSpeciesSeen:
    case kSpeciesNotSeen:
      // Gets the local checklist copy, whose endemic character was set above.
      return WriteColumnarFile(state, ui, run, checklist, columns, file);
    case kCensus12Months:
    case kCensusYearsByMonth:
    case kCensus10Years:
    case kCensus12Days:
      return WriteCensusFile(state, ui, run, input_file, input.census, file);
    case kStateChecklist:
    case kStateSummary:
    case kWorldSummary:
    case kRangeByNation:
    case kCountySummary:
      return WriteReportCopy(ui, run, input_file, file, state.ProgDir);
    case kFieldNoteKind:
      return WriteNoteFile(ui, input.note_lines, file, state.ProgDir);
    // Kinds 0, 2 and 15, and any number outside the enumeration, have no text file.
    default:
      ui.ShowMess("This report cannot be written as a text file.");
      return false;
  }
}

}  // namespace quillo
