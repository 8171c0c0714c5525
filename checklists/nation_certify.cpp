/*
 * Compares the English names of the active master list with those of the loaded range list and
 * writes each side's misses to its own report file. The names of both lists go into hash sets
 * first, so each pass costs one look-up per entry. MismatchFile writes its heading only with its
 * first line and appends a total when its pass ends. The progress callback can stop either pass,
 * after which both files are closed without totals.
 */
#include "checklists/nation_certify.h"

#include <fstream>
#include <unordered_set>

#include "core/io/file_names.h"

namespace quillo {
namespace {

// Species long gone, which no range data lists.
bool IsExtinctSpecies(const std::string& name) {
  // These names are never written to INMASTER.TXT, even when the range data lacks them.
  return name == "Labrador Duck" || name == "Great Auk" || name == "Passenger Pigeon" ||
         name == "Carolina Parakeet" || name == "Western Reef-Heron";
}

std::string Dotted(const std::string& name) {
  std::string text = name;
  // Pads with dots to 37 characters and no blank before the scientific part; a name of 37 or more
  // is left as it is.
  if (text.size() < 37) text.append(37 - text.size(), '.');
  return text;
}

// A report file that collects its heading on the first line written.
class MismatchFile {
 public:
  MismatchFile(const std::filesystem::path& path, std::string heading)
      : out_(path, std::ios::binary | std::ios::trunc), heading_(std::move(heading)) {}
  bool good() const { return out_.good(); }
  bool written() const { return written_; }
  void Line(const std::string& text) {
    // The heading goes out with the first line, so a file with no mismatch has no heading.
    if (!written_) {
      out_ << heading_ << "\r\n\r\n";
      written_ = true;
    }
    out_ << text << "\r\n";
  }
  // Writes the total even when no line came before, then closes the file.
  void Total(const std::string& caption, long count) {
    out_ << "\r\n" << caption << count << "\r\n";
    Close();
  }
  void Close() {
    if (out_.is_open()) out_.close();
  }
  bool is_open() const { return out_.is_open(); }

 private:
  std::ofstream out_;
  std::string heading_;
  bool written_ = false;
};

}  // namespace

CertifyOutcome CertifyNationChecklists(AppState& state, UiServices& ui,
                                       const std::function<bool(int gauge)>& progress) {
  CertifyOutcome outcome;
  const std::filesystem::path master_path = state.DataDir / file_names::kMasterMismatch;
  const std::filesystem::path ranges_path = state.DataDir / file_names::kRangesMismatch;
  MismatchFile in_master(master_path, "Species in Quillo Master Checklist not in Range file");
  MismatchFile in_ranges(ranges_path, "Species in Range File not in Quillo Master Checklist.");
  if (!in_master.good() || !in_ranges.good()) {
    ui.ShowMess(IOErrorText(in_master.good() ? ranges_path : master_path, "rewrite", 0));
    outcome.failed = true;
    return outcome;
  }
  // One look-up a name instead of a search of the other list for each.
  std::unordered_set<std::string> range_names;
  range_names.reserve(state.RangeList.size());
  for (const RangeNodeType& node : state.RangeList) range_names.insert(node.english_name);
  std::unordered_set<std::string> master_names;
  // Walks from ListHead and stops after ListTail, so only the active stretch of the list is read;
  // family rows are left out.
  for (SpeciesNode* node = state.ListHead; node; node = node->next) {
    if (!node->record.IsFamily()) master_names.insert(node->record.english_name);
    if (node == state.ListTail) break;
  }

  bool cancelled = false;
  auto step = [&](long count, int base) {
    // Runs at every hundredth entry: count 100 in the first pass gives 1 + 5000 / 9785 = 1, count
    // 9785 gives 51; the second pass starts from base 51.
    if (count % 100 == 0 && progress && !progress(static_cast<int>(count * 50 / 9785 + base)))
      cancelled = true;
  };

  long count = 0;
  for (SpeciesNode* node = state.ListHead; node && !cancelled; node = node->next) {
    const MasterRecType& r = node->record;
    if (!r.IsFamily()) {
      ++count;
      if (!range_names.count(r.english_name) && !IsExtinctSpecies(r.english_name)) {
        state.InMasterMismatch = true;
        in_master.Line(Dotted(r.english_name) + r.genus + " " + r.epithet);
      }
      step(count, 1);
    }
    if (node == state.ListTail) break;
  }
  // Taken even after a cancel, so lines already written are reported.
  outcome.master_mismatch = in_master.written();
  if (!cancelled) {
    in_master.Total("Total Master records = ", count);
    count = 0;
    for (const RangeNodeType& node : state.RangeList) {
      if (cancelled) break;
      ++count;
      if (!master_names.count(node.english_name)) {
        state.InRangesMismatch = true;
        in_ranges.Line(Dotted(node.english_name) + node.scientific_name);
      }
      step(count, 51);
    }
    outcome.ranges_mismatch = in_ranges.written();
    if (!cancelled) in_ranges.Total("Total Range records = ", count);
  }
  // The files are closed without totals; a range file the cancel kept the second pass from
  // reaching stays empty, as it was truncated on opening.
  if (cancelled) {
    in_master.Close();
    in_ranges.Close();
    outcome.cancelled = true;
    ui.ShowMess("User terminated - exception files incomplete.");
  }
  return outcome;
}

}  // namespace quillo
