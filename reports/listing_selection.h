#pragma once
// Which sighting records a listing shows, and in what order. The walk follows
// one index of the sighting file (species, place or date, as the sequence
// says), tests each key and, unless the key alone decides, each record
// against the criteria. Besides the ordinary selection there are the Journal,
// first sightings, first and last sightings and first sightings in date
// order, the last three with a lifers-only mode.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_record.h"
#include "core/rules/listing_criteria.h"
#include "core/ui/ui_services.h"

namespace quillo {

class SightingFile;

// Records a listing window pages through at a time.
constexpr size_t kListingPageSize = 10;

// What a listing selects from, beside the criteria.
struct ListingSelection {
  ListCritType criteria;
  ListSequenceType sequence = kBySpecies;
  bool journal = false;
  // The mass place change: the place criterion is that one place number.
  bool place_swap = false;
};

// What the listing window is handed: the record numbers in the order shown
// and what its title, counts and first page need.
struct ListingResult {
  std::vector<int32_t> records;
  ListSequenceType sequence = kBySpecies;
  bool journal = false;
  bool lifers = false;
  // The Journal listing opens on its last page, its last line highlighted.
  bool start_at_last = false;
  // Live records in the sighting file when the listing was made.
  int32_t file_record_count = 0;
  std::string title;
  // The criterion the sequence follows was not one of the criteria; its
  // mark is set for the window and taken back when the window closes.
  bool sequence_mark_added = false;

  // The position of the first record of the last page.
  size_t LastPageStart() const {
    return records.size() >= kListingPageSize ? records.size() - kListingPageSize : 0;
  }
};

// The title line of a listing (at most 90 characters). `today` is today's
// date text, used by the Journal listing.
std::string CriteriaText(const ListCritType& criteria, bool journal, const std::string& today);

// The key-word test of the comment, prepared once for a listing: any case,
// the comment searched with one blank added at each end.
class KeyWordSearch {
 public:
  explicit KeyWordSearch(std::string word = {});
  bool Found(const std::string& comment) const;
  const std::string& Word() const { return word_; }

 private:
  std::string word_;
  std::array<size_t, 256> shift_{};
};

// The tests of one listing, built once from the selection.
class ListingFilter {
 public:
  ListingFilter(const AppState& state, UiServices& ui, const ListingSelection& selection);

  // The full test of one record.
  bool RecordMeetsListCrit(const SightingRecType& record) const;
  // The key test during an index walk (index 1 species, 2 place, 3 date).
  bool KeyWithinListCrit(int index, const std::string& key) const;
  // Whether the key test is on for the walk of `index`.
  bool KeyTestOn(int index) const;
  // The key alone decides: exactly one of species, date range and place is
  // set, it is the sequence key, and nothing else needs the record.
  bool KeyOnlyWalk() const { return key_only_; }
  bool NothingSet() const { return nothing_set_; }
  bool PlaceInList(int place) const {
    return place > 0 && place < static_cast<int>(place_table_.size()) && place_table_[place];
  }
  // Where a key-tested walk of `index` is over: every later key fails.
  bool PastLastKey(int index, const std::string& key) const;
  const std::string& SpeciesKey() const { return species_key_; }
  DateCodeType DateFrom() const { return c_.date_from; }
  // The first and last places of the place list (0 when empty).
  int FirstPlace() const { return first_place_; }
  int LastPlace() const { return last_place_; }

  // The firsts builders' test: pass or fail, and whether the record met
  // every criterion (`in_criteria`). Lifers mode changes what a failed test means.
  bool FirstsTest(const SightingRecType& record, bool lifers, bool& in_criteria) const;

 private:
  bool SpeciesTest(const SightingRecType& record, bool by_flag) const;
  bool DateTest(const SightingRecType& record, bool firsts) const;
  bool PlaceTest(const SightingRecType& record) const;
  bool KeyWordTest(const SightingRecType& record, bool special_words) const;

  const ListingSelection& selection_;
  const ListCritType& c_;
  std::vector<bool> place_table_;
  int first_place_ = 0, last_place_ = 0;
  KeyWordSearch key_word_;
  KeyWordSearch uncertain_{"/?"};
  std::string from_key_, to_key_, species_key_;
  bool key_only_ = false;
  bool nothing_set_ = false;
};

// Makes the listing of `selection` over the open-or-closed `file`: opens it
// (a no-op when open; the caller closes it when the listing goes), selects
// the records and fills `result`. False after a message when nothing is to
// be shown: the file could not be opened or read, or no record met the criteria.
bool BuildListing(AppState& state, UiServices& ui, SightingFile& file,
                  const ListingSelection& selection, ListingResult& result);

}  // namespace quillo
