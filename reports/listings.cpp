/*
 * Turns a listing request into a built listing, hands it to the host's window, and holds the
 * sighting file and the World list's index until Release. RunListing fills the criteria for a
 * quick listing, a place swap or the Journal, then Make reopens the sighting file when the data
 * set changed, switches to the world index, builds the listing and marks its sequence key. When
 * building fails or no host shows listings, Make releases everything at once; otherwise the window
 * calls Release when it closes.
 */
#include "reports/listings.h"

#include "core/io/file_names.h"
#include "core/rules/taxon_lists.h"

namespace quillo {

Listings::Listings(AppState& state, UiServices& ui, ListCriteriaHooks criteria_hooks,
                   ListingHost host)
    : state_(state),
      ui_(ui),
      criteria_(state, ui, std::move(criteria_hooks)),
      host_(std::move(host)),
      file_(std::make_unique<SightingFile>(ui, std::string())) {
  // A caller's own BuildListing hook is kept; only an unset one is pointed at this object's
  // BuildListing.
  if (!criteria_.Hooks().BuildListing) criteria_.Hooks().BuildListing = [this] { BuildListing(); };
}

Listings::~Listings() {
  if (file_->IsOpen()) file_->CloseSF();
}

void Listings::Release() {
  file_->CloseSF();
  state_.ListingOpen = false;
  stream_sync_ = place_swap_ = false;
  // The mode index is restored only when a listing swapped in the world index, so a second Release
  // leaves the index alone.
  if (world_index_) RestoreModeIndex(state_);
  world_index_ = false;
}

void Listings::Make(bool journal) {
  if (host_.ReleaseFixes) host_.ReleaseFixes();
  // The data set may have changed since the last listing.
  const std::string name = (state_.DataDir / file_names::kSightings).string();
  // The file starts with an empty name, so the first Make always opens a new one; later ones reuse
  // it while the data directory stays the same.
  if (file_->SightFileName() != name) {
    file_->CloseSF();
    file_ = std::make_unique<SightingFile>(ui_, name);
    file_->SetEngineCalls(engine_calls_);
  }
  // Records of every species are listed, whatever the main list shows.
  if (!world_index_) UseWorldIndex(state_);
  world_index_ = true;
  ListingSelection selection;
  selection.criteria = state_.ListCrit;
  selection.sequence = state_.ListSequence;
  selection.journal = journal;
  selection.place_swap = place_swap_;
  ListingResult result;
  // The builder has already told the user why it failed; Release gives back the file and the
  // index.
  if (!quillo::BuildListing(state_, ui_, *file_, selection, result)) {
    Release();
    return;
  }
  // The sequence key is marked while the listing shows.
  CriterionMarks& marks = criteria_.Marks();
  if (!journal) {
    // The sequence picks the mark: kByDate the date, kByPlace the place, any other sequence the
    // species; the Journal marks none.
    uint8_t& mark = selection.sequence == kByDate    ? marks.date
                    : selection.sequence == kByPlace ? marks.place
                                                     : marks.species;
    mark = 2;
  }
  if (host_.ShowListing) {
    host_.ShowListing(std::move(result));
  } else {
    // With no window to show it, the listing is let go at once so the file is not left open.
    Release();
  }
}

void Listings::BuildListing() {
  // The listing on show goes first, so its edits' marks are recomputed and
  // its hold on the sighting file let go before the next walk.
  if (host_.CloseListing) host_.CloseListing();
  Make(false);
}

bool Listings::RunListing(const ListingRequest& request) {
  // The dialog's List button later reaches BuildListing, which makes the listing itself.
  if (request.kind == ListingKind::kCriteria) {
    if (host_.ShowCriteria) host_.ShowCriteria();
    return true;
  }
  UseWorldIndex(state_);
  world_index_ = true;
  criteria_.ClearListingCriteria();
  ListCritType& c = state_.ListCrit;
  switch (request.kind) {
    case ListingKind::kQuickListing: {
      const SpeciesNode* node = request.highlighted;
      // A cell past the list's end, a family, and a species without the '*' seen mark each make no
      // listing and let go of the index.
      if (!request.cell_in_list || !node) {
        Release();
        return true;
      }
      if (node->record.IsFamily()) {
        ui_.ShowMess(" Can't list records for a family.");
        Release();
        return true;
      }
      if (node->record.seen_mark != '*') {
        ui_.ShowMess("No sighting records for this species");
        Release();
        return true;
      }
      criteria_.TakeSpecies(node);
      state_.ListSequence = kByDate;
      break;
    }
    case ListingKind::kPlaceSwap:
      // The key word is cut to its first 40 characters.
      criteria_.ApplyKeyWord(request.swap_key_word.substr(0, 40));
      c.place_set = true;
      c.place = request.swap_place;
      state_.ListSequence = kByDate;
      place_swap_ = true;
      break;
    case ListingKind::kJournal:
      stream_sync_ = request.stream_sync;
      break;
    case ListingKind::kCriteria:
      break;
  }
  Make(request.kind == ListingKind::kJournal);
  return true;
}

}  // namespace quillo
