/*
 * Turns a page file into a document in two passes over its pages. The first hands each page to
 * `look`; the second writes head, pages and tail through the file replacer, so the old file stays
 * until the new one is whole.
 */
#include "reports/page_documents.h"

#include "core/io/safe_replace.h"
#include "reports/page_file.h"

namespace quillo {

bool WritePageDocument(const std::filesystem::path& page_file, const std::filesystem::path& out,
                       std::string& error, const std::function<void(const PageImage&)>& look,
                       const std::function<std::string()>& head,
                       const std::function<std::string(const PageImage&, int)>& write,
                       const std::string& tail, const DocumentProgress& progress,
                       const std::filesystem::path& staging) {
  PageFileReader reader;
  if (!reader.Open(page_file, error)) return false;
  const int pages = reader.PageCount();
  bool stopped = false;
  // Once progress says stop, `stopped` stays set, so later asks and the result below see it.
  auto going_on = [&](bool looking, int done) {
    if (progress && !progress(looking, done, pages)) stopped = true;
    return !stopped;
  };
  PageImage page;
  for (int i = 0; i < pages; ++i) {
    if (!going_on(true, i)) {
      error.clear();
      return false;
    }
    if (!reader.ReadPage(i, page, error)) return false;
    look(page);
  }
  // Page by page to the file, so memory stays flat however long the report.
  std::string read_error;
  ReplaceOptions options;
  options.keep_backup = false;
  options.temporary = staging;
  const ReplaceResult result = ReplaceFile(
      out,
      [&](const ByteSink& sink) {
        sink(head());
        for (int i = 0; i < pages; ++i) {
          if (!going_on(false, i)) return false;
          // Reader failures go to read_error, kept apart from the replacer's own error.
          if (!reader.ReadPage(i, page, read_error)) return false;
          sink(write(page, i));
        }
        sink(tail);
        return true;
      },
      options);
  if (result.saved) return true;
  if (stopped) {
    error.clear();
    return false;
  }
  // A page read failure reports the reader's text, otherwise the replacer's.
  error = read_error.empty() ? result.error : read_error;
  return false;
}

}  // namespace quillo
