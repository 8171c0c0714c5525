#include "exchange/export_file.h"

#include "core/io/safe_replace.h"

namespace quillo {

ExportWrite WriteExportFile(UiServices& ui, const std::filesystem::path& file,
                            const std::string& bytes, const std::string& create_failure,
                            const std::string& retry_question, bool as_info) {
  ReplaceOptions options;
  options.keep_backup = false;
  for (;;) {
    const ReplaceResult result = ReplaceFile(file, bytes, options);
    if (result.saved) return ExportWrite::kWritten;
    if (result.failed_step == ReplaceStep::kCreate) {
      const std::string text = create_failure + "\n\r" + result.error;
      as_info ? ui.ShowInfo(text) : ui.ShowMess(text);
      return ExportWrite::kCannotCreate;
    }
    if (!ui.AskRetry(result.error + "\n\r" + retry_question)) return ExportWrite::kGivenUp;
  }
}

}  // namespace quillo
