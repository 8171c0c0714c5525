#include "exchange/backup_files.h"

#include <algorithm>
#include <set>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "exchange/ebird_upload.h"
#include "exchange/message_path.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

struct FoundFile {
  fs::path file;
  std::string relative;  // with "/" between folders
  std::string name;      // the file name alone
};

std::vector<FoundFile> WalkTree(const fs::path& from, const fs::path& archive) {
  std::vector<FoundFile> found;
  std::error_code error;
  const fs::path archive_folder = archive.parent_path().empty() ? "." : archive.parent_path();
  const std::string archive_extension = file_names::kArchiveExtension;
  fs::recursive_directory_iterator it(from, fs::directory_options::skip_permission_denied, error);
  for (fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    fs::file_status status = entry.symlink_status(error);
    if (error) break;
    std::string name = entry.path().filename().string();
    if (fs::is_directory(status)) {
      if (it.depth() == 0 && EqualNoCase(name, file_names::kRestoreStaging)) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (!fs::is_regular_file(status)) continue;  // links, devices, pipes
    // Earlier versions left the eBird export's staging records beside the
    // data: nothing reads them, and they can be larger than the data set.
    if (it.depth() == 0 && EqualNoCase(name, kEBirdStagingFile)) continue;
    // One folder may be spelled two ways (relative and absolute, through a
    // link): the file system says whether it is the archive's folder.
    if (EqualNoCase(name, archive.filename().string()) ||
        MaskMatches("*" + archive_extension, name)) {
      std::error_code ignored;
      if (fs::equivalent(entry.path().parent_path(), archive_folder, ignored)) continue;
    }
    found.push_back({entry.path(), entry.path().lexically_relative(from).generic_string(), name});
  }
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.relative < b.relative; });
  return found;
}

}  // namespace

std::string ReadFailureText(const ArchiveWriter& writer, const std::string& why) {
  if (writer.UnreadableFile().empty()) return why;
  return "Cannot read " + PathText(writer.UnreadableFile()) + ": " + writer.UnreadableReason() +
         ".";
}

bool MaskMatches(const std::string& mask, const std::string& name) {
  std::string m = AsciiLower(mask), n = AsciiLower(name);
  // Classic two-pointer wildcard match with back-tracking to the last "*".
  size_t mi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
      ++mi;
      ++ni;
    } else if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      mark = ni;
    } else if (star != std::string::npos) {
      mi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  return mi == m.size();
}

std::vector<std::vector<std::string>> BackupGroupMasks(BackupChoice choice) {
  if (choice == BackupChoice::kEntireFolder) return {{"*.*"}};
  const std::string sightings = std::string(file_names::kSightings) + file_names::kDataExtension;
  std::vector<std::vector<std::string>> groups = {
      {"*.QLO"},
      {sightings},
      {std::string(file_names::kFieldNotes) + ".*"},
      {std::string("*") + file_names::kChecklistBackupExtension,
       std::string("*") + file_names::kStoredSetupExtension},
      // The Z-LIST files are place lists the user made; they belong with the data.
      {std::string("*") + file_names::kZListExtension},
      {file_names::kRunningJournal},
  };
  if (choice == BackupChoice::kDataFilesWithExtras) {
    groups.push_back({"*.LST", std::string(file_names::kSightings) + file_names::kIndexExtension,
                      "*.PDF", "*.RTF", "*.HTML", "*.CSV"});
  }
  return groups;
}

std::vector<BackupGroup> ListBackupGroups(const fs::path& from, BackupChoice choice,
                                          const fs::path& archive) {
  std::vector<FoundFile> found = WalkTree(from, archive);
  std::vector<BackupGroup> groups;
  std::set<std::string> taken;  // lower-cased relative names, so none is stored twice
  for (const std::vector<std::string>& masks : BackupGroupMasks(choice)) {
    BackupGroup group;
    group.masks = masks;
    for (const std::string& mask : masks) {
      bool journal = mask == file_names::kRunningJournal;
      for (const FoundFile& file : found) {
        // "*.*" also takes names without a point, as the file system's own mask does.
        bool matches = mask == "*.*" || MaskMatches(mask, file.name);
        // The running journal is the data set's own, in its top folder only.
        if (!matches || (journal && file.relative.find('/') != std::string::npos)) continue;
        if (!taken.insert(AsciiLower(file.relative)).second) continue;
        group.files.push_back({file.file, file.relative});
      }
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace quillo
