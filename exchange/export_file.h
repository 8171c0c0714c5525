#pragma once
// A file the exchange writes whole (a stream, its notes, a text export):
// written to a new file and renamed into place, so a failed write never
// leaves a half-written file under the name; a failure other than a name
// that cannot be made is offered again.
#include <filesystem>
#include <string>

#include "core/ui/ui_services.h"

namespace quillo {

enum class ExportWrite { kWritten, kCannotCreate, kGivenUp };

// `create_failure` is shown (with the file and the cause) when the file
// cannot be made at all, in an information box when `as_info`;
// `retry_question` is asked after any other failure.
ExportWrite WriteExportFile(UiServices& ui, const std::filesystem::path& file,
                            const std::string& bytes, const std::string& create_failure,
                            const std::string& retry_question, bool as_info);

}  // namespace quillo
