#pragma once
// The stages of long work, as the busy window names them under its meter
// (UiServices::WaitStage) and as long work in stages (WaitWork) lists them.
namespace quillo::wait_stages {

inline constexpr char kCopySightings[] = "Copying the sighting file";
inline constexpr char kNewSpeciesNumbers[] = "Giving each sighting its species' new number";
inline constexpr char kFindPlaceRecords[] = "Finding the sightings of the Current Place";
inline constexpr char kMoveRecords[] = "Moving the sightings to the New Place";
inline constexpr char kRebuildIndexes[] = "Rebuilding the sighting file's indexes";
inline constexpr char kChecklistMarks[] = "Setting the checklist marks";
inline constexpr char kSeenMarks[] = "Setting the seen marks";

}  // namespace quillo::wait_stages
