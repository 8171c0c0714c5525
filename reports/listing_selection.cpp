/*
 * Selects the record numbers a sighting listing shows, in the order it shows them. BuildListing
 * opens the file, builds one ListingFilter from the selection, and hands the work to one builder:
 * the Journal's record numbers, the firsts walk of the species index, a plain walk of the
 * sequence's index, or a walk that tests each key and then each record. Every walk runs through a
 * Walk, which drives the busy window's meter, lets the user stop, and tells a walk that reached
 * its keys' end from one an index error cut short. A builder that selects nothing leaves the list
 * empty, and BuildListing returns false after a message, with IsamError cleared.
 */
#include "reports/listing_selection.h"

#include <cstring>
#include <optional>

#include "core/files/sighting_file.h"
#include "core/rules/chrono_sort.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_lists.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "engine/isam.h"

namespace quillo {
namespace {

using engine::IsamError;
using engine::IsamOK;

// The meter is asked whether it moves every this many keys.
constexpr int64_t kProgressStep = 200;
// Shown when the user stops a walk; the builder then empties its list and returns kReported.
constexpr char kListingStopped[] = "Listing stopped - no records were listed.";
// Month and day as MMDD numbers, the form DateTest takes from a date code: 101 is January 1 and
// 1231 is December 31.
constexpr int kSeasonStart = 101, kSeasonEnd = 1231;
// The region of the region set that each region code of a place name tests.
constexpr int kRegionOfCode[11] = {kAbaArea,  kAsia,       kCanada, kCentralAmerica,
                                   kWestPal,  kLower48,    kMexico, kOceanic,
                                   kUsStates, kWestIndies, kAouArea};

// Reads a place key's number: each digit counts in order and any other character is skipped, while
// a '-' anywhere makes the result negative. "  -12" gives -12 and "  305" gives 305; an all-blank
// key gives 0, which PlaceInList rejects.
int NumberOfKey(const std::string& key) {
  int value = 0;
  bool negative = false;
  for (char ch : key) {
    if (ch == '-') negative = true;
    if (ch >= '0' && ch <= '9') value = value * 10 + (ch - '0');
  }
  return negative ? -value : value;
}

// How a builder ended.
enum class Built {
  kSelected,  // at least one record
  kNoneMet,   // no record met the criteria
  kReported,  // stopped with its own message
};

// A walk of an index under the busy window's meter, which the user may stop
// (Cancel or Esc): the listing then shows nothing.
class Walk {
 public:
  // The meter's total is the file's record count, set before the walk.
  Walk(UiServices& ui, const SightingFile& sightings)
      : ui_(ui), sightings_(sightings), file_(sightings.SightFile()), total_(ui.WaitMeterTotal) {
    // The stoppable work comes up before the meter, and the destructor takes them down in the
    // opposite order.
    work_.emplace(ui_, wait_stages::kSelectListing);
    meter_.emplace(ui_, total_, wait_stages::kSelectListing, "record read", "records read");
  }
  ~Walk() {
    meter_.reset();
    work_.reset();
  }
  // The windows repaint when the meter moves, not at every step: a walk of
  // any length costs about a hundred of them. False once the user stopped
  // the walk, which then says so once the busy window is down.
  bool Count() {
    // With a step of 200, the meter and the stop are looked at on counts 1, 201, 401 and so on. A
    // stop is noticed only on a count where Step reports that the meter moved.
    if (++count_ % kProgressStep != 1) return true;
    if (!meter_->Step(count_) || !work_->Stopped()) return true;
    // Resetting both optionals takes the windows down, so the destructor's later resets do
    // nothing.
    meter_.reset();
    work_.reset();
    ui_.ShowMess(kListingStopped);
    return false;
  }
  // False when GetRec fails; `record` is then left as it was.
  bool Read(int32_t ref, SightingRecType& record) {
    engine::GetRec(file_, ref, bytes_);
    if (!IsamOK) return false;
    record = UnpackSighting(bytes_.data());
    return true;
  }
  // Whether the walk of `index` stopped where the index, or the part of it
  // the walk looked for, ends. When an error stopped it, the records it
  // gathered are not all there are: the user is told which file is damaged
  // and that nothing is shown.
  bool ReachedEnd(int index) {
    // A walk that broke on PastLastKey leaves IsamOK true, and one that ran out of keys leaves one
    // of the three end errors. Both count as a full walk; any other error means a damaged index.
    if (IsamOK || IsamError == engine::kErrNoNextKey || IsamError == engine::kErrNoGreaterKey ||
        IsamError == engine::kErrKeyNotFound) {
      // The count ends on the whole: a walk whose keys ended early passed
      // over the records after them, which could not meet the criteria.
      if (meter_) meter_->Step(total_);
      return true;
    }
    ui_.ShowMess(SightingIndexWalkFault(sightings_, index, count_, IsamError) +
                 "\n\rThe listing would be incomplete and is not shown. " + kRebuildIndexesAdvice);
    return false;
  }

 private:
  UiServices& ui_;
  const SightingFile& sightings_;
  engine::IsamFile file_;
  int64_t total_;
  std::optional<StoppableWork> work_;
  std::optional<WaitMeterPass> meter_;
  int64_t count_ = 0;
  std::array<uint8_t, kSightingRecSize> bytes_{};
};

// A place number right-aligned in kPlaceKeyLength characters, the same form the filter gives the
// species key, so that a place walk can start from it.
std::string PlaceKeyText(int place) {
  return RightAligned(place, kPlaceKeyLength);
}

// Walks `index` from its start, or from the key test's first possible key, and keeps each record
// number that passes the key test and, unless the key alone decides, the record test. The index's
// key order becomes the listing's order. A stop, a failed read or a damaged index empties the list
// and returns kReported, each after its own message.
Built BuildSelectedList(UiServices& ui, const SightingFile& sightings, const ListingFilter& filter,
                        int index, std::vector<int32_t>& out) {
  const engine::IsamFile file = sightings.SightFile();
  const bool key_test = filter.KeyTestOn(index);
  engine::ClearKey(file, index);
  // A failed ClearKey is reported, but the walk still goes on.
  if (!IsamOK) ui.ShowMess("Failed to ClearKey - BuildSelectedlist");
  Walk walk(ui, sightings);
  int32_t ref = 0;
  std::string key;
  // With the key test on, the walk starts at the first key that can pass and
  // ends after the last; the keys outside would all be skipped.
  if (!key_test) {
    engine::NextKey(file, index, ref, key);
  } else if (index == kSpeciesKey) {
    key = filter.SpeciesKey();
    // FindKey lands on the species' own key, and PastLastKey ends the walk at the first other key.
    engine::FindKey(file, index, ref, key);
  } else if (index == kDateKey) {
    // A date_from of 20210501 gives the search code 20210500, one below every date in the range.
    key = DateKeyText(filter.DateFrom() - 1);
    engine::NextDiffKey(file, index, ref, key);
  } else {
    // The place walk likewise starts from the lowest marked place less one; place 0 is never in
    // the list.
    key = PlaceKeyText(filter.FirstPlace() - 1);
    engine::NextDiffKey(file, index, ref, key);
  }
  SightingRecType record;
  for (; IsamOK; engine::NextKey(file, index, ref, key)) {
    if (!walk.Count()) {
      out.clear();
      return Built::kReported;
    }
    if (key_test) {
      // Keys come in index order, so the first key past the last possible one ends the walk. A key
      // inside the range that still fails, such as a place between first and last that is not
      // marked, is only skipped.
      if (filter.PastLastKey(index, key)) break;
      if (!filter.KeyWithinListCrit(index, key)) continue;
    }
    // With KeyOnlyWalk the record is never read, which saves one GetRec for each kept key.
    if (!filter.KeyOnlyWalk()) {
      if (!walk.Read(ref, record)) {
        ui.ShowMess("Failure reading Sighting File - BuildSelectedList");
        out.clear();
        return Built::kReported;
      }
      if (!filter.RecordMeetsListCrit(record)) continue;
    }
    out.push_back(ref);
  }
  // A break leaves IsamOK true, which ReachedEnd counts as a full walk.
  if (!walk.ReachedEnd(index)) {
    out.clear();
    return Built::kReported;
  }
  return out.empty() ? Built::kNoneMet : Built::kSelected;
}

// With no criterion set, every key of `index` is kept without its record being read. An index with
// no keys is reported as an empty file, not as no record meeting the criteria.
Built ListAllRecords(UiServices& ui, const SightingFile& sightings, int index,
                     std::vector<int32_t>& out) {
  const engine::IsamFile file = sightings.SightFile();
  Walk walk(ui, sightings);
  engine::ClearKey(file, index);
  int32_t ref = 0;
  std::string key;
  for (engine::NextKey(file, index, ref, key); IsamOK; engine::NextKey(file, index, ref, key)) {
    if (!walk.Count()) {
      out.clear();
      return Built::kReported;
    }
    out.push_back(ref);
  }
  if (!walk.ReachedEnd(index)) {
    out.clear();
    return Built::kReported;
  }
  if (out.empty()) {
    ui.ShowMess("Sighting File Empty");
    return Built::kReported;
  }
  return Built::kSelected;
}

// The Journal listing is the session's entries in Journal order: there is no file walk, so there
// is no meter and no stop.
Built BuildJournalList(const AppState& state, UiServices& ui, std::vector<int32_t>& out) {
  if (state.Journal.empty()) {
    ui.ShowMess("No Journal exists; no sighting entries this session");
    return Built::kReported;
  }
  for (const JournalNodeType& node : state.Journal) out.push_back(node.record_number);
  return Built::kSelected;
}

// First sightings (with First + Last) and, with `chrono`, first sightings in
// date order. Lifers mode keeps a species only when its earliest record met
// every criterion.
Built BuildFirstsList(UiServices& ui, const SightingFile& sightings, const ListingFilter& filter,
                      const ListCritType& c, bool chrono, bool& lifers, std::vector<int32_t>& out) {
  const engine::IsamFile file = sightings.SightFile();
  // Lifers mode is offered only for a date or place selection without First + Last; otherwise it
  // stays off.
  lifers = false;
  if ((c.date_set || c.place_set) && !c.first_last)
    lifers = ui.Confirm("Do you want ONLY true worldwide LIFERS seen this trip?");
  // First + Last applies only to the species-order list; the chrono list carries one record for
  // each species.
  const bool first_last = c.first_last && !chrono;
  ChronoList chrono_list;

  // One end of the current species' date range: the record number, its date, and whether that
  // record met every criterion.
  struct Best {
    int32_t ref = 0;
    DateCodeType date = 0;
    bool in_criteria = true;
  };
  int species = -1;
  Best earliest, latest;
  // Ends one species. Before the first species (-1) nothing goes out, and in lifers mode nothing
  // goes out when the earliest record missed a criterion. Otherwise the earliest record goes out,
  // then, under First + Last, the latest when its date is later, so a species seen on a single
  // date gives one line.
  auto flush = [&] {
    if (species < 0) return;
    if (lifers && !earliest.in_criteria) return;
    if (chrono) {
      chrono_list.push_back({earliest.ref, earliest.date, 0});
      return;
    }
    out.push_back(earliest.ref);
    if (first_last && latest.date > earliest.date) out.push_back(latest.ref);
  };

  {
    Walk walk(ui, sightings);
    engine::ClearKey(file, kSpeciesKey);
    int32_t ref = 0;
    std::string key;
    SightingRecType record;
    // The species index keeps each species' records together, so a change of species ends the one
    // before it.
    for (engine::NextKey(file, kSpeciesKey, ref, key); IsamOK;
         engine::NextKey(file, kSpeciesKey, ref, key)) {
      if (!walk.Count()) {
        out.clear();
        return Built::kReported;
      }
      if (!walk.Read(ref, record)) {
        ui.ShowMess(chrono ? "Failed Read - BuildChronoList" : "Failed Read - BuildFirstList");
        out.clear();
        return Built::kReported;
      }
      bool in_criteria = true;
      // Without lifers mode, only records that meet every criterion take part. With it, every
      // record except an uncertain one takes part, so the earliest is the species' earliest of all
      // and in_criteria says whether it met the criteria.
      if (!filter.FirstsTest(record, lifers, in_criteria)) continue;
      if (record.species != species) {
        flush();
        species = record.species;
        earliest = latest = {ref, record.date, in_criteria};
        continue;
      }
      // Strict comparisons keep the record met first in index order among records of equal date.
      // For example, dates 20200310, 20190502, 20200310 give earliest 20190502 and latest the
      // first 20200310.
      if (record.date < earliest.date) earliest = {ref, record.date, in_criteria};
      if (record.date > latest.date) latest = {ref, record.date, in_criteria};
    }
    if (!walk.ReachedEnd(kSpeciesKey)) {
      out.clear();
      return Built::kReported;
    }
    // The last species has no following key to end it.
    flush();
  }
  // The Walk's block has ended, so the meter windows are down before the sort.
  if (chrono) {
    // Equal dates keep species order: the sort is stable.
    if (!SortChronologically(chrono_list, ui)) return Built::kReported;
    for (const ChronoNode& node : chrono_list) out.push_back(node.record_ref);
  }
  return out.empty() ? Built::kNoneMet : Built::kSelected;
}

}  // namespace

// Adds a part for each criterion set, each ended by " :: ". It then drops the last blank and any
// trailing colons or commas, so "First Sights :: " becomes "First Sights". A text under 50
// characters gets the "Sighting Record Listing - " prefix, and the whole is cut to 90 characters.
std::string CriteriaText(const ListCritType& c, bool journal, const std::string& today) {
  if (journal) return "Journal of Sighting Records Entered " + today;
  std::string text;
  if (c.seasonal) text += "Seasonal :: ";
  if (c.first) text += "First Sights :: ";
  if (c.first_last) text += "First + Last :: ";
  if (c.first_chrono) text += "First Chrono :: ";
  if (c.place_set) text += c.place_name + " :: ";
  if (c.date_set) text += c.from_text + " - " + c.to_text + " :: ";
  if (c.key_word_set) text += c.key_word + " :: ";
  if (c.attributes_set) {
    // Attribute codes 1 to 6 follow as "/" plus the code, except codes of two blanks.
    for (int k = 1; k <= 6; ++k) {
      const std::string code = c.attributes.Code(k);
      if (code != "  ") text += "/" + code;
    }
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && (text.back() == ',' || text.back() == ':')) text.pop_back();
  if (text.empty()) return "Sighting Record Listing";
  if (text.size() < 50) text = "Sighting Record Listing - " + text;
  return text.substr(0, 90);
}

// Builds a Horspool shift table over the upper-cased word. A byte that is absent from the word, or
// found only as its last byte, shifts the full length; any other byte shifts its distance from its
// last place before the end. For "OWL", 'O' shifts 2, 'W' shifts 1 and every other byte shifts 3.
KeyWordSearch::KeyWordSearch(std::string word) : word_(UpperCp1252(std::move(word))) {
  shift_.fill(word_.size());
  for (size_t i = 0; i + 1 < word_.size(); ++i)
    shift_[static_cast<unsigned char>(word_[i])] = word_.size() - 1 - i;
}

// An empty word is found in any comment. Otherwise the window at `at` is compared whole, then
// moved on by the shift of its last byte.
bool KeyWordSearch::Found(const std::string& comment) const {
  const size_t m = word_.size();
  if (m == 0) return true;
  // The comment with a blank at each end, at most 82 characters, upper case.
  unsigned char text[96];
  size_t n = 0;
  text[n++] = ' ';
  // At most 80 comment characters are copied, as n runs from 1 up to 80; with the closing blank, n
  // is at most 82.
  for (size_t i = 0; i < comment.size() && n < 81; ++i)
    text[n++] = UpperCp1252(static_cast<unsigned char>(comment[i]));
  text[n++] = ' ';
  // A word longer than the padded comment cannot be in it.
  if (m > n) return false;
  const auto* pattern = reinterpret_cast<const unsigned char*>(word_.data());
  for (size_t at = 0; at + m <= n;) {
    if (std::memcmp(text + at, pattern, m) == 0) return true;
    at += shift_[text[at + m - 1]];
  }
  return false;
}

// Marks place_table_ by place number for each place of the place criterion, dropping numbers
// outside 1..kPlaceSlots. A mass place change marks only its one place.
ListingFilter::ListingFilter(const AppState& state, UiServices& ui,
                             const ListingSelection& selection)
    : selection_(selection), c_(selection.criteria), place_table_(kPlaceSlots + 1, false) {
  if (c_.key_word_set) key_word_ = KeyWordSearch(c_.key_word);
  if (c_.place_set && !selection.place_swap) {
    // With zlist the list comes from BuildPlaceList; otherwise it comes from PlaceListSort of the
    // chosen place.
    PlaceList places = c_.zlist ? BuildPlaceList(state, ui) : PlaceListSort(state.Places, c_.place);
    for (int16_t place : places)
      if (place > 0 && place <= kPlaceSlots) place_table_[place] = true;
  } else if (c_.place_set && c_.place > 0 && c_.place <= kPlaceSlots) {
    place_table_[c_.place] = true;
  }
  // first_place_ and last_place_ are the lowest and highest marked numbers; both stay 0 when
  // nothing is marked.
  for (int p = 1; p <= kPlaceSlots; ++p) {
    if (!place_table_[p]) continue;
    if (first_place_ == 0) first_place_ = p;
    last_place_ = p;
  }
  species_key_ = RightAligned(c_.species, kSpeciesKeyLength);
  from_key_ = DateKeyText(c_.date_from);
  to_key_ = DateKeyText(c_.date_to);
  const bool species = c_.species_set && c_.species != 0;
  const bool dates = c_.date_set && c_.date_from > 0;
  const bool place = c_.place_set;
  const bool by_region = c_.nation_place || c_.special_area;
  nothing_set_ = !species && !dates && !place && !c_.attributes_set && !c_.key_word_set;
  // Keys decide alone only when a single criterion is set and it belongs to the sequence's own
  // index, such as a species criterion in a species listing. A criterion that needs the record, or
  // a second criterion, leaves key_only_ false, and a place given by nation or special area is
  // tested on the record.
  if (!c_.attributes_set && !c_.key_word_set && !c_.seasonal && species + dates + place == 1) {
    switch (selection.sequence) {
      case kBySpecies:
        key_only_ = species;
        break;
      case kByDate:
        key_only_ = dates;
        break;
      case kByPlace:
        key_only_ = place && !by_region;
        break;
    }
  }
}

bool ListingFilter::KeyTestOn(int index) const {
  switch (index) {
    case kSpeciesKey:
      return c_.species_set && c_.species != 0;
    case kDateKey:
      return c_.date_set && c_.date_from > 0;
    case kPlaceKey:
      // A nation or special area is tested by the record's code or regions:
      // records at places not linked under it would be missed by their keys.
      return c_.place_set && !c_.nation_place && !c_.special_area && first_place_ != 0;
  }
  return false;
}

// Date keys are compared as text with the keys of date_from and date_to, with both ends included.
bool ListingFilter::KeyWithinListCrit(int index, const std::string& key) const {
  switch (index) {
    case kSpeciesKey:
      return key == species_key_;
    case kPlaceKey:
      return PlaceInList(NumberOfKey(key));
    case kDateKey:
      return from_key_ <= key && key <= to_key_;
  }
  return false;
}

// A species walk starts at the species' own key, so any other key is past it. A place key numbered
// above last_place_ is past the end, and so is a date key above to_key_.
bool ListingFilter::PastLastKey(int index, const std::string& key) const {
  switch (index) {
    case kSpeciesKey:
      return key != species_key_;
    case kPlaceKey:
      return NumberOfKey(key) > last_place_;
    case kDateKey:
      return key > to_key_;
  }
  return false;
}

// by_flag chooses what counts as no species criterion: the firsts builders go by species_set, and
// the ordinary test goes by a species of 0.
bool ListingFilter::SpeciesTest(const SightingRecType& record, bool by_flag) const {
  if (by_flag ? !c_.species_set : c_.species == 0) return true;
  return record.species == c_.species;
}

bool ListingFilter::DateTest(const SightingRecType& record, bool firsts) const {
  if (!c_.date_set) return true;
  const DateCodeType date = record.date;
  if (!c_.seasonal) {
    // An ordinary listing with no from date lets every date through, while the firsts builders
    // always test the range.
    if (!firsts && c_.date_from == 0) return true;
    return c_.date_from <= date && date <= c_.date_to;
  }
  // A seasonal test splits a YYYYMMDD code: 20210315 gives year 2021 and month-day 315.
  const int year = date / 10000, month_day = date % 10000;
  if (year < c_.start_year || year > c_.end_year) return false;
  if (!c_.wraps) return c_.start_month_day <= month_day && month_day <= c_.end_month_day;
  // A season that wraps the year end, such as 1101 to 228, covers 1101 to 1231 in start_year, 101
  // to 228 in end_year, and both ends in each year between.
  if (year == c_.start_year) return c_.start_month_day <= month_day && month_day <= kSeasonEnd;
  if (year == c_.end_year) return kSeasonStart <= month_day && month_day <= c_.end_month_day;
  return month_day >= c_.start_month_day || month_day <= c_.end_month_day;
}

// A special area needs a code below kNoAreaCode, with the region kRegionOfCode gives for that code
// present in the record's region set. A nation compares the record's nation with the first two
// characters of nation_code.
bool ListingFilter::PlaceTest(const SightingRecType& record) const {
  if (!c_.place_set) return true;
  if (c_.special_area)
    return c_.area_code < kNoAreaCode && InSet(record.regions, kRegionOfCode[c_.area_code]);
  if (c_.nation_place) return record.nation == c_.nation_code.substr(0, 2);
  if (selection_.place_swap) return record.place == c_.place;
  return PlaceInList(record.place);
}

// With special_words, the three //-words test fields instead of text: //QTY needs a quantity of 2
// or more, //NOTE a note, and //COMM a non-blank comment. Without special_words, they are searched
// for in the comment like any other word.
bool ListingFilter::KeyWordTest(const SightingRecType& record, bool special_words) const {
  if (!c_.key_word_set) return true;
  if (special_words) {
    if (c_.key_word == "//QTY") return record.quantity >= 2;
    if (c_.key_word == "//NOTE") return record.note_number != 0;
    if (c_.key_word == "//COMM") return !TrimBlanks(record.comment).empty();
  }
  return key_word_.Found(record.comment);
}

// key_only_ means the key walk has already decided, so every record passes. The place test comes
// last.
bool ListingFilter::RecordMeetsListCrit(const SightingRecType& record) const {
  if (key_only_) return true;
  return SpeciesTest(record, false) && DateTest(record, false) &&
         (!c_.attributes_set ||
          MatchAttributes(c_.attributes, c_.attribute_count, record.comment)) &&
         KeyWordTest(record, true) && PlaceTest(record);
}

// In lifers mode, a record whose comment holds "/?" fails outright, and every other record passes,
// with in_criteria holding the full test's result. Outside lifers mode, the return value is the
// full test itself.
bool ListingFilter::FirstsTest(const SightingRecType& record, bool lifers,
                               bool& in_criteria) const {
  in_criteria = true;
  if (lifers && uncertain_.Found(record.comment)) return false;
  const bool met =
      SpeciesTest(record, true) && DateTest(record, true) &&
      (!c_.attributes_set || MatchAttributes(c_.attributes, c_.attribute_count, record.comment)) &&
      KeyWordTest(record, !lifers);
  if (!lifers) return met && PlaceTest(record);
  in_criteria = met && PlaceTest(record);
  return true;
}

// The result is reset first, so a false return leaves no records from an earlier listing.
bool BuildListing(AppState& state, UiServices& ui, SightingFile& file,
                  const ListingSelection& selection, ListingResult& result) {
  result = ListingResult{};
  result.sequence = selection.sequence;
  result.journal = selection.journal;
  if (!file.OpenSF()) {
    // Nothing is walked in a file that is not open.
    ui.ShowMess("Failed Open - ListSighting - UsedRecs");
    return false;
  }
  // From here on the file stays open and ListingOpen stays set, even when nothing is selected;
  // closing the file is the caller's task.
  state.ListingOpen = true;
  result.file_record_count = engine::UsedRecs(file.SightFile());
  // This must run before any builder, because each Walk reads its meter total from
  // ui.WaitMeterTotal when it is made.
  file.CountSightingRecords();  // the meter's total

  const ListCritType& c = selection.criteria;
  const ListingFilter filter(state, ui, selection);
  static constexpr int kIndexOfSequence[3] = {kSpeciesKey, kDateKey, kPlaceKey};
  // A sequence beyond kByPlace falls back to the species index.
  const int index = kIndexOfSequence[selection.sequence <= kByPlace ? selection.sequence : 0];
  const engine::IsamFile handle = file.SightFile();
  Built built;
  // The Journal comes first, then the two firsts kinds, then a plain walk when nothing is set, and
  // otherwise the tested walk.
  if (selection.journal) {
    built = BuildJournalList(state, ui, result.records);
  } else if (c.first) {
    built = BuildFirstsList(ui, file, filter, c, false, result.lifers, result.records);
  } else if (c.first_chrono) {
    built = BuildFirstsList(ui, file, filter, c, true, result.lifers, result.records);
  } else if (filter.NothingSet()) {
    built = ListAllRecords(ui, file, index, result.records);
  } else {
    built = BuildSelectedList(ui, file, filter, index, result.records);
  }
  if (built != Built::kSelected) {
    // Clears the ended walk's error so it does not stay behind. Only kNoneMet still needs a
    // message; the other builders have already shown theirs.
    IsamError = 0;
    if (built == Built::kNoneMet) ui.ShowMess("No sighting records meet selection criteria.");
    result.records.clear();
    return false;
  }
  // UsedRecs is read again after the walk, and an empty file ends the listing here.
  result.file_record_count = engine::UsedRecs(handle);
  if (result.file_record_count == 0) {
    ui.ShowMess("The Sighting File is Empty - ListRecs");
    result.records.clear();
    return false;
  }
  if (!selection.journal) {
    // When a sequence's own criterion is not set, its mark is set for the window, and Close later
    // sets that mark's value.
    switch (selection.sequence) {
      case kBySpecies:
        result.sequence_mark_added = !c.species_set;
        break;
      case kByDate:
        result.sequence_mark_added = !c.date_set;
        break;
      case kByPlace:
        result.sequence_mark_added = !c.place_set;
        break;
    }
  }
  DateRecType today;
  MakeTodayRec(today);
  result.title = CriteriaText(c, selection.journal, today.date_text);
  if (result.lifers) result.title += " :: LIFERS";
  result.start_at_last = selection.journal && state.Options.JournalToBottom;
  return true;
}

}  // namespace quillo
