#pragma once
// The user guide's text of one of its parts, as a reader sees it: for tests
// that check the guide tells what the program says.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "core/io/safe_replace.h"

namespace quillo::test {

// The guide the build installs, in the source tree.
inline std::filesystem::path GuideFileInSources() {
  return std::filesystem::path(QUILLO_GUIDE_SOURCE_DIR) / "QUILLO6.html";
}

// The markup of the part `id` of `guide`, from its mark up to the next
// heading.
inline std::string GuideSectionHtml(const std::string& id,
                                    const std::filesystem::path& guide = GuideFileInSources()) {
  std::string html;
  EXPECT_TRUE(ReadWholeFile(guide, html)) << guide;
  const size_t start = html.find(" id=\"" + id + "\"");
  EXPECT_NE(start, std::string::npos) << id;
  if (start == std::string::npos) return {};
  const size_t begin = html.find('>', start) + 1;
  const size_t end = html.find("<h", begin);
  return html.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Its words, without the markup, blanks and line breaks as one blank.
inline std::string GuideSection(const std::string& id,
                                const std::filesystem::path& guide = GuideFileInSources()) {
  std::string text = std::regex_replace(GuideSectionHtml(id, guide), std::regex("<[^>]*>"), "");
  text = std::regex_replace(text, std::regex("&gt;"), ">");
  text = std::regex_replace(text, std::regex("&lt;"), "<");
  text = std::regex_replace(text, std::regex("&amp;"), "&");
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// A message's lines as one line, as the guide quotes it.
inline std::string AsOneLine(std::string text) {
  for (size_t at; (at = text.find("\n\r")) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

}  // namespace quillo::test
