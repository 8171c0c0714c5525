/*
 * Prints the checklist pages one page per PrintPage call. The constructor indexes the world list's
 * species by number. Each call walks on from node_, printing marked family headings and species
 * into the canvas columns. After the list it prints the accidentals for kinds 6 and 7, then the
 * statistics, and flags keep those from repeating. A printing method that returns false ends the
 * page without advancing. The nation list pages print the lines of a text file, with headings
 * styled.
 */
#include "reports/page_checklist.h"

#include <cstdio>

#include "core/text/text_helpers.h"

namespace quillo {

namespace {

// Keeps at most the first `max` characters.
std::string Cut(const std::string& text, size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

bool Marked(const MasterRecType& entry) {
  return entry.checklist_bits & 1;
}

// Every page of both kinds starts from home with no tabs or columns. It then gets `columns`
// columns (second argument 0.1 above two columns, else 0.5) and one left tab at 0.7, a column
// wide.
void SetChecklistColumns(ReportCanvas& canvas, int columns) {
  canvas.Home();
  canvas.ClearTabs();
  canvas.ClearColumns();
  canvas.SetColumns(columns, columns > 2 ? 0.1 : 0.5);
  canvas.SetTab(0.7, Justify::kLeft, canvas.ColumnWidth());
}

}  // namespace

// For "Old World Warblers and Allies" the blank at index 18 splits it into "Old World Warblers"
// and "and Allies". Without a blank from index 18 on, the last blank is used unless it lies before
// index 4; failing that, the name is cut after 18 characters.
std::pair<std::string, std::string> SplitFamilyName(const std::string& name) {
  if (name.size() <= 18) return {Cut(name, 28), ""};
  size_t at = name.find(' ', 18);
  if (at == std::string::npos) {
    at = name.rfind(' ');
    if (at != std::string::npos && at < 4) at = std::string::npos;
  }
  if (at == std::string::npos) return {name.substr(0, 18), Cut(name.substr(18), 28)};
  return {Cut(name.substr(0, at), 28), Cut(name.substr(at + 1), 28)};
}

ChecklistPages::ChecklistPages(AppState& state, const ReportRun& run, const ChecklistInput& input)
    : state_(state), run_(run), input_(input), node_(input.first) {
  // Families are left out, so accidentals are found here by species number only.
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) names_[node->record.species_number] = &node->record;
}

void ChecklistPages::SetUpColumns(ReportCanvas& canvas) const {
  SetChecklistColumns(canvas, run_.opts.columns);
}

void ChecklistPages::FamilyStyle(ReportCanvas& canvas) const {
  canvas.SetBold(run_.opts.bold);
  canvas.SetItalic(run_.opts.italics);
}

void ChecklistPages::LatinStyle(ReportCanvas& canvas) const {
  canvas.SetBold(false);
  canvas.SetItalic(run_.opts.italics);
}

void ChecklistPages::PlainStyle(ReportCanvas& canvas) const {
  canvas.SetBold(false);
  canvas.SetItalic(false);
}

// Counts go up on every call, so it must run once per printed species; PrintSpecies returns before
// calling it when the entry moves to the next page. Sighting marks need sighted_markers: two
// quotes for seen in the checklist area (kind 5) or aba_seen (kind 4), one for the '*' mark. An
// endemic entry's third character is the endemics character with endemic markers on, else a blank.
std::string ChecklistPages::EntryMark(const MasterRecType& entry) {
  std::string mark = "   ";
  const int kind = run_.kind;
  const bool seen = entry.seen_mark == '*';
  const bool area_seen = (entry.seen_in_checklist >> input_.cl_bit) & 1;
  const bool endemic = (entry.endemic_bits >> input_.cl_bit) & 1;
  if (run_.sighted_markers) {
    if (kind == 5 && area_seen) {
      mark = "'' ";
      ++counts_.seen_in_area;
    } else if (kind == 4 && entry.aba_seen) {
      mark = "'' ";
      ++counts_.seen_in_area;
    } else if (seen) {
      mark = "'  ";
      ++counts_.seen_elsewhere;
    }
    if (endemic && (kind == 3 || kind == 5)) {
      ++counts_.endemic;
      if (kind == 5 && area_seen) ++counts_.endemic_seen;
    }
  }
  if (endemic) mark[2] = run_.endemic_markers ? input_.endemics_char : ' ';
  return mark;
}

// With Latin names a species takes two lines, so page_rule asks for two left; the accidentals pass
// false because their loop checks the room itself.
bool ChecklistPages::PrintSpecies(ReportCanvas& canvas, const MasterRecType& entry,
                                  bool page_rule) {
  const bool latin = run_.opts.latin;
  if (page_rule && latin && canvas.LinesLeftOnPage() < 2) return false;
  const std::string name = OneLineText(TrimBlanks(entry.english_name));
  if (run_.kind == 6 || run_.kind == 7) {
    PlainStyle(canvas);
    canvas.PrintLn((latin ? "\t" : "\t    ") + name);
  } else {
    if (latin) {
      canvas.SetBold(run_.opts.bold);
      canvas.SetItalic(false);
    } else {
      PlainStyle(canvas);
    }
    const std::string box = run_.check_boxes ? (run_.underline_boxes ? "_____" : "[ ][ ] ") : "";
    canvas.PrintLn("\t" + box + EntryMark(entry) + name);
  }
  if (latin) {
    LatinStyle(canvas);
    canvas.PrintLn("\t     " +
                   OneLineText(TrimBlanks(entry.genus) + " " + TrimBlanks(entry.epithet)));
  }
  PlainStyle(canvas);
  return true;
}

// Without family headings it returns true so the caller still advances. The room test counts every
// line the heading takes, one more for a second name part and one for Latin, so a heading never
// splits across pages.
bool ChecklistPages::PrintFamily(ReportCanvas& canvas, const MasterRecType& entry) {
  if ((run_.kind == 6 || run_.kind == 7) && canvas.LinesLeft() == 1) canvas.NewLine();
  if (!run_.opts.family) return true;
  const bool latin = run_.opts.latin;
  const auto [first, second] = SplitFamilyName(TrimBlanks(entry.english_name));
  const int left = canvas.LinesLeftOnPage();
  if ((latin && left < 2) || (!second.empty() && left < (latin ? 3 : 2))) return false;
  FamilyStyle(canvas);
  canvas.PrintTab(first);
  canvas.NewLine();
  if (!second.empty()) {
    canvas.PrintTab("   " + second);
    canvas.NewLine();
  }
  if (latin) {
    LatinStyle(canvas);
    canvas.PrintTab(TrimBlanks(entry.genus) + " " + TrimBlanks(entry.epithet));
    canvas.NewLine();
  }
  PlainStyle(canvas);
  return true;
}

// Kinds 6 and 7 need seven lines and kind 5 with sighted markers eight. Short of that, the page is
// filled with blank lines and false moves the block to the next page.
bool ChecklistPages::PrintStatistics(ReportCanvas& canvas) {
  const int kind = run_.kind;
  auto fill_page = [&] {
    while (canvas.LinesLeftOnPage() > 0) canvas.PrintLn("\t");
  };
  if (kind == 6 || kind == 7) {
    if (canvas.LinesLeftOnPage() < 7) {
      fill_page();
      return false;
    }
    FamilyStyle(canvas);
    canvas.PrintLn("\t");
    canvas.PrintLn("\t --------- STATISTICS ---------");
    canvas.PrintLn("\t");
    PlainStyle(canvas);
    if (input_.criteria_checklist)
      canvas.PrintLn("\tSpecies in checklist - " + std::to_string(input_.checklist_species));
    const bool acc = input_.accidental_count > 0;
    if (kind == 6) {
      canvas.PrintLn((acc ? "\tSpecies seen w/o acc. - " : "\tSpecies seen - ") +
                     std::to_string(input_.report_species));
      canvas.PrintLn("\tFamilies w/seen species - " + std::to_string(input_.family_count));
    } else {
      canvas.PrintLn((acc ? "\tSpecies not seen w/o acc. - " : "\tSpecies not seen - ") +
                     std::to_string(input_.report_species));
    }
    if (input_.criteria_checklist && input_.checklist_species > 0) {
      char percent[32];
      // 150 species of a 600-species checklist prints "25.00%"; the guard above keeps the divisor
      // above zero.
      std::snprintf(percent, sizeof percent, "%4.2f",
                    100.0 * input_.report_species / input_.checklist_species);
      canvas.PrintLn((kind == 6 ? "\tPercent seen - " : "\tPercent not seen - ") +
                     std::string(percent) + "%");
    }
    return true;
  }
  if (kind != 5 || !run_.sighted_markers) return true;
  if (canvas.LinesLeftOnPage() < 8) {
    fill_page();
    return false;
  }
  FamilyStyle(canvas);
  canvas.PrintLn("\t");
  canvas.PrintLn("\t -----------  STATISTICS  -----------");
  canvas.PrintLn("\t");
  PlainStyle(canvas);
  canvas.PrintLn("\tSeen in checklist area - " + std::to_string(counts_.seen_in_area));
  canvas.PrintLn("\tSeen anywhere else - " + std::to_string(counts_.seen_elsewhere));
  if (counts_.endemic > 0) {
    canvas.PrintLn("\tEndemic count - " + std::to_string(counts_.endemic));
    canvas.PrintLn("\tEndemics seen - " + std::to_string(counts_.endemic_seen));
  }
  return true;
}

// True while pages remain. An entry that does not fit returns with node_ still on it, so the next
// page starts there.
bool ChecklistPages::PrintPage(ReportCanvas& canvas) {
  SetUpColumns(canvas);
  PlainStyle(canvas);
  while (node_ && canvas.LinesLeftOnPage() > 0) {
    const MasterRecType& entry = node_->record;
    if (Marked(entry)) {
      const bool printed =
          entry.IsFamily() ? PrintFamily(canvas, entry) : PrintSpecies(canvas, entry, true);
      if (!printed) return true;
    }
    node_ = node_->next;
  }
  if (node_) return true;
  const bool seen_kinds = run_.kind == 6 || run_.kind == 7;
  // The accidentals heading needs three lines and prints once, recorded in accidental_head_.
  if (seen_kinds && accidental_ < input_.accidentals.size()) {
    if (!accidental_head_) {
      if (canvas.LinesLeftOnPage() < 3) return true;
      FamilyStyle(canvas);
      canvas.PrintLn("\t");
      canvas.PrintLn("\t --------- ACCIDENTALS ---------");
      canvas.PrintLn("\t");
      PlainStyle(canvas);
      accidental_head_ = true;
    }
    while (accidental_ < input_.accidentals.size() &&
           canvas.LinesLeftOnPage() >= (run_.opts.latin ? 2 : 1)) {
      // A number missing from the world list is skipped but still used up.
      auto it = names_.find(input_.accidentals[accidental_]);
      if (it != names_.end()) PrintSpecies(canvas, *it->second, false);
      ++accidental_;
    }
    if (accidental_ < input_.accidentals.size()) return true;
  }
  if (!stats_printed_) {
    if (!PrintStatistics(canvas)) return true;
    stats_printed_ = true;
  }
  return false;
}

NationListPages::NationListPages(const ReportRun& run, const std::filesystem::path& file)
    : run_(run) {
  opened_ = reader_.Open(file);
  if (!opened_) failure_ = reader_.Failure();
}

// A line whose second character is an uppercase letter is a heading, set in the options' bold and
// italics. The page stops when full or when the reader has no line, keeping its failure text; the
// return tells whether lines remain.
bool NationListPages::PrintPage(ReportCanvas& canvas) {
  if (!opened_) return false;
  SetChecklistColumns(canvas, run_.opts.columns);
  std::string line;
  while (canvas.LinesLeftOnPage() > 0) {
    if (!reader_.Next(line)) {
      failure_ = reader_.Failure();
      return false;
    }
    const bool heading = line.size() >= 2 && line[1] >= 'A' && line[1] <= 'Z';
    canvas.SetBold(heading && run_.opts.bold);
    canvas.SetItalic(heading && run_.opts.italics);
    canvas.PrintTab(line);
    canvas.NewLine();
  }
  canvas.SetBold(false);
  canvas.SetItalic(false);
  return !reader_.AtEnd();
}

}  // namespace quillo
