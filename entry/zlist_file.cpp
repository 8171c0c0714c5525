/*
 * Converts the Z-LIST to and from packed 37-byte records and saves or loads it with messages to
 * the user. Saving serializes with ZListFileBytes and replaces the file without a backup. Loading
 * reads the whole file, parses it with ZListFromBytes into a separate vector, checks the entries
 * against the places table, and only then replaces state.ZList, so any failure leaves the current
 * list untouched.
 */
#include "entry/zlist_file.h"

#include "core/io/safe_replace.h"
#include "core/rules/zlist.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"

namespace quillo {

namespace {

// As a message names it: the letters of the name on disk, whatever they are.
std::string FileNameOf(const std::filesystem::path& file) {
  return PathText(file.filename());
}

}  // namespace

std::string ZListFileBytes(const std::vector<ZListEntry>& list) {
  // One zero-filled record per entry: three entries make 111 bytes.
  std::string bytes(list.size() * kZListRecSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (const ZListEntry& entry : list) {
    PutShortString(out, kPlaceNameMax, entry.name);
    PutI16(out + 31, entry.place_number);
    PutU32(out + 33, 0);  // a pointer means nothing in a file
    out += kZListRecSize;
  }
  return bytes;
}

bool ZListFromBytes(const std::string& bytes, std::vector<ZListEntry>& list, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // A 74-byte file is two whole records, while 75 bytes is refused here before anything is parsed.
  if (bytes.size() % kZListRecSize != 0)
    return fail("it ends in the middle of an entry (" + std::to_string(bytes.size()) +
                " bytes is no whole number of " + std::to_string(kZListRecSize) + "-byte entries)");
  std::vector<ZListEntry> read;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t offset = 0; offset < bytes.size(); offset += kZListRecSize) {
    const uint8_t* record = in + offset;
    // The length byte is checked before the name is read, so a record claiming more than
    // kPlaceNameMax characters is refused rather than read past its field.
    if (record[0] > kPlaceNameMax)
      return fail("entry " + std::to_string(offset / kZListRecSize + 1) + " has a name of " +
                  std::to_string(record[0]) + " characters");
    read.push_back({GetShortString(record, kPlaceNameMax), GetI16(record + 31)});
  }
  // The caller's list changes only after every record has parsed.
  list = std::move(read);
  return true;
}

bool SaveZListFile(const AppState& state, UiServices& ui, const std::filesystem::path& file) {
  if (state.ZList.empty()) return false;
  std::string error;
  // A user's file: no ".BKP" beside it, which could be another file's backup.
  ReplaceOptions options;
  options.keep_backup = false;
  if (!ReplaceFileSafely(file, ZListFileBytes(state.ZList), &error, options)) {
    ui.ShowMess("Z-LIST " + FileNameOf(file) + " not saved:\n\r" + error);
    return false;
  }
  ui.ShowMess("Z-LIST " + FileNameOf(file) + " saved");
  return true;
}

bool LoadZListFile(AppState& state, UiServices& ui, const std::filesystem::path& file) {
  std::string bytes, error;
  if (!ReadWholeFile(file, bytes, &error)) {
    ui.ShowMess("Couldn't read Z-LIST file " + FileNameOf(file) + ":\n\r" + error);
    return false;
  }
  std::vector<ZListEntry> loaded;
  if (!ZListFromBytes(bytes, loaded, &error)) {
    ui.ShowMess("Z-LIST file " + FileNameOf(file) + " is damaged - " + error +
                ".\n\rThe current Z-LIST is unchanged.");
    return false;
  }
  // A result of zero or more points at an entry the places table no longer matches, and the whole
  // file is then refused.
  if (FirstInvalidZListEntry(state.Places, loaded) >= 0) {
    ui.ShowMess(
        "Requested Z-LIST now invalid due to\n\rPlaces Table changes. Z-LIST file not loaded.");
    return false;
  }
  state.ZList = std::move(loaded);
  return true;
}

}  // namespace quillo
