/*
 * Lists the data-set folders, picks the one opened at start, builds and reads back the start-up
 * dialog's lines, and adds a new data set. FindDataSets caps the list at kMaxDataSets, and
 * ChooseStartUpDataSet and StartUpListLines work on that list. AddDataSet writes the typed name in
 * its stored form (first 8 characters, upper-cased in CP1252) and checks that form with
 * CheckNewDataSetName and the folder's existence. It then asks with NewDataSetQuestion, makes the
 * folder and calls the caller's copy_files, which may be CopyDataSetFiles.
 */
#include "mainwin/data_sets.h"

#include <algorithm>
#include <system_error>

#include "core/files/pending_operations.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

namespace fs = std::filesystem;

std::vector<std::string> FindDataSets(const fs::path& prog_dir, UiServices& ui) {
  // A lift or a restore cut short may have moved the master or the places
  // out for a moment; the opening finishes or undoes it.
  std::vector<std::string> found = DataSetFolderNames(prog_dir, WorkUnderWay);
  // With 18 folders found, the 17th and 18th are named in the message and then dropped by the
  // resize, so the list keeps the first 16 in the order DataSetFolderNames gave.
  if (found.size() > kMaxDataSets) {
    std::string left_out;
    for (size_t i = kMaxDataSets; i < found.size(); ++i) left_out += "\n\r  " + found[i];
    ui.ShowInfo("More than 16 data sets in " + PathText(prog_dir) +
                "; Quillo holds 16. These are not offered:" + left_out);
    found.resize(kMaxDataSets);
  }
  return found;
}

StartUpChoice ChooseStartUpDataSet(const std::vector<std::string>& data_sets,
                                   const std::string& dir_pref, const std::string& reopened) {
  // front() needs a non-empty list; the default keeps the first data set and a preference cut to
  // kDataSetNameMax characters.
  StartUpChoice choice{data_sets.front(), data_sets.front().substr(0, kDataSetNameMax)};
  // The preference is looked at only when there are several, so with one data set the preference
  // becomes that set's name.
  if (data_sets.size() > 1 &&
      std::find(data_sets.begin(), data_sets.end(), dir_pref) != data_sets.end()) {
    choice = {dir_pref, dir_pref};
  }
  // Only data_set is replaced: with sets A and B, preference A and reopened B, B opens while the
  // kept preference stays A.
  if (!reopened.empty() &&
      std::find(data_sets.begin(), data_sets.end(), reopened) != data_sets.end())
    choice.data_set = reopened;
  return choice;
}

std::vector<std::string> StartUpListLines(const std::vector<std::string>& data_sets,
                                          const std::string& dir_pref) {
  std::vector<std::string> lines;
  // The preferred name is marked before sorting, so the marked line sorts by its name.
  for (const std::string& name : data_sets) lines.push_back(name == dir_pref ? name + " *" : name);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string StartUpLineChoice(const std::string& line) {
  // The extra 2 characters cover the " *" mark: "BIRDS *" gives "BIRDS " and, trimmed, "BIRDS".
  std::string text = line.substr(0, kDataSetNameMax + 2);
  if (!text.empty() && text.back() == '*') text.pop_back();
  return TrimBlanks(text).substr(0, kDataSetNameMax);
}

std::string CheckNewDataSetName(const std::string& name,
                                const std::vector<std::string>& data_sets) {
  if (name.empty()) return "No name entered";
  if (std::find(data_sets.begin(), data_sets.end(), name) != data_sets.end())
    return "Duplicate directory name " + name;
  // Bytes go in as unsigned char, so CP1252 letters above 127 reach DataSetNameCharacter as
  // non-negative values; the first bad character is the one named.
  for (unsigned char ch : name) {
    if (!DataSetNameCharacter(ch))
      return "Invalid file name character \"" + std::string(1, static_cast<char>(ch)) + "\"";
  }
  return {};
}

std::string NewDataSetQuestion(const std::string& typed, const std::string& name) {
  const std::string question = "Ready to copy empty data files to " + name + "\n\rOK to Continue?";
  // The typed text matches only when it was at most 8 characters and already in capitals; "garden"
  // becomes "GARDEN" and gets the extra sentence.
  if (typed == name) return question;
  return "The data set will be named " + name + ": " + std::to_string(kDataSetNameMax) +
         " characters at most, in capitals.\n\r" + question;
}

const std::vector<std::string>& BaseFileNames() {
  static const std::vector<std::string> names = {
      file_names::kMaster,     file_names::kPlaces,     file_names::kBandCodes,
      file_names::kIsoNations, file_names::kAttributes, file_names::kKeyWords,
      file_names::kWorldCodes, file_names::kWorldSel,   file_names::kRangeFileList,
      file_names::kSixData,    file_names::kZFile,
  };
  return names;
}

CopyResult CopyDataSetFiles(const fs::path& from, const fs::path& to) {
  CopyResult result;
  for (const std::string& name : BaseFileNames()) {
    auto source = FindFileNoCase(from, name);
    // A base file missing from the source is skipped and left out of copied.
    if (!source) continue;
    std::error_code ec;
    fs::copy_file(*source, to / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      result.error = "Could not copy " + PathText(*source) + " to " + PathText(to / name) +
                     ":\n\r" + ec.message();
      // Stops at the first failure with complete false; copied keeps the names written before it.
      return result;
    }
    result.copied.push_back(name);
  }
  result.complete = true;
  return result;
}

bool AddDataSet(const AppState& state, UiServices& ui, NameEntryService& names,
                std::vector<std::string>& data_sets,
                const std::function<bool(const std::string& name)>& copy_files) {
  if (data_sets.size() >= kMaxDataSets) {
    ui.ShowMess("Data Set array full.  Can't add another.");
    return false;
  }
  auto written = [](const std::string& typed) {
    return UpperCp1252(typed.substr(0, kDataSetNameMax));
  };
  // A name already taken, by a data set or by another folder.
  auto taken = [&](const std::string& name) -> std::string {
    if (std::string refusal = CheckNewDataSetName(name, data_sets); !refusal.empty())
      return refusal;
    const fs::path folder = state.ProgDir / name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder, ec)))
      return "Failed making new directory\n\r" + PathText(folder) + " already exists.";
    return {};
  };
  // The name window refuses a name taken and stays open for another; an
  // empty name is its Cancel.
  const std::string typed = names.GetCheckedNameEntry(
      "", kDataSetNameEntry,
      [&](const std::string& text) { return text.empty() ? std::string() : taken(written(text)); });
  const std::string name = written(typed);
  // Checked again after the window closes; an empty entry ends here with "No name entered".
  if (std::string refusal = taken(name); !refusal.empty()) {
    ui.ShowMess(refusal);
    return false;
  }
  const fs::path folder = state.ProgDir / name;
  std::error_code ec;
  // Nothing is made before the user has seen the name as it will be written.
  if (!ui.Confirm(NewDataSetQuestion(typed, name))) {
    ui.ShowMess(name + " directory not made.");
    // Declining the copy counts as success, and no folder is made.
    return true;
  }
  // create_directory gives false without an error when the folder already exists, so both results
  // are tested.
  if (!fs::create_directory(folder, ec) || ec) {
    ui.ShowMess("Failed making new directory\n\r" + PathText(folder) +
                (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  // The copy's result is not used: whether the folder now holds a data set decides if it is
  // listed.
  copy_files(name);
  // A copy stopped part-way leaves what it copied; the folder is offered
  // only when it holds a data set.
  if (IsDataSetFolder(folder)) data_sets.push_back(name);
  return true;
}

}  // namespace quillo
