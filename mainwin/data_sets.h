#pragma once
// Data sets: the sub-folders of the program folder that hold both a master
// checklist and places. Finding them, choosing the one opened at start, and
// adding a new one with the base files of the current data set.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/io/data_set_folders.h"
#include "core/ui/ui_services.h"
#include "entry/name_entry.h"

namespace quillo {

inline constexpr size_t kMaxDataSets = 16;
inline constexpr size_t kDataSetNameMax = 8;

// The data sets of `prog_dir` by name, with the folders where a lift or a
// restore is under way. More than 16 are cut to the first 16 with a message
// naming the folders left out.
std::vector<std::string> FindDataSets(const std::filesystem::path& prog_dir, UiServices& ui);

struct StartUpChoice {
  std::string data_set;
  std::string dir_pref;  // the preference to keep, at most 8 characters
};
// One data set: it. Several: the one the preference names exactly, else
// the first. `data_sets` must not be empty. `reopened`, the data set quillo
// left open when it last stopped (settings "DataSetOnImproperExit": a
// restore or a conversion into it, or a run that never reached its proper
// end), comes first when it is there: the user goes on where the work left
// off, and what a stop cut short is put right in the data set it was in.
StartUpChoice ChooseStartUpDataSet(const std::vector<std::string>& data_sets,
                                   const std::string& dir_pref, const std::string& reopened = {});

// The start-up dialog's list line and what a picked line gives back.
std::vector<std::string> StartUpListLines(const std::vector<std::string>& data_sets,
                                          const std::string& dir_pref);
std::string StartUpLineChoice(const std::string& line);

// A new data set's name, upper-cased: the message that refuses it, or empty.
std::string CheckNewDataSetName(const std::string& name, const std::vector<std::string>& data_sets);

// The question asked before a new data set's folder is made; when the typed
// name is cut or upper-cased, it says first how the name will be written.
std::string NewDataSetQuestion(const std::string& typed, const std::string& name);

// The base files copied into a new data set, in order, by the names the
// programs write them with.
const std::vector<std::string>& BaseFileNames();

struct CopyResult {
  bool complete = false;
  std::vector<std::string> copied;  // the names written
  std::string error;                // names the file that failed
};
// Copies the base files that exist in `from` (found whatever their case)
// into `to` under their upper-case names; stops at the first failure.
CopyResult CopyDataSetFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// "Add New Data Set". `copy_files` copies into the new folder (the copy
// window, or CopyDataSetFiles in tests) and says whether it completed.
// The folder is made only after the user agreed to the name as written.
// True when a data set was added or the user declined the copy; false after
// a refusal's message. The name is appended to `data_sets` when added.
bool AddDataSet(const AppState& state, UiServices& ui, NameEntryService& names,
                std::vector<std::string>& data_sets,
                const std::function<bool(const std::string& name)>& copy_files);

}  // namespace quillo
