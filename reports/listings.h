#pragma once
// The one way a listing is started: the criteria dialog's List button, the
// List Records command (which shows the dialog), the quick listing of the
// highlighted species, the Journal and the mass place change. A listing
// holds the sighting file open until its window lets it go.
#include <functional>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"
#include "reports/listing_criteria.h"
#include "reports/listing_selection.h"

namespace quillo {

enum class ListingKind {
  kCriteria,      // the criteria dialog, then List
  kQuickListing,  // the highlighted species, in date order
  kJournal,       // the sightings entered since the data set was opened
  kPlaceSwap,     // the records of one place with a key word, for the mass place change
};

struct ListingRequest {
  ListingKind kind = ListingKind::kCriteria;
  // Quick listing: the main list's highlighted cell holds a node (false
  // when the cell lies beyond the list's end) and which.
  bool cell_in_list = false;
  const SpeciesNode* highlighted = nullptr;
  // Journal: edits made in the listing are mirrored in the record stream.
  bool stream_sync = false;
  // Mass place change: the exact place and the key word (at most 40).
  int16_t swap_place = 0;
  std::string swap_key_word;
};

struct ListingHost {
  // Shows the criteria dialog modally (List Records).
  std::function<void()> ShowCriteria;
  // Releases the main window's Fix buttons: a listing does before it starts.
  std::function<void()> ReleaseFixes;
  // Shows a listing made; the window calls Listings::Release when it closes.
  // Unset: the listing is let go at once.
  std::function<void(ListingResult result)> ShowListing;
  // Closes a listing still on show, as its Quit does: the criteria's List
  // makes the next one in the same window.
  std::function<void()> CloseListing;
};

class Listings {
 public:
  Listings(AppState& state, UiServices& ui, ListCriteriaHooks criteria_hooks = {},
           ListingHost host = {});
  ~Listings();

  ListCriteria& Criteria() { return criteria_; }
  ListingHost& Host() { return host_; }
  SightingFile& File() { return *file_; }
  // Tests fail chosen steps of the sighting file through this.
  void SetEngineCalls(SightingEngineCalls* calls) {
    engine_calls_ = calls;
    file_->SetEngineCalls(calls);
  }

  // Makes one listing. Always true: every failure has told the user itself,
  // and leaving the criteria dialog with Quit is no failure.
  bool RunListing(const ListingRequest& request);
  // The listing of the criteria as they stand (the List button).
  void BuildListing();
  // The Journal listing mirrors its edits in the record stream.
  bool StreamSyncListing() const { return stream_sync_; }
  bool PlaceSwapListing() const { return place_swap_; }
  // The listing's window has closed: the file is closed and the list mode's
  // own index is back.
  void Release();

 private:
  void Make(bool journal);

  AppState& state_;
  UiServices& ui_;
  ListCriteria criteria_;
  ListingHost host_;
  std::unique_ptr<SightingFile> file_;
  SightingEngineCalls* engine_calls_ = nullptr;
  bool stream_sync_ = false;
  bool place_swap_ = false;
  // The World list's index is in use until the listing is let go.
  bool world_index_ = false;
};

}  // namespace quillo
