#pragma once
// The stored listing set-ups: "LISTINGS.STO" in the data-set folder, one
// 327-byte record a set-up, no header, in the order they were stored; at most
// 100 are stored. Packed, little-endian:
//
//   offset  size  field
//        0    37  name, string[36] (compared exactly, case included)
//       37   192  the listing criteria block (core/rules/listing_criteria.h)
//      229    48  start date record; zeroed without a date range
//      277    48  end date record; zeroed without a date range
//      325     1  This Year was pressed when stored
//      326     1  Last Year was pressed
//
// The file is read whole and rewritten whole (with its backup copy). A file
// of more than 100 records is kept whole; bytes after the last whole record
// are reported and written back as they were.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/io/file_names.h"
#include "core/ui/ui_services.h"
#include "reports/listing_criteria.h"

namespace quillo {

constexpr size_t kStoredListingSize = 327;
constexpr size_t kStoredListingMax = 100;

// What Load says before anything is stored, with the way to store one.
inline constexpr char kNoListingsStored[] =
    "You have no Listings stored - set up the criteria and click Store to keep them under a "
    "name; Load then brings them back.";

void PackStoredListing(const StoredListingSetup& setup, uint8_t* out);
StoredListingSetup UnpackStoredListing(const uint8_t* in);

// Version 4 and 5 data sets kept 314-byte set-ups: the name (0, 37 bytes),
// the older 179-byte criteria block (37, kOldListCritSize), the start and
// end date records (216 and 264) and the two flags (312, 313).
constexpr size_t kOldStoredListingSize = 314;
StoredListingSetup UnpackOldStoredListing(const uint8_t* in);
// A whole old "LISTINGS.STO" in the current layout, for the data-set
// converter. False, with `error` naming `file_name`, when the old bytes are
// not a whole number of set-ups.
bool ConvertOldStoredListings(std::string_view old_bytes, std::string& out, std::string& error,
                              const std::string& file_name = file_names::kStoredListings);

// What the selection dialog shows and does; the program shows
// TStoredListingForm, tests a script.
class StoredListings;
class StoredListingView {
 public:
  virtual ~StoredListingView() = default;
  // Shows the names; true with the chosen name, false when cancelled.
  virtual bool ChooseListing(StoredListings& listings, std::string& chosen) = 0;
};

class StoredListings {
 public:
  StoredListings(AppState& state, UiServices& ui, StoredListingView& view);

  enum Mode { kStore = 0, kLoad = 1 };
  // Load: the dialog, and the chosen set-up into `setup`. Store: `setup`
  // added, or replacing one of its name when the user agrees. True when a
  // set-up was loaded or stored.
  bool SelectStoredListing(Mode mode, StoredListingSetup& setup);
  // The last store replaced a set-up of the same name (and said so).
  bool Replaced() const { return replaced_; }
  // 0: no stored set-up has the name; its position (from 1) when the user
  // agrees to overwrite it; 999 when the user declines.
  int FindStoredListing(const StoredListingSetup& setup);

  // The dialog's list and its Delete: asked first, then the file is
  // rewritten at once. False when the user said No or nothing went.
  std::vector<std::string> Names() const;
  bool Delete(const std::string& name);

 private:
  std::filesystem::path FilePath() const;
  // Reads the file into the table; false after a message when it cannot.
  bool Read();
  bool Write();

  AppState& state_;
  UiServices& ui_;
  StoredListingView& view_;
  std::vector<StoredListingSetup> table_;
  std::string tail_;  // bytes after the last whole record
  bool replaced_ = false;
};

}  // namespace quillo
