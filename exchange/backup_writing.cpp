/*
 * Closes an archive writer under a stoppable busy window and builds the two texts shown when a
 * backup is stopped. CloseOnBusyWindow gives the writer stage, progress and stop hooks only for
 * the length of Close and then clears them, because the hooks hold references to its own locals.
 */
#include "exchange/backup_writing.h"

#include <optional>

#include "core/text/path_text.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"

namespace quillo {

namespace fs = std::filesystem;

bool CloseOnBusyWindow(ArchiveWriter& writer, UiServices& ui,
                       const std::function<void(int)>& follow, std::string* why,
                       ArchiveFailure* failure) {
  StoppableWork work(ui, wait_stages::kWriteBackup);
  // Packing a data set of 100,000 sightings took about three times as long
  // as reading it back at the fastest level, nine times at the normal one.
  const int packing = writer.Level() <= 1 ? 3 : 9;
  // The write stage weighs 3 or 9 against 1 for the check. At level 1 writing fills 3 of 4 parts
  // (75%) of the meter, and at higher levels 9 of 10 (90%).
  WaitWork stages(ui, {{wait_stages::kWriteBackup, packing}, {wait_stages::kCheckBackup, 1}},
                  [&follow](int percent, const std::string&) {
                    if (follow) follow(percent);
                  });
  std::optional<WaitMeterPass> pass;
  ArchiveCloseHooks hooks;
  // The old pass is ended before the new stage is named. Each stage then gets a fresh 100-step
  // pass.
  hooks.stage = [&ui, &pass](const std::string& name) {
    pass.reset();
    ui.WaitStage(name);
    pass.emplace(ui, 100);
  };
  // Progress reported before the first stage has no pass and is dropped.
  hooks.progress = [&pass](int percent) {
    if (pass) pass->Step(percent);
  };
  hooks.stop = [&work] { return work.Stopped(); };
  writer.SetHooks(std::move(hooks));
  const bool closed = writer.Close(why, failure);
  // The hooks capture `ui`, `pass` and `work` by reference, so they must not stay on the writer
  // after this call returns.
  writer.SetHooks({});
  if (closed) stages.Finish();
  return closed;
}

std::string BackupStoppedText(const fs::path& archive) {
  std::error_code error;
  // The error_code overload turns a missing or unreadable archive into false instead of an
  // exception. The sentence about the older file is added only when one exists.
  return "Backup stopped - " + PathText(archive) + " was not written." +
         (fs::is_regular_file(archive, error) ? "\n\rThe older backup file is kept as it was."
                                              : "");
}

std::string BackupStoppedLine(const fs::path& archive) {
  std::error_code error;
  return std::string("Backup stopped - nothing was written") +
         (fs::is_regular_file(archive, error)
              ? "; the older " + PathText(archive.filename()) + " is kept as it was."
              : ".");
}

}  // namespace quillo
