#pragma once
// The rules of the "eBird Export Manager" window: what a listing holds, the
// outing the user describes, the checks of its edits and the export itself.
// The window only shows them.
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/ebird_listing.h"
#include "exchange/associations.h"
#include "exchange/ebird_upload.h"

namespace quillo {

class SightingFile;
class UiServices;

// The eBird windows are refused on a compact screen with large fonts.
inline constexpr char kEBirdNetbookRefusal[] =
    "eBird functions not available with netbook resolution settings \n\rand large fonts "
    "(>96DPI) settings. \n\rOpen your desktop's display settings and raise the resolution, or "
    "set the font scaling back to 100% (96DPI).";

// The eight edits of the window.
enum class EBirdEdit { kDuration, kHour, kMinutes, kParty, kLat, kLong, kDistance, kArea };

struct EBirdEditCheck {
  bool ok = true;
  std::string message;  // the information box on a bad text
  std::string reset;    // the text the edit goes back to
};

// The default text of an edit.
std::string EBirdEditDefault(EBirdEdit edit);
// Checks the text of an edit as it is left.
EBirdEditCheck CheckEBirdEdit(EBirdEdit edit, const std::string& text);

// What the two statement boxes say.
enum class EBirdStatement { kInputRequired, kYes, kNo };

struct EBirdEditTexts {
  std::string hour = "0", minutes = "0", duration = "0", party = "1";
  std::string latitude = "0.0", longitude = "0.0", distance = "0.0", area = "0.0";
  EBirdStatement all_species = EBirdStatement::kInputRequired;
  EBirdStatement true_counts = EBirdStatement::kInputRequired;
};

class EBirdExportManager {
 public:
  EBirdExportManager(AppState& state, UiServices& ui, SightingFile& file);

  // Takes the listing: loads the associations, fills the outing from the
  // criteria and works out what the records hold. False after a message
  // when the associations or the records cannot be read.
  bool Prepare(const EBirdListingType& listing);

  const EBirdOuting& Outing() const { return outing_; }
  const EBirdListingFacts& Facts() const { return facts_; }
  const EBirdListingType& Listing() const { return listing_; }
  // The hot spot of the criteria place; null when it has none.
  const AssocRecType* PlaceAssociation() const;

  bool OnePlace() const { return facts_.places.size() == 1; }
  bool OneDate() const { return facts_.dates.size() == 1; }
  // Start, duration, distance, area and typed coordinates describe one
  // outing: one place on one date.
  bool EffortAllowed() const { return OnePlace() && OneDate() && outing_.place_number != 0; }

  std::string DateText() const;
  std::string PlacesText() const;
  std::string AssociationText() const;
  std::string OutingText() const;
  // The protocol the edits give now, and its caption.
  int Protocol(const EBirdEditTexts& texts) const;
  static const char* ProtocolCaption(int protocol);

  // Stores a hot spot or typed coordinates chosen for the criteria place.
  void TakeHotSpot(const AssocRecType& work);
  // The associations were changed: read them again.
  bool ReloadAssociations();

  // Takes the edits into the outing before an export; false after a message
  // when a statement is still "Input required".
  bool CollectEBirdOuting(const EBirdEditTexts& texts, bool raw);
  // Writes the upload files to `file`; false after a message.
  bool Export(const std::filesystem::path& file, bool raw, EBirdExportResult& result);

 private:
  AppState& state_;
  UiServices& ui_;
  SightingFile& file_;
  EBirdListingType listing_;
  EBirdOuting outing_;
  EBirdListingFacts facts_;
  std::vector<AssocRecType> associations_;
};

// "CSV" in any case; the name is otherwise refused with the message.
bool CheckEBirdFileName(const std::filesystem::path& file, UiServices& ui);

}  // namespace quillo
