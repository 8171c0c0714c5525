#pragma once
// The page body of a listing of sighting records: each record in two lines
// (three with Latin names), its field note in line when asked for.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "entry/field_notes.h"
#include "reports/page_frame.h"

namespace quillo {

class ListingPages : public PageBody {
 public:
  // `records` are record numbers of the open sighting file; `notes` is the
  // open note file when notes are included, else null.
  ListingPages(AppState& state, const ReportRun& run, SightingFile& sightings,
               const std::vector<int32_t>& records, NoteFile* notes, bool quantities);
  bool PrintPage(ReportCanvas& canvas) override;
  int64_t Total() const override { return static_cast<int64_t>(records_.size()); }
  int64_t Done() const override { return static_cast<int64_t>(pos_); }

  // The place chain text of a place slot (site, city, county, state).
  static std::string PlaceChainText(AppState& state, int slot);

 private:
  bool ReadRecord(int32_t ref, SightingRecType& record);
  void PrintRecord(ReportCanvas& canvas, int32_t ref);
  // False while lines of the note remain for the next page.
  bool PrintNote(ReportCanvas& canvas);
  std::string EnglishName(int16_t species) const;

  AppState& state_;
  const ReportRun& run_;
  SightingFile& sightings_;
  const std::vector<int32_t>& records_;
  NoteFile* notes_;
  bool quantities_;
  int lines_per_record_;
  std::unordered_map<int16_t, const MasterRecType*> names_;

  size_t pos_ = 0;
  SightingRecType record_;
  bool record_ok_ = false;
  bool deferred_ = false;      // the record at pos_ and its note start on the next page
  bool has_note_ = false;      // the record at pos_ has a note to print
  bool note_pending_ = false;  // a note is being printed
  NoteRecType note_;
  std::vector<std::string> note_print_;  // its lines as printed, wrapped to the page
  int note_lines_ = 0;
  int next_note_line_ = 1;
};

}  // namespace quillo
