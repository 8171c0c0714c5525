#include "tools/lifton/lifton_session.h"

#include <algorithm>
#include <cstdlib>

#include "core/files/pending_operations.h"
#include "core/io/file_lookup.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stop.h"

namespace quillo::lifton {
namespace fs = std::filesystem;

namespace {

// What the busy window says before the distribution window.
constexpr char kReadOldDataSet[] = "Reading the old data set";
constexpr char kCountCommentNumbers[] = "Counting the numbers at the start of the comments";

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// Where an old installation copied to this computer would be: the folder
// dialog starts in the user's home folder.
fs::path OldBaseFolder() {
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/home/you") / "QLO5";
}

std::string OldBaseFolderExample() {
  return PathText(OldBaseFolder());
}

std::string OldDataSetExample() {
  return PathText(OldBaseFolder() / "ZEPHA");
}

// A folder the converter takes: an old data set in one piece.
bool ConvertibleOldSet(const fs::path& folder, const fs::path& data_dir) {
  if (SameFolder(folder, data_dir)) return false;
  const DataSetVersion version = DetectDataSetVersion(folder);
  return (version == DataSetVersion::kVersion4 || version == DataSetVersion::kVersion5) &&
         FindFileNoCase(folder, "MASTER.QLO") && FindFileNoCase(folder, "SIGHTING.DAT") &&
         !WorkUnderWay(folder);
}

// An old data set near the folder refused: inside it, beside it, or where
// an old installation is copied to; the data set being filled never.
std::optional<fs::path> NearbyOldSet(const fs::path& refused, const fs::path& data_dir) {
  const fs::path folder = refused.has_filename() ? refused : refused.parent_path();
  for (const fs::path& place : {folder, folder.parent_path(), OldBaseFolder()}) {
    std::error_code ec;
    if (place.empty() || !fs::is_directory(place, ec)) continue;
    std::vector<fs::path> children;
    for (fs::directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      if (it->is_directory(kind)) children.push_back(it->path());
    }
    std::sort(children.begin(), children.end());
    for (const fs::path& child : children)
      if (ConvertibleOldSet(child, data_dir)) return child;
  }
  return std::nullopt;
}

// "DOUBLE-click ... to convert" with an old data set that is there to be
// chosen; without one, what such a folder holds.
std::string DoubleClickHint(const std::string& what, const fs::path& refused,
                            const fs::path& data_dir) {
  const std::string start = "DOUBLE-click a " + what + " folder to convert";
  if (const std::optional<fs::path> found = NearbyOldSet(refused, data_dir))
    return start + ", such as " + PathText(*found);
  return start +
         ": the folder you named your data set in Version 4 or 5, which holds "
         "SIGHTING.DAT and MASTER.QLO";
}

}  // namespace

std::string OverwriteQuestion(const fs::path& data_dir, const fs::path& old_dir) {
  // A folder given with a trailing slash is named without it.
  const fs::path set = data_dir.has_filename() ? data_dir : data_dir.parent_path();
  return "Your selected Version 6 folder might have data.\n\r" + PathText(set) +
         " is the data set Quillo had open, and it holds sightings.\n\rIts sightings, master "
         "checklist, places, checklists, trips and stored listings and reports are replaced by "
         "those of " +
         PathText(old_dir) + ".\n\rThe files replaced are kept in " +
         PathText(set / FreeKeptFolderName(data_dir)) +
         ".\n\rAre you sure you want to overwrite it?";
}

bool CheckArguments(UiServices& ui, const std::string& program_folder,
                    const std::string& data_set_folder) {
  if (program_folder.empty() || data_set_folder.empty()) {
    ui.ShowInfo("This utility is to be run only from within Quillo Version 6. Terminating . . . ");
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(data_set_folder, ec)) {
    ui.ShowInfo("The data set folder " + PathText(data_set_folder) +
                " does not exist. Terminating . . . ");
    return false;
  }
  return true;
}

std::vector<std::string> FolderRefusal(const fs::path& folder, const fs::path& data_dir) {
  const bool has_master = FindFileNoCase(folder, "MASTER.QLO").has_value();
  const bool has_places = FindFileNoCase(folder, "PLACES.QLO").has_value();
  if (!has_master && has_places) {
    if (UpperCp1252(folder.filename().string()) == "PALM" ||
        (folder.filename().empty() &&
         UpperCp1252(folder.parent_path().filename().string()) == "PALM"))
      return {"Don't select your PALM folder -- it doesn't contain data to convert."};
    return {"You have not selected a data set folder",
            DoubleClickHint("Version 4 or 5 data set", folder, data_dir)};
  }
  if (!FindFileNoCase(folder, "SIGHTING.DAT")) {
    return {"You have NOT selected a data set folder.\n\rIt does not contain a SIGHTING.DAT file",
            DoubleClickHint("Version 5 data set", folder, data_dir)};
  }
  // The data set being filled is never its own source.
  if (SameFolder(folder, data_dir) || DetectDataSetVersion(folder) == DataSetVersion::kVersion6) {
    return {"You have selected a Version 6 data set folder!",
            DoubleClickHint("Version 5 data set", folder, data_dir)};
  }
  // The converter only reads the old folder, so it cannot finish that work;
  // read as it stands, the folder mixes the files of two data sets.
  if (WorkUnderWay(folder)) {
    return {"A restore or a conversion into " + PathText(folder) +
                " was cut short, so its files are not those of one data set.\n\rChoose "
                "another folder, or copy the old data set again from where you keep it.",
            DoubleClickHint("Version 4 or 5 data set", folder, data_dir)};
  }
  if (DetectDataSetVersion(folder) == DataSetVersion::kNotADataSet || !has_master) {
    return {"You have NOT selected a data set folder!",
            DoubleClickHint("Version 4 or 5 DATA SET", folder, data_dir)};
  }
  return {};
}

SessionResult RunConversion(UiServices& ui, const fs::path& program_dir, const fs::path& data_dir,
                            const SessionHooks& hooks) {
  (void)program_dir;
  ui.ShowInfo(
      "At the next dialog, browse to and DOUBLE-CLICK the Quillo Version 4 or 5 data set folder "
      "you want to convert to a Version 6 data set.");
  ui.ShowInfo("The data set folder will be something like " + OldDataSetExample() +
              ", where \"ZEPHA\" is what you named your data set in Version 4 or 5.\n\rYou may "
              "have to double-click the base Quillo folder, e.g., " +
              OldBaseFolderExample() + ", to expose the data set folder.");
  fs::path old_dir;
  for (;;) {
    const std::optional<fs::path> chosen =
        hooks.choose_folder ? hooks.choose_folder() : std::nullopt;
    if (!chosen || chosen->empty()) {
      ui.ShowInfo("Folder selection cancelled");
      return SessionResult::kCancelled;
    }
    const std::vector<std::string> refusal = FolderRefusal(*chosen, data_dir);
    if (refusal.empty()) {
      old_dir = *chosen;
      break;
    }
    for (const std::string& text : refusal) ui.ShowInfo(text);
  }

  DataSetLiftRun run(ui, data_dir, old_dir);
  run.after_step = hooks.after_step;
  QuantityCounts counts;
  bool read = false;
  bool stopped = false;
  {
    // A large old data set takes a moment to read and to count its comment
    // numbers. Nothing is written yet: the busy window offers Cancel.
    StoppableWork work(ui, kReadOldDataSet);
    read = run.ReadOldSet();
    stopped = read && work.Stopped();
    if (read && !stopped) {
      WaitMeterPass meter(ui, run.LiveCount(), kCountCommentNumbers, "record", "records");
      counts = run.ScanCommentQuantities([&](int64_t done, int64_t) {
        if (meter.Step(done) && work.Stopped()) stopped = true;
        return !stopped;
      });
      // The count ends on every record.
      if (!stopped) meter.Step(run.LiveCount());
    }
  }
  if (!read) {
    ui.ShowMess(run.Error() + "\n\rNothing was converted.");
    return SessionResult::kFailed;
  }
  if (stopped) {
    ui.ShowInfo("Conversion stopped - nothing was converted.");
    return SessionResult::kCancelled;
  }
  if (run.Version() == DataSetVersion::kVersion4) ui.ShowInfo("Version 4 data set.");

  const QuantityChoice choice =
      hooks.ask_quantities ? hooks.ask_quantities(counts) : QuantityChoice{};
  if (choice.cancelled) {
    ui.ShowInfo(
        "Canceling conversion while you figure out what to do with quantities in comments.");
    return SessionResult::kCancelled;
  }
  if (hooks.show_options) hooks.show_options(choice.options);

  if (run.DataSetHasSightings() && !ui.Confirm(OverwriteQuestion(data_dir, old_dir))) {
    return SessionResult::kCancelled;
  }
  // From here the data set is being converted, not only open here, and a
  // program refused it says so.
  const DataSetWorkMark converting(data_dir, DataSetProgram::kConverter);
  if (!run.Stage(choice.options, hooks.progress)) {
    const std::string error = run.Error();
    run.AbandonStaging();
    ui.ShowMess(error + "\n\rThe data set " + PathText(data_dir) + " was not changed.");
    return SessionResult::kFailed;
  }
  // Version 4 places that could not be renumbered or are not linked: one list.
  if (!run.PlaceReports().empty()) {
    std::string text;
    for (const std::string& line : run.PlaceReports()) text += line + "\n\r";
    ui.ShowInfo(text);
  }
  if (!run.Swap()) {
    ui.ShowMess(run.Error() +
                "\n\rThe conversion is completed the next time Quillo or the "
                "converter opens " +
                PathText(data_dir) + ".");
    return SessionResult::kUnfinished;
  }
  ui.ShowInfo("Conversion done. The files it replaced are kept in " +
              PathText(data_dir / run.Plan().keep_folder));
  return SessionResult::kDone;
}

}  // namespace quillo::lifton
