#include "core/files/place_types.h"

#include "core/text/bytes.h"

namespace quillo {

PlaceRecType EmptyPlace() {
  PlaceRecType place;
  place.name = std::string(kPlaceNameMax, ' ');
  PackPlace(place, place.image.data());
  return place;
}

PlaceRecType UnpackPlace(const uint8_t* bytes) {
  PlaceRecType place;
  place.place_number = GetI16(bytes);
  place.note_number = GetI32(bytes + 2);
  place.name = GetShortString(bytes + 6, kPlaceNameMax);
  place.parent = GetI16(bytes + 37);
  std::copy(bytes, bytes + kPlaceRecSize, place.image.begin());
  return place;
}

void PackPlace(const PlaceRecType& place, uint8_t* bytes) {
  if (bytes != place.image.data()) std::copy(place.image.begin(), place.image.end(), bytes);
  PutI16(bytes, place.place_number);
  PutI32(bytes + 2, place.note_number);
  // The name's unused room holds blanks; an unchanged name keeps the bytes
  // it was read with, zeros included.
  if (GetShortString(bytes + 6, kPlaceNameMax) != place.name)
    PutBlankPaddedShortString(bytes + 6, kPlaceNameMax, place.name);
  PutI16(bytes + 37, place.parent);
}

}  // namespace quillo
