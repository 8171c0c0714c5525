#pragma once
// The stages of long work, as the busy window names them under its meter
// (UiServices::WaitStage) and as long work in stages (WaitWork) lists them.
namespace quillo::wait_stages {

inline constexpr char kCopySightings[] = "Copying the sighting file";
inline constexpr char kNewSpeciesNumbers[] = "Giving each sighting its species' new number";
inline constexpr char kFindPlaceRecords[] = "Finding the sightings of the Current Place";
inline constexpr char kMoveRecords[] = "Moving the sightings to the New Place";
inline constexpr char kRebuildIndexes[] = "Rebuilding the sighting file's indexes";
// The parts of the rebuild, each named as it comes ("<stage>: <part>" is a
// part of that stage: it names what is under way within the stage's share
// of the meter).
inline constexpr char kRebuildCopyRecords[] =
    "Rebuilding the sighting file's indexes: copying the sightings";
inline constexpr char kRebuildReadKeys[] =
    "Rebuilding the sighting file's indexes: reading the sightings";
inline constexpr char kRebuildSpeciesIndex[] =
    "Rebuilding the sighting file's indexes: the species index";
inline constexpr char kRebuildPlaceIndex[] =
    "Rebuilding the sighting file's indexes: the place index";
inline constexpr char kRebuildDateIndex[] =
    "Rebuilding the sighting file's indexes: the date index";
inline constexpr char kCheckSightings[] = "Checking the sighting file";
inline constexpr char kChecklistMarks[] = "Setting the checklist marks";
inline constexpr char kSeenMarks[] = "Setting the seen marks";
inline constexpr char kExtractBackup[] = "Extracting the files of the backup";
inline constexpr char kPlaceRestoredFiles[] = "Putting the restored files in place";
inline constexpr char kRemoveReplacedFiles[] = "Removing the files the restore replaced";
inline constexpr char kSettleStoppedRestore[] = "Putting right what the stopped restore left";
// A backup: the files packed into the new archive, then the archive read
// back whole before it replaces an older one.
inline constexpr char kWriteBackup[] = "Writing the backup file";
inline constexpr char kCheckBackup[] = "Reading the backup file back to check it";
// The exports, each with its count as it goes (WaitMeterPass names the
// count after the stage).
inline constexpr char kWriteRecordStream[] = "Writing the record stream";
inline constexpr char kWriteCommaFile[] = "Writing the comma-delimited file";
inline constexpr char kWriteTextFile[] = "Writing the text file";
inline constexpr char kEBirdReadListing[] = "Reading the listing";
inline constexpr char kEBirdSort[] = "Putting the records in order by place and date";
inline constexpr char kEBirdWriteUpload[] = "Writing the eBird upload files";
inline constexpr char kEBirdWriteCheckListing[] = "Writing the check listing ETESTER.TXT";
// The session's Journal appended to the running journal at a close, each
// entry read back from the sighting file.
inline constexpr char kWriteRunningJournal[] = "Writing the Running Journal";

}  // namespace quillo::wait_stages
