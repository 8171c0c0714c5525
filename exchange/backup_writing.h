#pragma once
// A backup archive written under the busy window, as the Backup window and
// the archiver both write theirs.
#include <filesystem>
#include <functional>
#include <string>

#include "core/ui/ui_services.h"
#include "exchange/zip_archive.h"

namespace quillo {

// Closes `writer` (ArchiveWriter::Close) with the busy window up: one meter
// goes once over writing the files into the archive and reading it back,
// each step named, and Cancel is offered (Esc and Alt+C press it too).
// `follow` is told the meter's percent, for the window's own meter. A stop
// ends it false with ArchiveFailure::kStopped: the backup only reads the
// data set, and an older archive of that name stays as it was.
bool CloseOnBusyWindow(ArchiveWriter& writer, UiServices& ui,
                       const std::function<void(int)>& follow, std::string* why,
                       ArchiveFailure* failure);

// The one message of a backup the user stopped.
std::string BackupStoppedText(const std::filesystem::path& archive);
// The line the backup window keeps after that message, until the next backup
// starts: nothing was written, and the older archive, if any, is as it was.
std::string BackupStoppedLine(const std::filesystem::path& archive);

}  // namespace quillo
