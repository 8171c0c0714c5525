#pragma once
// The summary pages: the state summary (kinds 13 and 14) from "SUMTEMP.TXT",
// the world summary (16) from "WORLDSUM.TMP" and the county summary (20)
// from "COUNTY.TMP".
#include <filesystem>
#include <optional>
#include <string>

#include "reports/page_texts.h"

namespace quillo {

class StateSummaryPages : public PageBody {
 public:
  // `plain`: a summary without species detail (count 9999); `indent`: the
  // summary window asked for the print (ten blanks before every line).
  StateSummaryPages(const std::filesystem::path& file, bool plain, bool indent);
  bool PrintPage(ReportCanvas& canvas) override;
  const std::string& Heading1() const { return heading1_; }
  const std::string& Heading2() const { return heading2_; }

 private:
  TextLineReader reader_;
  bool opened_ = false;
  bool plain_;
  std::string indent_;
  std::string heading1_, heading2_;
  std::optional<std::string> carried_;  // read but not printed on the page before
};

// The heading text of a summary line that begins with "-": its first two
// characters and the two before its last one removed.
std::string SummaryHeadingText(const std::string& line);
// A summary line split at its dot leaders: the text before the first "..",
// the text after the last ".", each cut to the given size.
void SplitSummaryLine(const std::string& line, size_t name_max, size_t count_max, std::string& name,
                      std::string& count);

class WorldSummaryPages : public PageBody {
 public:
  explicit WorldSummaryPages(const std::filesystem::path& file);
  bool PrintPage(ReportCanvas& canvas) override;

 private:
  TextLineReader reader_;
  bool opened_ = false;
};

class CountySummaryPages : public PageBody {
 public:
  explicit CountySummaryPages(const std::filesystem::path& file);
  bool PrintPage(ReportCanvas& canvas) override;

 private:
  TextLineReader reader_;
  bool opened_ = false;
  std::optional<std::string> carried_;
};

}  // namespace quillo
