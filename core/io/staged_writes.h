#pragma once
// A file that takes a while to write (an export, a report file, a backup) is
// made under a staging name beside it and renamed into place once whole, so
// a stop never leaves half a file under the real name. A kill, though, leaves
// the staging file itself. So each such work keeps a record of what it is
// writing in the program folder while it runs, and the next start of any of
// the programs finds the record of a work that died, removes the staging
// files it made and says which work was cut.
//
// "WRITING-<mark>.RUN" in the program folder, where the mark is
// "<process>-<n>-<eight random hex digits>": no other work, in this program
// folder or another, has it. Plain text, one "NAME=value" a line (LF),
// values escaped (text_lines.h). The head is written under a temporary name
// and renamed into place whole; the FILE lines are appended as the work
// comes to each file, before that file's staging name is made (a last line
// without its line end was cut off and is ignored):
//
//   QUILLO WRITING
//   WORK=COMMA | STREAM-EXPORT | STREAM-SAVE | EBIRD | REPORT | BACKUP
//   PROGRAM=QUILLO | ARCHIVER
//   BEGAN=<when the work began, ns since 1970>
//   NAME=<the file the user chose, as the message names the work>
//   FILE=<before> <a file the work writes, absolute>      (one line each)
//   TOLD=1 | TOLD=0       (the work's failure is being told, or no longer)
//   AWAY=<folder>         (a start said that this folder of it was away)
//
// <before> is "-" when no file of that name was there when the work came to
// it, else "<size>/<modified, ns>/<inode>" of the file that was: the next
// start tells an earlier file kept from one the work had put in place.
//
// Every staging name carries the work's mark ("<file>.<mark>.new~", see
// StagingPathFor), so two works writing the same file, from one program
// folder or two, never share one, and the record names exactly the staging
// files of its own work.
//
// A work whose failure is up on the screen has told the user what became of
// its files: killed then, what it left goes at the next start without a
// word. A record whose folders are not all there (a drive unplugged, a
// folder renamed) is kept until they are, and said once meanwhile; the
// start that finds them back resolves it as any other.
//
// Whether the work is alive is told where it writes, not by its record: a
// record may have been copied with its program folder, and a copy is held
// by nobody. While it runs the work holds locked (flock) a lock file
// "WRITING-<mark>.LCK" in each folder it writes in: in the folder of NAME
// from before its record is in place, in any other before the FILE line
// that names it. A start resolves a record only when it can take every such
// lock itself; one held means the work runs on (in this program folder or
// another) and nothing of it is touched or said. A lock file missing from
// NAME's folder, with no staging file of the work left there, means the
// work ended (its record is a copy, or it was cut while it ended) and the
// record goes without a word; with its staging files still there, the lock
// was removed by hand (or something else stands under its name) and the
// work is a dead one. The work removes its lock files before its record,
// NAME's last.
//
// A staging file of ours found with no record to tell of it (a folder
// copied while a work wrote into it) is a dead work's once its work's lock
// beside it is free: the opening of a data set removes those in the data
// set, and a work that comes to a file removes those of that file's name.
// One whose lock is held is never touched.
//
// The staging names are never read from the record; they follow from the
// kind of work, the file and the record's own name, so a record changed by
// hand can only have files of those names removed, in a folder that holds
// its work's lock file. A file is said to have been finished by the work
// only when it was changed after BEGAN. Records of the earlier versions
// (no BEGAN; "WRITING-<process>-<n>.RUN" with a name shared by every work of
// its file) had no lock files: they are resolved as those versions did,
// once no process of their number runs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillo {

enum class StagedWork {
  kCommaExport,
  kStreamExport,
  kStreamSave,
  kEBirdExport,
  kReportFile,
  kBackup
};
enum class StagingProgram { kQuillo, kArchiver };

// What stood under a file's name when a work came to it.
struct FileIdentity {
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file);

struct StagedTarget {
  std::filesystem::path file;
  std::optional<FileIdentity> before;
  bool operator==(const StagedTarget&) const = default;
};

struct StagedWriteRecord {
  StagedWork work = StagedWork::kCommaExport;
  StagingProgram program = StagingProgram::kQuillo;
  std::optional<int64_t> began;  // ns; none in a record of the earlier versions
  std::filesystem::path name;
  std::vector<StagedTarget> files;
  bool failure_told = false;  // the last TOLD line
  std::vector<std::filesystem::path> away_told;
  bool operator==(const StagedWriteRecord&) const = default;
};

std::string StagedWriteHeadText(const StagedWriteRecord& record);
std::string StagedFileLine(const StagedTarget& file);
std::string StagedAwayLine(const std::filesystem::path& folder);
// False when the text has no whole head or a line that is not the record's.
bool ParseStagedWriteRecord(const std::string& text, StagedWriteRecord& record);

// Which of a work's staging names: the file being written, or (the eBird
// export) a file already whole that waits for the others, or (a backup)
// that is read back to check it.
enum class StagingPart { kWriting, kWaiting };
// The staging name of `file` for the work marked `mark`, beside it:
// "<name>.<mark>.new~", or "<name>.<mark>.whole~" waiting; a backup's
// ".<stem>-new.<mark><ext>", which the archive library writes under its own
// temporary names of it (a "." and six letters or digits after it), and
// ".<stem>-whole.<mark><ext>" while it is read back.
std::filesystem::path StagingPathFor(StagedWork work, const std::filesystem::path& file,
                                     const std::string& mark,
                                     StagingPart part = StagingPart::kWriting);
// Whether `name` (a file name in the folder of `file`) is a staging name the
// work marked `mark` makes for `file`.
bool IsStagingNameOf(StagedWork work, const std::filesystem::path& file, const std::string& name,
                     const std::string& mark);
// The same for a work of the earlier version, whose names had no mark: for
// the exports ".new~"; for the eBird export ".whole~" and ".whole~.new~";
// for a report file ".new~" and ".part"; for a backup ".<stem>-new<ext>" and
// the archive library's temporary names of it.
bool IsEarlierStagingNameOf(StagedWork work, const std::filesystem::path& file,
                            const std::string& name);
// Whether `mark` is one this version gives a work (the earlier version's
// marks had no random part).
bool IsWorkMark(const std::string& mark);
// The lock file the work marked `mark` holds in `folder` while it writes
// there.
std::filesystem::path WorkLockPathFor(const std::filesystem::path& folder, const std::string& mark);

// The work's side: the record and the lock files are made when the work
// begins (and as it comes to each folder) and removed when it ends, however
// it ends (the destructor ends it too); only a dying process leaves them
// behind. A record or a lock file that cannot be made does not stop the
// work: it only takes away what the next start could say of it. The work
// writes its files under the names StagingFor gives, with or without a
// record.
class StagedWrite {
 public:
  // Records nothing: a work run without a program folder (tests, benches).
  StagedWrite();
  StagedWrite(const std::filesystem::path& records_folder, StagedWork work, StagingProgram program,
              const std::filesystem::path& name,
              const std::vector<std::filesystem::path>& files = {});
  ~StagedWrite() { End(); }
  StagedWrite(const StagedWrite&) = delete;
  StagedWrite& operator=(const StagedWrite&) = delete;

  // Before the staging file of `file` is made: its folder's lock, then its
  // FILE line.
  void Add(const std::filesystem::path& file);
  // The name `file` is written under by this work.
  std::filesystem::path StagingFor(const std::filesystem::path& file,
                                   StagingPart part = StagingPart::kWriting) const;
  const std::string& Mark() const { return mark_; }
  void End();
  // While the work's failure is told (a message, a question whether to try
  // again): a kill then leaves nothing to say at the next start.
  void FailureTold(bool told);
  // The staging files of dead works that the work found under the names of
  // its files and removed (RemoveDeadStaging).
  const std::vector<std::filesystem::path>& Removed() const { return removed_; }
  bool Recorded() const { return fd_ >= 0; }
  const std::filesystem::path& RecordPath() const { return record_; }

 private:
  // The lock file held in `folder`; false when it could not be made.
  bool HoldFolder(const std::filesystem::path& folder);
  // Every lock file removed and let go, the chosen file's folder last.
  void ReleaseLocks();

  struct HeldLock {
    std::filesystem::path folder, file;
    int fd = -1;
  };
  int fd_ = -1;
  StagedWork work_ = StagedWork::kCommaExport;
  std::string mark_;
  std::filesystem::path record_;
  std::vector<HeldLock> locks_;  // NAME's folder first
  std::vector<std::filesystem::path> removed_;
};

// Guards a failure's message: the work's failure is told while it lives.
class FailureTelling {
 public:
  explicit FailureTelling(StagedWrite* work) : work_(work) {
    if (work_) work_->FailureTold(true);
  }
  ~FailureTelling() {
    if (work_) work_->FailureTold(false);
  }
  FailureTelling(const FailureTelling&) = delete;
  FailureTelling& operator=(const FailureTelling&) = delete;

 private:
  StagedWrite* work_;
};

// What the next start found of one work that died.
struct CutWrite {
  StagedWriteRecord record;
  std::vector<std::filesystem::path> not_written;  // files the work did not put in place
  std::vector<std::filesystem::path> kept;         // of those, earlier files kept as they were
  std::vector<std::filesystem::path> written;      // files it had put in place whole
  std::vector<std::filesystem::path> removed;      // staging files removed
  // Of the files not written, those whose staging files were removed: half
  // written, or (the eBird export) whole and waiting to be put in place.
  std::vector<std::filesystem::path> half_written, waiting;
  std::vector<std::string> not_removed;  // staging files that would not go, with why
  bool unreadable = false;               // the record said nothing usable
  std::string mark;  // the work's mark; empty for a record of the earlier version
  // Folders of the work that could not be looked at: its record is kept,
  // and this is the once it is said.
  std::vector<std::filesystem::path> away;
};

// Resolves every record in `records_folder` whose work is gone: its
// staging files removed, its lock files and the record removed. The records
// of works that run on, here or in another program folder, are left alone;
// a record whose work ended, or died with its failure told, is removed and
// nothing is said of it. A dead work with a folder away is kept, and given
// with `away` the first time only.
std::vector<CutWrite> ResolveCutWrites(const std::filesystem::path& records_folder);
// One line of a start message for the work.
std::string CutWriteNotice(const CutWrite& cut);
// Both: the lines to say, one a work.
std::vector<std::string> ResolveCutWriteNotices(const std::filesystem::path& records_folder);
// The same as one message's text; empty when there is nothing to say.
std::string ResolveCutWritesText(const std::filesystem::path& records_folder);

// Removes from `folder` the staging files of ours whose work is dead: its
// lock there free (or, with none, no process of its number running on this
// computer). With `file`, only the staging files of that file's name, and
// never those of the work marked `own_mark`; without, every one and the
// free lock files of dead works. Never a link or a folder under such a
// name. Gives what it removed.
std::vector<std::filesystem::path> RemoveDeadStaging(const std::filesystem::path& folder,
                                                     const std::filesystem::path& file = {},
                                                     const std::string& own_mark = {});
// What is said of the staging files removed from `folder`: empty when none.
std::string RemovedStagingText(const std::vector<std::filesystem::path>& removed);

}  // namespace quillo
