#pragma once
// The page file of a preview written as a document for a word processor
// (RTF) or a browser (HTML), laid out as the pages are: each printed line in
// its place, its columns where the page has them (tab stops, or a table row
// where the page draws boxes), in the page's fonts with their bold and
// italics, a page of the document to a page of the report.
#include <filesystem>
#include <functional>
#include <string>

#include "reports/page_sink.h"
#include "reports/report_canvas.h"

namespace quillo {

// A document is written in two passes over the report's pages: the first
// reads them for the fonts the document's head names (`looking` true), the
// second writes them. Each pass tells `done` of the report's `total` pages,
// from 0; false stops the writing.
using DocumentProgress = std::function<bool(bool looking, int done, int total)>;

// False with `error` naming the file on a failure; the file is then left as
// it was.
// With `progress`, told as the pages are read and written; when it stops
// the writing, the file is left as it was and `error` stays empty.
// `staging` is the name the file is written under before it is renamed into
// place; empty for the safe writer's own.
bool PageFileToRtf(const std::filesystem::path& page_file, const std::filesystem::path& out,
                   std::string& error, const DocumentProgress& progress = {},
                   const std::filesystem::path& staging = {});
bool PageFileToHtml(const std::filesystem::path& page_file, const std::filesystem::path& out,
                    std::string& error, const DocumentProgress& progress = {},
                    const std::filesystem::path& staging = {});

// What both writers share: `look` sees every page first (the fonts the
// document's head names), then the file gets `head()`, each page as
// `write` makes it, and `tail`. The file is replaced whole or left as it
// was; false with `error` naming what failed.
bool WritePageDocument(const std::filesystem::path& page_file, const std::filesystem::path& out,
                       std::string& error, const std::function<void(const PageImage&)>& look,
                       const std::function<std::string()>& head,
                       const std::function<std::string(const PageImage&, int)>& write,
                       const std::string& tail, const DocumentProgress& progress = {},
                       const std::filesystem::path& staging = {});

}  // namespace quillo
