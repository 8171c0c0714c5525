/*
 * Checks the eBird export window's edit fields and carries one export through. Prepare loads the
 * associations, fills the outing from the listing's place and its association, and analyses the
 * records. The text methods build the window's descriptions from that state. CollectEBirdOuting
 * takes the edited values into the outing, and Export hands the outing and records on. Prepare
 * must run first, since every later call reads the outing and facts it sets.
 */
#include "exchange/ebird_manager.h"

#include <charconv>
#include <cmath>

#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {
namespace {

bool WholeNumber(const std::string& text, int& value) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return false;
  // The whole trimmed text must be used: " 12 " gives 12, while "12a", "+5" and a value too large
  // for int fail.
  auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return ec == std::errc() && end == trimmed.data() + trimmed.size();
}

// A plain decimal with "." (no exponent, no comma).
bool Decimal(const std::string& text, double& value) {
  const std::string trimmed = TrimBlanks(text);
  size_t digits = 0, dots = 0;
  // Only a leading minus, digits and at most one point pass. "-12.5" passes; "1e3", "1,5" and "-."
  // are refused.
  for (size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (c == '-' && i == 0) continue;
    if (c == '.')
      ++dots;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return false;
  }
  if (digits == 0 || dots > 1) return false;
  value = std::strtod(trimmed.c_str(), nullptr);
  // A long enough digit string overflows to infinity in strtod and is refused here.
  return std::isfinite(value);
}

std::string PlaceNameOf(const AppState& state, int place_number, int& slot) {
  // A slot of zero is read as no such place and gives an empty name. The slot is passed back so
  // Prepare can look up the place's state and nation.
  slot = FindPlace(state.Places, place_number);
  return slot ? TrimBlanks(state.Places[static_cast<size_t>(slot)].name) : std::string();
}

}  // namespace

std::string EBirdEditDefault(EBirdEdit edit) {
  switch (edit) {
    case EBirdEdit::kParty:
      return "1";
    case EBirdEdit::kLat:
    case EBirdEdit::kLong:
    case EBirdEdit::kDistance:
    case EBirdEdit::kArea:
      return "0.0";
    default:
      return "0";
  }
}

EBirdEditCheck CheckEBirdEdit(EBirdEdit edit, const std::string& text) {
  EBirdEditCheck check;
  check.reset = EBirdEditDefault(edit);
  // A text that parsed but is out of bounds says " out of Range."; one that did not parse gets the
  // given wording. For a duration of "2000" the message is "\"2000\" out of Range." followed by
  // the hint.
  auto refuse = [&](bool number, const char* wording, const std::string& hint) {
    check.ok = false;
    check.message =
        "\"" + text + "\"" + (number ? std::string(" out of Range.") : wording) + "\n\r" + hint;
    return check;
  };
  int whole = 0;
  double value = 0;
  switch (edit) {
    case EBirdEdit::kDuration:
      if (!WholeNumber(text, whole))
        return refuse(false, " not a valid number",
                      "Enter a whole number between 1 and 1440, e.g. 3\n\rOr enter a 0 for no "
                      "duration entry.");
      // A duration of 0 passes and stands for no duration.
      if (whole < 0 || whole > 1440)
        return refuse(true, "",
                      "Enter a whole number between 1 and 1440, e.g. 3\n\rOr enter a 0 for no "
                      "duration entry.");
      return check;
    case EBirdEdit::kHour:
    case EBirdEdit::kMinutes: {
      const bool hour = edit == EBirdEdit::kHour;
      // Both go back to "0", which reads as no start time.
      check.reset = "0";
      const std::string hint = hour ? "Enter a whole number between 0 and 23; 0 = no entry"
                                    : "Enter a whole number between 0 and 59; 0 = no entry";
      if (!WholeNumber(text, whole))
        return refuse(false, hour ? " not a valid number" : " not a number", hint);
      // Hours run from 0 to 23 and minutes from 0 to 59: "24" hours or "60" minutes is out of
      // range.
      if (whole < 0 || whole > (hour ? 23 : 59)) return refuse(true, "", hint);
      return check;
    }
    case EBirdEdit::kParty:
      if (!WholeNumber(text, whole))
        return refuse(false, " not a number", "Enter a whole number between 1 and 99");
      // A party of 0 is refused; the party's reset value is "1".
      if (whole < 1 || whole > 99) return refuse(true, "", "Enter a whole number between 1 and 99");
      return check;
    case EBirdEdit::kLat:
    case EBirdEdit::kLong: {
      const bool lat = edit == EBirdEdit::kLat;
      const std::string hint = lat ? "Enter a decimal number between -90 and 90\n\r0 = no entry"
                                   : "Enter a decimal number between -180 and 180\n\r0 = no entry";
      if (!Decimal(text, value)) return refuse(false, " not a number", hint);
      // Using fabs lets both signs share one bound: -90 and 90 pass for latitude, and 90.5 is
      // refused.
      if (std::fabs(value) > (lat ? 90 : 180)) return refuse(true, "", hint);
      return check;
    }
    case EBirdEdit::kDistance:
    case EBirdEdit::kArea: {
      const std::string hint = "Enter 0, or a decimal number from 0.01 to 9999";
      if (!Decimal(text, value)) return refuse(false, " not a number", hint);
      // Decimal picks the wording, and the range is left to ParseEBirdMeasure. Protocol and
      // CollectEBirdOuting use the same parser, so a value accepted here is the value stored.
      if (!ParseEBirdMeasure(text, value)) return refuse(true, "", hint);
      return check;
    }
  }
  return check;
}

EBirdExportManager::EBirdExportManager(AppState& state, UiServices& ui, SightingFile& file)
    : state_(state), ui_(ui), file_(file) {}

bool EBirdExportManager::ReloadAssociations() {
  std::string error;
  // A failed load is shown and ends the call. Prepare then stops before touching the outing's
  // place fields.
  if (!LoadAssociations(state_.DataDir, associations_, &error)) {
    ui_.ShowMess(error);
    return false;
  }
  // An association just stored counts for the listing's places at once.
  facts_.associated_places = CountAssociatedPlaces(state_, facts_.places, associations_);
  return true;
}

bool EBirdExportManager::Prepare(const EBirdListingType& listing) {
  listing_ = listing;
  // The outing and facts start empty, so nothing from an earlier listing carries over.
  outing_ = {};
  facts_ = {};
  if (!ReloadAssociations()) return false;
  int slot = 0;
  outing_.place_number = listing.place_number;
  outing_.place_name = PlaceNameOf(state_, listing.place_number, slot);
  outing_.category = AssociationKind(listing.place_number);
  outing_.state = StateAbbrev(state_, slot);
  outing_.nation = PlaceNationCode(state_, slot);
  outing_.date_from = listing.date_from;
  outing_.date_to = listing.date_to;
  if (!AnalyseEBirdListing(file_, ui_, listing.records, associations_, state_, facts_))
    return false;
  // The place's association fills in the state only when the place has none (".."). It replaces
  // the nation when the association names a different known one, and it supplies the hot spot.
  if (const AssocRecType* assoc = PlaceAssociation()) {
    if (outing_.state == ".." && !assoc->state.empty()) outing_.state = assoc->state;
    if (assoc->nation != ".." && assoc->nation != outing_.nation) outing_.nation = assoc->nation;
    TakeHotSpot(*assoc);
  }
  return true;
}

const AssocRecType* EBirdExportManager::PlaceAssociation() const {
  return FindAssociation(associations_, outing_.place_number, outing_.place_name);
}

void EBirdExportManager::TakeHotSpot(const AssocRecType& work) {
  outing_.hot_spot_id = work.location_id;
  outing_.hot_spot_name = work.hot_spot_name;
  // Empty coordinates in the association leave the outing's own coordinates in place.
  if (!work.latitude_text.empty()) outing_.latitude_text = work.latitude_text;
  if (!work.longitude_text.empty()) outing_.longitude_text = work.longitude_text;
}

std::string EBirdExportManager::DateText() const {
  // A start date of 0 means no date limit. An end date of 0, or one equal to the start, gives a
  // single date.
  if (outing_.date_from == 0) return "ALL DATES";
  if (outing_.date_from == outing_.date_to || outing_.date_to == 0)
    return FormatUsDate(outing_.date_from);
  return FormatUsDate(outing_.date_from) + " through " + FormatUsDate(outing_.date_to);
}

std::string EBirdExportManager::PlacesText() const {
  const size_t n = facts_.places.size();
  if (n == 0) return "There are no records in the listing.";
  if (n == 1) {
    return std::string("There is one Quillo Place in the listing.  ") +
           (facts_.associated_places ? "There is an eBird Hot Spot association for that Place."
                                     : "There is NO eBird Hot Spot association for that Place.");
  }
  const std::string second =
      "Any existing eBird Hot Spot associations for those Places will be made from your "
      "association listing during the eBird upload process.";
  // Above 50 places the count itself is not given.
  if (n > 50) return "There are more than 50 Quillo Places in the listing.  " + second;
  return "There are " + std::to_string(n) + " Quillo Places in the listing.  " + second;
}

std::string EBirdExportManager::AssociationText() const {
  // A hot spot is shown only for a single-place listing.
  if (!OnePlace()) return "None";
  if (!outing_.hot_spot_name.empty()) return outing_.hot_spot_name;
  return "No eBird Hot Spot Association";
}

std::string EBirdExportManager::OutingText() const {
  const bool one_date = OneDate(), one_place = OnePlace();
  if (one_date && one_place)
    return "There is one date in the selected records and one Place.  eBird will treat this "
           "export as one outing - a Place with a Date.";
  if (one_date)
    return "There is one date in the selected records and multiple Places.  eBird will treat "
           "this export as a series of outings - Place(s) with a Date.";
  if (one_place)
    return "There are multiple dates in the selected records and one Place.  eBird will treat "
           "this export as a series of outings - a Place with Date(s).";
  return "There are multiple dates in the selected records and multiple Places.  eBird will "
         "treat this export as a series of outings - Place(s) with Date(s).";
}

int EBirdExportManager::Protocol(const EBirdEditTexts& texts) const {
  // The protocol is worked out on a copy, so asking for it while the user edits never changes
  // outing_. A field that does not parse keeps the value the copy already had.
  EBirdOuting outing = outing_;
  // Without effort data the protocol is 0 for place number 0 and 1 otherwise.
  if (!EffortAllowed()) return outing.place_number == 0 ? 0 : 1;
  FormatStartTime(texts.hour, texts.minutes, outing.start_time);
  WholeNumber(texts.duration, outing.duration);
  double value = 0;
  outing.distance = ParseEBirdMeasure(texts.distance, value) ? value : 0;
  outing.area = ParseEBirdMeasure(texts.area, value) ? value : 0;
  return ChooseProtocol(outing);
}

const char* EBirdExportManager::ProtocolCaption(int protocol) {
  switch (protocol) {
    case 2:
      return "Stationary Count";
    case 3:
      return "Traveling Count";
    case 4:
      return "Area Count";
    default:
      // Any other number, 0 and 1 included, is a casual submission.
      return "Casual Submission";
  }
}

bool EBirdExportManager::CollectEBirdOuting(const EBirdEditTexts& texts, bool raw) {
  // Both statements must be answered before anything is stored in the outing.
  if (texts.all_species == EBirdStatement::kInputRequired) {
    ui_.ShowInfo("Please enter \"Y\" or \"N\" for \"All Species Were Recorded\"");
    return false;
  }
  if (texts.true_counts == EBirdStatement::kInputRequired) {
    ui_.ShowInfo("Please enter \"Y\" or \"N\" for \"All Records Reflect True Counts\"");
    return false;
  }
  outing_.all_species = texts.all_species == EBirdStatement::kYes;
  outing_.true_counts = texts.true_counts == EBirdStatement::kYes;
  // A raw export takes only the two statements; the location and effort stay as Prepare left them.
  if (raw) return true;
  if (const AssocRecType* assoc = PlaceAssociation()) {
    // The warning needs both nations known and different, and the values are still collected after
    // it.
    if (assoc->nation != ".." && !outing_.nation.empty() && outing_.nation != ".." &&
        assoc->nation != outing_.nation) {
      ui_.ShowInfo("Possible error in association vs. Place.\n\rAssoc Nation = " + assoc->nation +
                   " Place Nation = " + outing_.nation);
    }
  }
  outing_.latitude_text = TrimBlanks(texts.latitude);
  outing_.longitude_text = TrimBlanks(texts.longitude);
  // Fields are reset first, so one that fails to parse ends as no start time, no duration, a party
  // of 1, or no distance or area.
  outing_.start_time.clear();
  outing_.duration = outing_.party = 0;
  outing_.distance = outing_.area = 0;
  if (!FormatStartTime(texts.hour, texts.minutes, outing_.start_time)) outing_.start_time.clear();
  if (!WholeNumber(texts.duration, outing_.duration) || outing_.duration < 0 ||
      outing_.duration > 1440)
    outing_.duration = 0;
  // An unparsed party, or one outside 1 to 99, becomes 1.
  if (!WholeNumber(texts.party, outing_.party) || outing_.party < 1 || outing_.party > 99)
    outing_.party = 1;
  double value = 0;
  if (ParseEBirdMeasure(texts.distance, value)) outing_.distance = value;
  if (ParseEBirdMeasure(texts.area, value)) outing_.area = value;
  return true;
}

bool EBirdExportManager::Export(const std::filesystem::path& file, bool raw,
                                EBirdExportResult& result) {
  EBirdExportOptions options;
  options.file = file;
  options.raw = raw;
  // Effort goes out only for a non-raw export, and only when EffortAllowed says so.
  options.effort_allowed = !raw && EffortAllowed();
  options.outing = outing_;
  if (!ExportEBird(state_, ui_, file_, listing_.records, associations_, options, result)) {
    return false;
  }
  // The result message is shown only after ExportEBird succeeds.
  ui_.ShowMess(EBirdExportMessage(result));
  return true;
}

bool CheckEBirdFileName(const std::filesystem::path& file, UiServices& ui) {
  // An empty path means the file choice was cancelled.
  if (file.empty()) {
    ui.ShowMess("eBird Export cancelled");
    return false;
  }
  // The extension is compared in capitals, so "data.csv" passes, while "data.txt" or a name
  // without an extension is refused.
  if (UpperCp1252(file.extension().string()) != ".CSV") {
    ui.ShowMess(
        "eBird Export requires a file name extension of .CSV\n\rPlease re-enter an eBird Export "
        "file name.");
    return false;
  }
  return true;
}

}  // namespace quillo
