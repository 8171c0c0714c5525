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
inline constexpr char kExtractBackup[] = "Extracting the files of the backup";
inline constexpr char kPlaceRestoredFiles[] = "Putting the restored files in place";
inline constexpr char kRemoveReplacedFiles[] = "Removing the files the restore replaced";
inline constexpr char kSettleStoppedRestore[] = "Putting right what the stopped restore left";

}  // namespace quillo::wait_stages
