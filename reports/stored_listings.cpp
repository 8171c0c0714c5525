/*
 * Converts stored listing set-ups to and from fixed 327-byte records and keeps them in the file as
 * a table plus any trailing bytes. `Read` fills `table_` and `tail_`, and `Write` packs `table_`
 * in order and appends `tail_`, so `Write` puts back whatever the last `Read` or assignment left
 * there. `SelectStoredListing` drives both commands: it reads the file, then either asks the view
 * for a name to load or checks the set-up's name for a duplicate before rewriting the whole file.
 * The converter repacks old 314-byte records into the current layout.
 */
#include "reports/stored_listings.h"

#include <cstring>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "reports/stored_setup_names.h"

namespace quillo {

void PackStoredListing(const StoredListingSetup& setup, uint8_t* out) {
  // The whole record is zeroed first, so the padding after the name and both date records stay
  // zero when no date range is set.
  std::memset(out, 0, kStoredListingSize);
  PutShortString(out, 36, setup.name);
  PackListCrit(setup.criteria, out + 37);
  if (setup.criteria.date_set) {
    PackDateRec(setup.from_rec, out + 229);
    PackDateRec(setup.to_rec, out + 277);
  }
  out[325] = setup.this_year;
  out[326] = setup.last_year;
}

StoredListingSetup UnpackStoredListing(const uint8_t* in) {
  StoredListingSetup setup;
  setup.name = GetShortString(in, 36);
  setup.criteria = UnpackListCrit(in + 37);
  // Dates are read whatever `date_set` holds; for a set-up packed without a range they come back
  // from zeroed bytes.
  setup.from_rec = UnpackDateRec(in + 229);
  setup.to_rec = UnpackDateRec(in + 277);
  setup.this_year = in[325] != 0;
  setup.last_year = in[326] != 0;
  return setup;
}

// The old criteria block is 13 bytes shorter (179 against 192), so every field after it sits 13
// bytes earlier: 216 instead of 229, 312 instead of 325.
StoredListingSetup UnpackOldStoredListing(const uint8_t* in) {
  StoredListingSetup setup;
  setup.name = GetShortString(in, 36);
  setup.criteria = UnpackOldListCrit(in + 37);
  setup.from_rec = UnpackDateRec(in + 216);
  setup.to_rec = UnpackDateRec(in + 264);
  setup.this_year = in[312] != 0;
  setup.last_year = in[313] != 0;
  return setup;
}

bool ConvertOldStoredListings(std::string_view old_bytes, std::string& out, std::string& error,
                              const std::string& file_name) {
  // A partial record is refused rather than dropped: 628 bytes make two old set-ups, while 630
  // fails.
  if (old_bytes.size() % kOldStoredListingSize != 0) {
    error = file_name + " is not a whole number of " + std::to_string(kOldStoredListingSize) +
            "-byte records (" + std::to_string(old_bytes.size()) + " bytes).";
    return false;
  }
  const size_t count = old_bytes.size() / kOldStoredListingSize;
  out.assign(count * kStoredListingSize, '\0');
  // Each old record goes through `PackStoredListing`, so an old set-up without a date range comes
  // out with zeroed date records whatever its old date bytes held.
  for (size_t k = 0; k < count; ++k)
    PackStoredListing(UnpackOldStoredListing(reinterpret_cast<const uint8_t*>(old_bytes.data()) +
                                             k * kOldStoredListingSize),
                      reinterpret_cast<uint8_t*>(out.data()) + k * kStoredListingSize);
  return true;
}

StoredListings::StoredListings(AppState& state, UiServices& ui, StoredListingView& view)
    : state_(state), ui_(ui), view_(view) {}

std::filesystem::path StoredListings::FilePath() const {
  return state_.DataDir / file_names::kStoredListings;
}

bool StoredListings::Read() {
  table_.clear();
  tail_.clear();
  std::string bytes, error;
  if (!ReadWholeFile(FilePath(), bytes, &error)) {
    ui_.ShowMess(error);
    return false;
  }
  // Integer division splits off a partial end: 700 bytes give 2 records (654 bytes) and a 46-byte
  // tail.
  const size_t whole = bytes.size() / kStoredListingSize;
  for (size_t k = 0; k < whole; ++k)
    table_.push_back(UnpackStoredListing(reinterpret_cast<const uint8_t*>(bytes.data()) +
                                         k * kStoredListingSize));
  // The tail is held so `Write` can append it unchanged.
  tail_ = bytes.substr(whole * kStoredListingSize);
  if (!tail_.empty())
    ui_.ShowMess(PathText(FilePath()) + " ends in a partial set-up of " +
                 std::to_string(tail_.size()) + " bytes; it is kept as it is.");
  return true;
}

bool StoredListings::Write() {
  std::string bytes(table_.size() * kStoredListingSize, '\0');
  for (size_t k = 0; k < table_.size(); ++k)
    PackStoredListing(table_[k], reinterpret_cast<uint8_t*>(bytes.data()) + k * kStoredListingSize);
  bytes += tail_;
  std::string error;
  ReplaceOptions options;
  options.calls = state_.SaveFileCalls;
  if (ReplaceFileSafely(FilePath(), bytes, &error, options)) return true;
  ui_.ShowMess(error);
  return false;
}

// Positions count from 1 so that 0 can mean no match; only the first set-up of that name is
// offered for overwrite.
int StoredListings::FindStoredListing(const StoredListingSetup& setup) {
  for (size_t k = 0; k < table_.size(); ++k) {
    if (table_[k].name != setup.name) continue;
    return ui_.Confirm("A listing by that name is already stored - OVERWRITE?")
               ? static_cast<int>(k + 1)
               : 999;
  }
  return 0;
}

std::vector<std::string> StoredListings::Names() const {
  std::vector<std::string> names;
  for (const StoredListingSetup& setup : table_) names.push_back(setup.name);
  return names;
}

bool StoredListings::Delete(const std::string& name) {
  for (auto it = table_.begin(); it != table_.end(); ++it) {
    if (it->name != name) continue;
    ui_.ConfirmNoDefault = true;
    if (!ui_.Confirm(StoredSetupDeleteQuestion("listing", name))) return false;
    // The deletion is written at once, so the call's result is `Write`'s.
    table_.erase(it);
    return Write();
  }
  // No set-up has the name: false, and nothing is asked.
  return false;
}

bool StoredListings::SelectStoredListing(Mode mode, StoredListingSetup& setup) {
  // Reset on every call so `Replaced` describes only this one.
  replaced_ = false;
  std::error_code ec;
  const bool exists = std::filesystem::exists(FilePath(), ec);
  // A zero-length file is removed and then treated as no file: Load reports nothing stored, and
  // Store falls through to create a new file holding the set-up alone.
  if (exists && std::filesystem::file_size(FilePath(), ec) == 0 && !ec) {
    std::filesystem::remove(FilePath(), ec);
    if (mode == kLoad) {
      ui_.ShowMess(kNoListingsStored);
      return false;
    }
  } else if (exists) {
    if (!Read()) return false;
    if (mode == kLoad) {
      std::string chosen;
      if (!view_.ChooseListing(*this, chosen)) return false;
      for (const StoredListingSetup& stored : table_) {
        // Only the first 36 characters of the chosen text are compared, as a stored name holds at
        // most 36.
        if (stored.name != chosen.substr(0, 36)) continue;
        setup = stored;
        return true;
      }
      return false;
    }
    const int found = FindStoredListing(setup);
    if (found == 999) {
      ui_.ShowMess("Listing not stored - duplicate");
      return false;
    }
    if (found > 0) {
      table_[static_cast<size_t>(found - 1)] = setup;
      if (!Write()) return false;
      ui_.ShowMess("Stored listing replaced");
      replaced_ = true;
      return true;
    }
    // The limit applies only to a new name, so replacing still works in a file already holding 100
    // or more set-ups.
    if (table_.size() >= kStoredListingMax) {
      ui_.ShowMess("There are " + std::to_string(table_.size()) +
                   " stored listings, the most there can be. Delete one in the Load dialog "
                   "before storing another.");
      return false;
    }
    table_.push_back(setup);
    return Write();
  }
  if (mode == kLoad) {
    ui_.ShowMess(kNoListingsStored);
    return false;
  }
  // With no file there is nothing read, so the new file holds this set-up alone and no tail.
  table_ = {setup};
  tail_.clear();
  return Write();
}

}  // namespace quillo
