#pragma once
// Every file the programs read or write in the program folder or a data-set
// folder, by the name the programs write it with. Files that came from
// elsewhere are looked up whatever their case (file_lookup.h).
namespace quillo::file_names {

// The program folder.
inline constexpr char kSettings[] = "QUILLO.INI";
inline constexpr char kStates[] = "STATES.QLO";
inline constexpr char kIsoNations[] = "ISONAT.DAT";  // also looked for in the data set
inline constexpr char kRangeNations[] = "WMARRAY.QLO";
inline constexpr char kBandCodes[] = "BANDCODE.QLO";  // also looked for in the data set
inline constexpr char kBandSel[] = "BANDSEL.QLO";
// The banders' own codes, when the builder was given their list: every band
// code built for a data set gives their birds these (banders_codes.h).
inline constexpr char kBandersCodes[] = "BANDERS.QLO";
// The family jump tables and their aliases.
inline constexpr char kFamilies[] = "FAMFILE.QLO";
inline constexpr char kFamiliesAlphabetic[] = "ALPHA.QLO";
inline constexpr char kWorldFamiliesAToL[] = "WFAM.QLO";
inline constexpr char kWorldFamiliesMToZ[] = "WFAM2.QLO";
inline constexpr char kAliases[] = "ALIAS.QLO";
inline constexpr char kWorldAliases[] = "WALIAS.QLO";
// Files of an older installation: a program folder holding either is refused.
inline constexpr char kOlderProgram[] = "QUILLOP.EXE";
inline constexpr char kOlderHelp[] = "QUILLO.HLP";
// Held while a copy of quillo runs, so that a second copy is refused.
inline constexpr char kRunningLock[] = "QUILLO.LCK";
// Present while quillo closes, after the closing question (options.h).
inline constexpr char kClosingMark[] = "CLOSING.RUN";
// The record of a file being written under a staging name, one a work:
// "WRITING-<mark>.RUN"; and the lock file "WRITING-<mark>.LCK" the work
// holds in each folder it writes in (staged_writes.h).
inline constexpr char kStagedWritePrefix[] = "WRITING-";
inline constexpr char kStagedWriteExtension[] = ".RUN";
inline constexpr char kStagedWriteLockExtension[] = ".LCK";
// Kept beside the program by older versions; looked for in both folders.
inline constexpr char kFamilyTrack[] = "FAMILYTRACK.TXT";
inline constexpr char kKampucheaNote[] = "Kampuchea.txt";
// The program's help document, when one is installed: this name with one of
// the extensions ".HTML", ".HTM" or ".PDF", opened by the desktop.
inline constexpr char kHelpDocumentStem[] = "QUILLO6";
// The special characters the comment entry offers, one a line (optional).
inline constexpr char kSpecialCharacters[] = "CharFile.QLO";
inline constexpr char kAbaAreaEndemics[] = "EABA.QLO";
// The subspecies source every data set's subspecies file is built from.
inline constexpr char kSubspeciesSource[] = "SSDATA.QLO";
// Its presence asks the next opening to show the regions notice
// "REGIONS.WRI" once.
inline constexpr char kRegionsNoticeMarker[] = "REGIONT.QLO";
inline constexpr char kRegionsNotice[] = "REGIONS.WRI";
// The data-set converter, started with the program and data-set folders.
inline constexpr char kConverterProgram[] = "lifton";

// A data-set folder.
inline constexpr char kMaster[] = "MASTER.QLO";
inline constexpr char kMasterBackup[] = "MASTER.BKP";
inline constexpr char kPlaces[] = "PLACES.QLO";
inline constexpr char kPlacesBackup[] = "PLACES.BKP";
inline constexpr char kOldPlaces[] =
    "OLDPLACE.QLO";  // a version-5 places file, kept once converted
inline constexpr char kChecklists[] = "CHKLIST.QLO";
inline constexpr char kPrintPrefs[] = "PRTPREF.QLO";
// The stored listing set-ups.
inline constexpr char kStoredListings[] = "LISTINGS.STO";
// The trip log's previous contents, its contents before the last sort, and
// the text its Print writes for the report engine (no extension).
inline constexpr char kTripsBackup[] = "TRIPS.BKP";
inline constexpr char kTripsBeforeSort[] = "TRIPS.OLD";
inline constexpr char kTripLogText[] = "TRIPLOG";
inline constexpr char kWorldCodes[] = "WLDCODE.QLO";
inline constexpr char kWorldSel[] = "WORLDSEL.QLO";
inline constexpr char kWorldCodesWork[] = "WCODE.QLO";  // an older build's work file
// The sighting file: the record file "SIGHTING.DAT" with "SIGHTING.IX".
inline constexpr char kSightings[] = "SIGHTING";
inline constexpr char kDataExtension[] = ".DAT";
inline constexpr char kIndexExtension[] = ".IX";
// The field notes: the record file "FNOTES.DAT" with "FNOTES.IX"; the
// older plain note file, kept under a second name once converted.
inline constexpr char kFieldNotes[] = "FNOTES";
inline constexpr char kOldFieldNotes[] = "FLDNOTES.QLO";
inline constexpr char kConvertedOldNotes[] = "OLDNOTES.QLO";
// The subspecies: the plain text made from the source, the record file
// "SSDATA.DAT" with "SSDATA.IX" built from it, and the list of species lines
// the master checklist lacks.
inline constexpr char kSubspeciesText[] = "SSDATA.SSD";
inline constexpr char kSubspecies[] = "SSDATA";
inline constexpr char kSubspeciesMissed[] = "SSMISS.TXT";
// Made by the engine during a rebuild: the old data file ("SIGHTING.SAV")
// while the copy runs, the marker that lets a killed rebuild be taken up
// again ("SIGHTING.RBD"), and the log of what it could not index or kept
// ("SIGHTING.MSG").
inline constexpr char kSavedExtension[] = ".SAV";
inline constexpr char kRebuildMarkerExtension[] = ".RBD";
inline constexpr char kRebuildLogExtension[] = ".MSG";
// Markers of the one-time fixes a version-6 data set has had.
inline constexpr char kSixData[] = "SIXDATA.QLO";
inline constexpr char kRegionCheck[] = "REGCHECK.CKA";
inline constexpr char kZFile[] = "ZFILE.QLO";
// The attribute and key-word tables and their long lists.
inline constexpr char kAttributes[] = "ATTRIBUT.QLO";
inline constexpr char kAttributeList[] = "ATTRLIST.QLO";
inline constexpr char kKeyWords[] = "KEYWORD.QLO";
inline constexpr char kKeyWordList[] = "KEYLIST.QLO";
// The trip log.
inline constexpr char kTrips[] = "TRIPS.QLO";
// Record streams: any name the user gives with the stream's extension, its
// notes beside it with the note extension; the stream's text listing.
inline constexpr char kStreamExtension[] = ".STR";
inline constexpr char kStreamNoteExtension[] = ".FNR";
inline constexpr char kStreamListing[] = "STREAMLI.TXT";
// A saved Z-LIST: any name the user gives, with this extension.
inline constexpr char kZListExtension[] = ".ZLF";
// Left by a master-checklist update for the next opening: the checklist bit
// words to give back to the species of the updated checklist.
inline constexpr char kSubFileUpdate[] = "SUBFILE.UPD";
// A master-checklist update file waiting to be applied.
inline constexpr char kMasterUpdate[] = "MASTER.UPD";
// Left by a restore or a master-checklist update: the next opening rebuilds
// the sighting file's indexes.
inline constexpr char kRebuildNow[] = "REBUILD.NOW";
// A maintenance run that rewrites every sighting's species number: its
// marker, its copies of the sighting file and the new master checklist it
// puts in place at the end (maintenance_marker.h).
inline constexpr char kMaintenanceMarker[] = "MAINTAIN.RUN";
inline constexpr char kSightingDataCopy[] = "SIGHTING.MDT";
inline constexpr char kSightingIndexCopy[] = "SIGHTING.MIX";
inline constexpr char kMasterNew[] = "MASTER.NEW";
// An import of many sightings under way: what the data set held before it,
// so that one cut short is undone (import_run.h).
inline constexpr char kImportMarker[] = "IMPORT.RUN";
// A field note written in the record confirmation for a sighting not yet
// stored (record_confirm.h).
inline constexpr char kNoteAwaitingSighting[] = "ENTRY.RUN";
// Certification: the sighting file as it was before its last deletions, the
// account of every record it deleted (appended, never rewritten) and the
// listing of the places and place keys it checked.
inline constexpr char kCertifiedSightingsKept[] = "SIGHTING.CRT";
inline constexpr char kCertifyExceptions[] = "EXCEPT.ION";
inline constexpr char kCertifyPlaces[] = "PFILE.TXT";
// The list of seen species that an update file has no counterpart for.
inline constexpr char kUpdateExceptions[] = "UPDEXCEP.TXT";
inline constexpr char kReportPageFile[] = "RPTFILE.TMP";
// Written by the duplicate check.
inline constexpr char kDuplicateList[] = "DUPLICAT.TXT";
inline constexpr char kRunningJournal[] = "RUNNING JOURNAL.TXT";
inline constexpr char kChecklistBackupExtension[] = ".CLB";
inline constexpr char kStoredSetupExtension[] = ".STO";
// Written by the nation checklist certification when the master checklist
// or the range data disagree with the nation checklists.
inline constexpr char kMasterMismatch[] = "INMASTER.TXT";
inline constexpr char kRangesMismatch[] = "INRANGES.TXT";
// Names of a checklist backup file that match no species of the master
// checklist, one spelling for writing and opening.
inline constexpr char kChecklistExceptions[] = "CLEXCEPT.TXT";
// The nation list of one species, written for printing.
inline constexpr char kNationListFile[] = "NATLIST.TXT";
// Every field note the listing window's note scan showed, one after another.
inline constexpr char kNoteScanFile[] = "NOTEFILE.TXT";

// Backups. Archives are named after the data-set folder with this extension.
inline constexpr char kArchiveExtension[] = ".QLZ";
inline constexpr char kBackupSettings[] = "QLOBACKUP.INI";  // the in-program backup
inline constexpr char kBackupHelpMarker[] = "BUH.QLO";
inline constexpr char kArchiverSettings[] = "ARCHIVE.INI";
inline constexpr char kRestorerSettings[] = "RESTORER.INI";
// A restore extracts into this folder inside the data set and moves the files
// into place only when the whole archive was sound.
inline constexpr char kRestoreStaging[] = "QLZ-RESTORE.TMP";
// Inside it: the record of the restore under way (restore_record.h).
inline constexpr char kRestoreRecord[] = "RESTORE.RUN";
// The restore program, looked for beside quillo and in the program folder.
inline constexpr char kRestorerProgram[] = "restorer";
// What the restorer quillo started restored, for quillo to read when it has
// ended (restorer_report.h).
inline constexpr char kRestorerReport[] = "RESTORER.END";
// The range data's file list; copied into a new data set with the master
// checklist, places and the attribute and key-word tables.
inline constexpr char kRangeFileList[] = "RANGES.LST";

// Every file rewritten whole keeps its previous contents under this extension.
inline constexpr char kBackupExtension[] = ".BKP";

}  // namespace quillo::file_names
