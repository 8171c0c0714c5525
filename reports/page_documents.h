#pragma once
// The page file of a preview written as a document for a word processor
// (RTF) or a browser (HTML), laid out as the pages are: each printed line in
// its place, its columns where the page has them (tab stops, or a table row
// where the page draws boxes), in the page's fonts with their bold and
// italics, a page of the document to a page of the report.
#include <filesystem>
#include <string>

namespace quillo {

// False with `error` naming the file on a failure; the file is then left as
// it was.
bool PageFileToRtf(const std::filesystem::path& page_file, const std::filesystem::path& out,
                   std::string& error);
bool PageFileToHtml(const std::filesystem::path& page_file, const std::filesystem::path& out,
                    std::string& error);

}  // namespace quillo
