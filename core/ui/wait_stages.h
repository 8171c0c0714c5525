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

// Every other work under the busy window, named as it is put up (WaitOn,
// StoppableWork): the window always says what it is doing.
// Reports and listings.
inline constexpr char kSelectListing[] = "Selecting the records to list";
inline constexpr char kMakePreview[] = "Making the print preview";
inline constexpr char kPrintReport[] = "Printing the report";
inline constexpr char kPrintPreviewed[] = "Sending the previewed pages to the printer";
inline constexpr char kWritePdfFile[] = "Writing the PDF file";
inline constexpr char kWriteRtfFile[] = "Writing the RTF file";
inline constexpr char kWriteHtmlFile[] = "Writing the HTML file";
inline constexpr char kMakeChecklist[] = "Making the checklist";
inline constexpr char kFindSpeciesSeen[] = "Finding the species seen";
inline constexpr char kFindSpeciesNotSeen[] = "Finding the species not seen";
inline constexpr char kCountCensus[] = "Counting the sightings for the census";
inline constexpr char kCountStateSummary[] = "Counting the sightings for the state summary";
inline constexpr char kCountWorldSummary[] = "Counting the sightings for the world summary";
inline constexpr char kCountCountySummary[] = "Counting the sightings for the county summary";
inline constexpr char kFindDuplicates[] = "Looking for duplicate sightings";
// The record stream.
inline constexpr char kReadStreamFile[] = "Reading the record stream file";
inline constexpr char kAddToStream[] = "Adding the records read to the stream";
inline constexpr char kCheckStream[] = "Checking the stream's records";
inline constexpr char kImportStream[] = "Importing the stream's records";
inline constexpr char kImportIndexes[] = "Importing the stream's records: writing the indexes";
// The handheld's files.
inline constexpr char kCheckPalmImport[] = "Checking the handheld's sightings";
inline constexpr char kWritePalmImport[] = "Adding the handheld's sightings to the sighting file";
inline constexpr char kUndoPalmImport[] = "Taking the handheld's sightings out again";
// Checklists, marks and the master checklist.
inline constexpr char kFillChecklist[] = "Filling the checklist";
inline constexpr char kReadChecklistBackup[] = "Reading the checklist backup file";
inline constexpr char kMarkFromBackup[] = "Marking the checklist from the backup file";
inline constexpr char kSaveMaster[] = "Saving the master checklist";
inline constexpr char kApplyChecklistUpdate[] =
    "Putting the update's checklist marks into the master checklist";
inline constexpr char kLoadRangeData[] = "Reading the range data";
inline constexpr char kBuildBandCodes[] = "Building the band code files";
inline constexpr char kCertifyNationChecklists[] = "Certifying the nation checklists";
// Certify: the check, then (asked first) the deletions.
inline constexpr char kCertifyCheck[] = "Checking every sighting's species and place";
inline constexpr char kCertifyDelete[] = "Deleting the sightings with an invalid species or place";
inline constexpr char kScanContinents[] = "Moving the sightings of continents to their nations";
inline constexpr char kScanIslandNations[] = "Checking the sightings' nations and continents";
// Field notes and the subspecies file.
inline constexpr char kRebuildNotes[] = "Rebuilding the field note file";
inline constexpr char kRebuildNoteIndex[] = "Rebuilding the field note file's index";
inline constexpr char kConvertOldNotes[] = "Converting the old field note file";
inline constexpr char kBuildSubspecies[] = "Building the subspecies file";
inline constexpr char kRebuildSubspeciesIndex[] = "Rebuilding the subspecies file's index";
// Opening, closing and backing up a data set.
inline constexpr char kOpenDataSet[] = "Opening the data set";
inline constexpr char kSaveSession[] = "Saving the master checklist, the places and the settings";
inline constexpr char kSaveBeforeBackup[] = "Saving the data set's files for the backup";

}  // namespace quillo::wait_stages
