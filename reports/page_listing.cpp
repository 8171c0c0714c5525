/*
 * Fills report pages with sighting records from the open sighting file, each record taking two
 * lines (three with Latin names) and optionally followed by its field note wrapped to the page.
 * The constructor maps species numbers to master records, and those records supply the English and
 * Latin names. PrintPage walks records_ by pos_. For each record it reads it with ReadRecord,
 * decides whether the record and its note fit, and hands over to PrintRecord and PrintNote. The
 * fields pos_, deferred_, note_pending_ and next_note_line_ carry over between PrintPage calls, so
 * a record or note that did not fit resumes on the next page without being read again.
 */
#include "reports/page_listing.h"

#include <array>

#include "core/files/states.h"
#include "core/rules/place_helpers.h"
#include "core/text/text_helpers.h"
#include "reports/page_texts.h"

namespace quillo {

namespace {

// Keeps at most max bytes of text, so Cut("Mallard", 4) gives "Mall"; shorter text comes back
// unchanged.
std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// Notes whose rest does not fit start on the next page unless more than
// this many lines are left.
constexpr int kNoteStartLines = 7;
// A note's lines start this far right of the section's left edge.
constexpr double kNoteIndent = 2.125;

}  // namespace

ListingPages::ListingPages(AppState& state, const ReportRun& run, SightingFile& sightings,
                           const std::vector<int32_t>& records, NoteFile* notes, bool quantities)
    : state_(state),
      run_(run),
      sightings_(sightings),
      records_(records),
      notes_(notes),
      quantities_(quantities),
      lines_per_record_(run.opts.latin ? 3 : 2) {
  // Names come from the whole master checklist, whatever list is active.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) names_[node->record.species_number] = &node->record;
  // The active list fills the map only when the master checklist gave no species at all.
  if (names_.empty())
    for (SpeciesNode* node = state.ListHead; node; node = node->next)
      if (!node->record.IsFamily()) names_[node->record.species_number] = &node->record;
}

std::string ListingPages::EnglishName(int16_t species) const {
  auto it = names_.find(species);
  // A species missing from the map prints with its number rather than failing; species 123 gives
  // "Species 123 (not in the master checklist)".
  if (it == names_.end())
    return "Species " + std::to_string(species) + " (not in the master checklist)";
  return TrimBlanks(it->second->english_name);
}

// ListPlaceChain fills state.ReportPlaceChain for the slot, and levels 1 to 4 are read from it; a
// value of 0 or less marks an absent level.
std::string ListingPages::PlaceChainText(AppState& state, int slot) {
  ListPlaceChain(state, slot);
  std::string text;
  bool named = false;
  for (int level = 1; level <= 4; ++level) {
    const int at = state.ReportPlaceChain[static_cast<size_t>(level)];
    if (at > 0) {
      if (named) text += " - ";
      text += TrimBlanks(state.Places[static_cast<size_t>(at)].name);
      named = true;
    } else {
      // An absent level still prints as [], so all four positions stay visible. With only level 3
      // named X, the text is " [] -  [] - X - []".
      text += named ? " - []" : " [] - ";
    }
  }
  return text;
}

// Returns false when the file is closed or the engine reports a failed read; record is assigned
// only on success.
bool ListingPages::ReadRecord(int32_t ref, SightingRecType& record) {
  if (!sightings_.IsOpen()) return false;
  std::array<uint8_t, kSightingRecSize> bytes{};
  engine::GetRec(sightings_.SightFile(), ref, bytes);
  if (!engine::IsamOK) return false;
  record = UnpackSighting(bytes.data());
  return true;
}

void ListingPages::PrintRecord(ReportCanvas& canvas, int32_t ref) {
  const double left = canvas.SectionLeft();
  canvas.ClearTabs();
  if (!record_ok_) {
    // An unreadable record gets a line of its own, never the record before.
    canvas.SetTab(left + 0.625, Justify::kLeft, 0);
    canvas.PrintLn("\t** Record " + std::to_string(ref) + " could not be read **");
    // Pads the failed record to lines_per_record_ lines, which is the count PrintPage checked room
    // for.
    for (int i = 1; i < lines_per_record_; ++i) canvas.NewLine();
    return;
  }
  const SightingRecType& rec = record_;
  // Slot 0 means the place was not found, and the place column then stays empty.
  const int slot = FindPlace(state_.Places, rec.place);
  // Sets the tab stops for the species, place, state, nation, direction and date columns, in the
  // order the line below fills them.
  for (double at : {left + 0.625, 3.7, 5.6, 5.9, 6.2, 6.4}) canvas.SetTab(at, Justify::kLeft, 0);
  const std::string place =
      slot ? Cut(TrimBlanks(state_.Places[static_cast<size_t>(slot)].name), 30) : "";
  const std::string dir = rec.dir == kWesternDir ? "w" : rec.dir == kEasternDir ? "e" : " ";
  // Stored texts go in without their control characters: a tab of their
  // own would move the columns after it.
  canvas.PrintLn("\t" + OneLineText(EnglishName(rec.species)) + "\t" + OneLineText(place) + "\t" +
                 OneLineText(StateAbbrev(state_, slot)) + "\t" + OneLineText(rec.nation) + "\t" +
                 dir + "\t" + Cut(FormatLongDate(rec.date), 12));
  std::string comment = OneLineText(Cut(rec.comment, 90));
  // With quantities on, the count leads the comment, already cut to 90: quantity 3 and comment
  // "flock" give "= 3 = flock".
  if (quantities_) comment = "= " + std::to_string(rec.quantity) + " = " + comment;
  comment = TrimBlanks(comment);
  const PrintOptType& opts = run_.opts;
  // With Latin names, the third line carries the italic genus and epithet followed by the place
  // chain, and the comment goes on a line of its own. Without them, the comment forms the second
  // line.
  if (opts.latin) {
    canvas.SetItalic(opts.italics);
    canvas.ClearTabs();
    canvas.SetTab(left + 0.925, Justify::kLeft, 5.5);
    canvas.SetTab(left + 1.225, Justify::kLeft, 5.5);
    std::string latin;
    auto it = names_.find(rec.species);
    if (it != names_.end())
      latin = TrimBlanks(it->second->genus) + " " + TrimBlanks(it->second->epithet);
    canvas.Print("\t" + OneLineText(Cut(latin, 48)));
    canvas.SetItalic(false);
    canvas.PrintLn("  |  " + OneLineText(PlaceChainText(state_, slot)));
    // "----" stands in for an empty comment, so the record keeps its line count.
    if (!opts.no_comments) canvas.PrintLn(comment.empty() ? "\t\t----" : "\t\t" + comment);
  } else if (!opts.no_comments) {
    canvas.ClearTabs();
    canvas.SetTab(left + 1.425, Justify::kLeft, 5.5);
    canvas.SetItalic(opts.italics);
    canvas.PrintLn(comment.empty() ? "\t----" : "\t" + comment);
    canvas.SetItalic(false);
  }
}

// Prints note lines from next_note_line_ (1-based) while the page has room. On false the position
// is kept, and the next page continues the note.
bool ListingPages::PrintNote(ReportCanvas& canvas) {
  canvas.ClearTabs();
  canvas.SetTab(canvas.SectionLeft() + kNoteIndent, Justify::kLeft, 0);
  while (next_note_line_ <= note_lines_ && canvas.LinesLeft() > 0) {
    canvas.PrintLn("\t" + note_print_[static_cast<size_t>(next_note_line_ - 1)]);
    ++next_note_line_;
  }
  if (next_note_line_ <= note_lines_) return false;
  if (canvas.LinesLeft() > 0) canvas.NewLine();
  note_pending_ = false;
  return true;
}

// True means another page is needed; false means every record and note is printed.
bool ListingPages::PrintPage(ReportCanvas& canvas) {
  canvas.SetBold(false);
  canvas.SetItalic(false);
  for (;;) {
    // A note left over from the previous page finishes first. If it still overflows, this page is
    // done.
    if (note_pending_ && !PrintNote(canvas)) return true;
    if (pos_ >= records_.size()) return false;
    // A record is printed whole or not at all.
    if (canvas.LinesLeft() <= 1 || canvas.LinesLeft() < lines_per_record_) return true;
    const int32_t ref = records_[pos_];
    // A deferred record was already read and its note wrapped on the earlier call, so it is not
    // read again.
    if (!deferred_) {
      record_ok_ = ReadRecord(ref, record_);
      note_lines_ = 0;
      has_note_ = false;
      // A note is read only when field notes are asked for, a note file is open and the record
      // names a note.
      if (record_ok_ && run_.opts.field_notes && notes_ && record_.note_number != 0) {
        uint16_t count = 0;
        has_note_ = notes_->ReadFieldNote(note_, record_.note_number, count);
        note_print_.clear();
        if (has_note_) {
          // The page decides where a note starts by the lines it prints.
          note_print_ = PrintedNoteLines(
              canvas,
              std::vector<std::string>(note_.lines.begin(),
                                       note_.lines.begin() + std::min<int>(count, kNoteLines)),
              canvas.SectionLeft() + kNoteIndent);
        }
        note_lines_ = static_cast<int>(note_print_.size());
      }
      // A page that starts with the record takes it, however long its note.
      const bool top = canvas.LineNum() == 1 && canvas.Column() == 0;
      // The record moves on only if it and its note do not fit, no more than kNoteStartLines lines
      // are left, and the page is not fresh. With 6 lines left and a 2-line record with a 5-line
      // note, the record waits. With 10 lines left and a 12-line note, it prints and the note
      // splits.
      if (has_note_ && canvas.LinesLeft() < note_lines_ + lines_per_record_ &&
          canvas.LinesLeft() <= kNoteStartLines && !top) {
        deferred_ = true;
        return true;
      }
    }
    deferred_ = false;
    note_pending_ = has_note_;
    PrintRecord(canvas, ref);
    ++pos_;
    // A note always starts from its first line right after its record.
    next_note_line_ = 1;
    if (note_pending_) continue;
    // Ends the page once another record cannot fit; the result is true only if records remain.
    if (canvas.LinesLeft() < lines_per_record_) return pos_ < records_.size();
  }
}

}  // namespace quillo
