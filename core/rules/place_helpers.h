#pragma once
// Working with place numbers and slots. Functions named for a slot take a
// position in the table; the others take a place number, which FindPlace
// turns into the slot it currently occupies.
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The slot that holds place number n; 0 when n is 0 or not in the table.
int FindPlace(const PlaceTableType& places, int n);
// The name of place number n without its trailing blanks; empty when the
// table does not hold n.
std::string PlaceNameOfNumber(const AppState& state, int n);

// The slot of each level on the upward chain of `slot`; all 0 for slot 0.
PlaceChainType MakePlaceChain(const PlaceTableType& places, int slot);
// Fill state.LinkChain and state.ReportPlaceChain.
void PlaceChain(AppState& state, int slot);
void ListPlaceChain(AppState& state, int slot);

// The nation code of a nation slot when its name is in the nation table.
bool NationCodeOfPlace(const AppState& state, int slot, std::string& code);
// The code of the nation above `slot`; ".." when there is none.
std::string PlaceNationCode(const AppState& state, int slot);

// The place number of a data set of six ranges of 80 places, on the level
// ranges of today; 0 (with a message naming `context`) when it has none.
int Fixlink(UiServices& ui, int old_number, const std::string& context);
// The same number without a message: 0 when there is none.
int FixlinkNumber(int old_number);

}  // namespace quillo
