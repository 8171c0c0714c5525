/*
 * Builds the state and province report: it maps each place to its state, gathers for each species
 * a 64-bit mask of the states where matching sightings lie, and turns those masks into text lines.
 * BuildStateSummary runs the steps in order. It checks that the sighting file holds records, asks
 * the layout questions, and calls StatesOfPlaces. Then it runs TallyStateSummary over a scan the
 * user can stop, builds the text with StateSummaryLines, and hands it to WriteAndPrintSummary.
 * State index s is bit s-1 both in the tally masks and in each species' checklist bits. The
 * checklist kind ends after the species detail; the summary kind adds a count table and group and
 * region totals.
 */
#include "reports/state_summary.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "reports/report_output.h"

namespace quillo {

namespace {

// The state index removed from the fourth region mask, the one labelled as the lower 48 states.
constexpr int kAlaska = 2;
// Matches the 29 blanks before the two state-code lines, so each species' mark sits under its
// state's code.
constexpr size_t kNameWidth = 29;
constexpr size_t kFamilyWidth = 99;
constexpr size_t kCellNameWidth = 17;

// Indexed by the group number found in StateGroups (1 to 10; entry 0 unused), each 18 wide so both
// label columns line up.
const std::array<const char*, 11> kStateGroupLabels = {
    "",
    "Eastern Canada    ",
    "Central Canada    ",
    "Western Canada +AK",
    "Pacific Coast USA ",
    "Rocky Mountain USA",
    "Southwest USA     ",
    "So. Central USA   ",
    "Southeast USA     ",
    "Northeast USA     ",
    "No. Central USA   ",
};

// The codes whose state indexes make the Canada mask used by the USA, lower 48 and Canadian region
// totals.
const std::array<const char*, 13> kCanadaCodes = {"AB", "BC", "MB", "NB", "NF", "NT", "NS",
                                                  "ON", "PE", "PQ", "SK", "YT", "NU"};

// State index 1 is the lowest bit and index 64 the highest.
uint64_t Bit(int state_index) {
  return uint64_t{1} << (state_index - 1);
}

uint64_t CanadaMask() {
  uint64_t mask = 0;
  for (const char* code : kCanadaCodes) mask |= Bit(StateCodeIndex(code));
  return mask;
}

uint64_t AllStates() {
  return ~uint64_t{0};
}

// The low half holds states 1 to 32, the high half states 33 to 64.
uint64_t StateBits(const MasterRecType& record) {
  return static_cast<uint64_t>(record.state_bits_low) |
         (static_cast<uint64_t>(record.state_bits_high) << 32);
}

// A count 4 wide (5 when it needs it) with its leading blanks as dots.
std::string DottedCount(int count) {
  // For example, 7 gives "...7", 640 gives ".640" and 12345 stays "12345".
  std::string text = std::to_string(count);
  if (text.size() < 4) text.insert(0, 4 - text.size(), '.');
  return text;
}

std::string Padded(const std::string& text, size_t width, char fill) {
  // Cuts to the width first, then fills: "Texas" at width 17 with '.' gives "Texas" and twelve
  // dots.
  std::string out = text.substr(0, std::min(text.size(), width));
  out.append(width - out.size(), fill);
  return out;
}

std::string RightAligned4(int count) {
  std::string text = std::to_string(count);
  if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
  return text;
}

std::string AttributeText(const ReportCritType& c) {
  std::string text;
  // At most six codes whatever attribute_count holds; codes "AB " and "C" give "/AB/C".
  for (int k = 1; k <= std::clamp<int>(c.attribute_count, 0, 6); ++k) {
    std::string code = c.attributes.Code(k);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    text += "/" + code;
  }
  return text;
}

}  // namespace

void StateSummaryHeaders(int kind, bool sighting_data, const ReportCritType& c,
                         StateSummaryLayout& layout) {
  if (kind == kStateChecklist) {
    layout.header1 = "STATE CHECKLIST DETAIL";
    // The third line appears only when sightings are shown.
    layout.header2 = ". = not in checklist, + = in checklist ";
    layout.header3 =
        sighting_data ? "X = in checklist and seen,  O = seen, but not in checklist" : "";
  } else {
    layout.header1 = "STATE/PROVINCE SIGHTING SUMMARY";
    layout.header2 =
        c.date_set ? "Date Range from " + c.start_text + " to " + c.end_text + " " : "All dates ";
    if (c.date_set && c.seasonal) layout.header2 += "Seasonal ";
    layout.header3.clear();
    if (c.attributes_set) layout.header3 = AttributeText(c);
    if (c.key_word_set) layout.header3 += " " + c.key_word;
  }
  // All three headers are cut to 99 characters, the width of a family line.
  for (std::string* header : {&layout.header1, &layout.header2, &layout.header3})
    if (header->size() > 99) header->resize(99);
}

std::vector<int> StatesOfPlaces(const AppState& state) {
  // Indexed by place number; 0 means the place has no state, and slot 0 is unused.
  std::vector<int> states(kPlaceSlots + 1, 0);
  for (const StatePlaceNodeType& node : BuildStatePlaceList(state)) {
    const int p = state.Places[node.slot].place_number;
    // Place numbers outside 1..kPlaceSlots are skipped, keeping the index in bounds.
    if (p >= 1 && p <= kPlaceSlots) states[p] = node.state_index;
  }
  return states;
}

bool TallyStateSummary(const std::vector<int>& states_of_places, const SpeciesColumns& list,
                       const SpeciesColumns& world, SummarySightings& sightings,
                       const SummaryTest& test, StateSummaryTally& tally, std::string& error) {
  // One clear mask per column of the user's list, rebuilt on every call.
  tally.seen.assign(list.Count(), 0);
  tally.hawaii_count = 0;
  std::vector<bool> in_hawaii(world.Count(), false);
  SightingRecType record;
  while (sightings.Next(record, error)) {
    const int s =
        record.place >= 1 && record.place <= kPlaceSlots ? states_of_places[record.place] : 0;
    // A sighting at a place with no state, or one failing the criteria test, is passed before any
    // species lookup.
    if (s < 1 || s > kStateCount || !test.Passes(record)) continue;
    const int column = list.Column(record.species);
    // Only list species marked as ABA species set bits; a species not in the list gives column -1
    // and sets none.
    if (column >= 0 && list.Node(column)->record.aba_species) tally.seen[column] |= Bit(s);
    // The Hawaii count comes from the world list, each ABA species once through in_hawaii, so it
    // also counts species missing from the user's list.
    if (s == kStateSummaryHawaii) {
      const int w = world.Column(record.species);
      if (w >= 0 && world.Node(w)->record.aba_species && !in_hawaii[w]) {
        in_hawaii[w] = true;
        ++tally.hawaii_count;
      }
    }
  }
  // Next answers false both at the end and on an error; an empty error means the scan reached its
  // end.
  return error.empty();
}

std::array<int, kStateCount + 1> StateChecklistCounts(const SpeciesNode* world) {
  // counts[s] is the number of world-list entries whose checklist bits include state s; counts[0]
  // stays 0.
  std::array<int, kStateCount + 1> counts{};
  for (const SpeciesNode* node = world; node; node = node->next) {
    const uint64_t bits = StateBits(node->record);
    for (int s = 1; s <= kStateCount; ++s)
      if (bits & Bit(s)) ++counts[s];
  }
  return counts;
}

std::vector<std::string> StateSummaryLines(const SpeciesNode* list, const SpeciesColumns& columns,
                                           const StateSummaryTally& tally,
                                           const std::array<int, kStateCount + 1>& checklist_counts,
                                           const StateNamesType& names,
                                           const StateSummaryLayout& layout) {
  std::vector<std::string> out;
  const std::string& m = layout.margin;
  const bool kind13 = layout.kind == kStateChecklist;
  // With markers, a state seen off the checklist shows 'O' and a listed unseen one '+'. Without
  // them, every seen state shows 'X' and a listed unseen one shows '.' like an empty one.
  const char seen_mark = layout.markers ? 'O' : 'X';
  const char unseen_mark = layout.markers ? '+' : '.';

  auto species_line = [&](const SpeciesNode* node, uint64_t seen) {
    const uint64_t on_checklist = StateBits(node->record);
    std::string marks(kStateCount, '.');
    for (int s = 1; s <= kStateCount; ++s) {
      const bool was_seen = seen & Bit(s);
      const bool listed = on_checklist & Bit(s);
      if (was_seen)
        marks[s - 1] = listed ? 'X' : seen_mark;
      else if (listed)
        marks[s - 1] = unseen_mark;
    }
    return m + Padded(node->record.english_name, kNameWidth, ' ') + marks;
  };
  auto family_line = [&](const SpeciesNode* node) {
    return m + Padded(node->record.english_name, kFamilyWidth, ' ');
  };

  // Per-species results in list order.
  std::array<int, kStateCount + 1> seen_counts{};
  std::array<int, 11> group_counts{};
  int species_seen = 0;
  std::array<int, 6> region_species{};  // roll-ups 1..5 of the region table, by index
  const uint64_t canada = CanadaMask();
  const uint64_t hawaii = Bit(kStateSummaryHawaii);
  // Region masks by total index: 1 all but Hawaii, 2 all but Canada, 3 also without Hawaii, 4 also
  // without Alaska, 5 Canada only; index 0 unused.
  const uint64_t region_states[6] = {0,
                                     AllStates() & ~hawaii,
                                     AllStates() & ~canada,
                                     AllStates() & ~canada & ~hawaii,
                                     AllStates() & ~canada & ~hawaii & ~Bit(kAlaska),
                                     canada};
  // Each column counts once per group or region however many of its states were seen: a species
  // seen in two states of group 3 adds 1 to group_counts[3] but 1 to each of those states'
  // seen_counts.
  for (int column = 0; column < columns.Count(); ++column) {
    // tally.seen is empty when no sighting data was asked for; then every species counts as
    // unseen.
    const uint64_t seen = tally.seen.empty() ? 0 : tally.seen[column];
    if (seen == 0) continue;
    ++species_seen;
    for (int s = 1; s <= kStateCount; ++s)
      if (seen & Bit(s)) ++seen_counts[s];
    std::array<bool, 11> in_group{};
    for (int s = 1; s <= kStateCount; ++s)
      if ((seen & Bit(s)) && StateGroups[s] >= 1 && StateGroups[s] <= 10)
        in_group[StateGroups[s]] = true;
    for (int g = 1; g <= 10; ++g) group_counts[g] += in_group[g];
    for (int r = 1; r <= 5; ++r)
      if (seen & region_states[r]) ++region_species[r];
  }

  if (!layout.summary_only) {
    out.push_back(layout.header1);
    out.push_back(layout.header2);
    out.push_back(layout.header3);
    // The two lines spell each state's two-letter code downwards, one column per state.
    std::string first(kStateCount, ' '), second(kStateCount, ' ');
    for (int s = 1; s <= kStateCount; ++s) {
      first[s - 1] = StateCodes[s][0];
      second[s - 1] = StateCodes[s][1];
    }
    out.push_back(m + std::string(29, ' ') + first);
    out.push_back(m + std::string(29, ' ') + second);
    // Kind 13 lists every entry; kind 14 the species seen, each under the
    // nearest heading passed since the species before it.
    std::vector<bool> written(columns.Count(), false);
    const SpeciesNode* pending = nullptr;
    for (const SpeciesNode* node = list; node; node = node->next) {
      if (node->record.IsFamily()) {
        if (kind13)
          out.push_back(family_line(node));
        else
          pending = node;
        continue;
      }
      const int column = columns.Column(node->record.species_number);
      // Only the column's first node carries seen marks, so a repeated entry prints with none in
      // kind 13.
      const bool first_entry = column >= 0 && columns.Node(column) == node;
      const uint64_t seen = first_entry && !tally.seen.empty() ? tally.seen[column] : 0;
      if (kind13) {
        out.push_back(species_line(node, seen));
        continue;
      }
      // written keeps a species listed twice from printing twice in kind 14.
      if (seen == 0 || written[column]) continue;
      written[column] = true;
      // A heading is written once, just before the first seen species under it; headings with no
      // seen species never appear.
      if (pending) out.push_back(family_line(pending));
      pending = nullptr;
      out.push_back(species_line(node, seen));
    }
  }
  if (kind13) return out;

  // The summary section.
  seen_counts[kStateSummaryHawaii] = tally.hawaii_count;
  // Hawaii's seen count was just replaced by the world-list count, so its table cell and every
  // tick total over a mask holding Hawaii use that count.
  out.push_back("");
  out.push_back(layout.header1);
  out.push_back(layout.header2);
  out.push_back(layout.header3);
  out.push_back(std::string(17, ' ') + m + "CHECKLIST/SPECIES SEEN COUNT BY STATE/PROVINCE/REGION");
  out.push_back(" ");
  // Trailing blanks go, Hawaii gets "**", and the name is dot-padded to 17, then the checklist
  // count, a dot and the seen count. Texas with 640 listed and none seen gives "Texas" and twelve
  // dots, ".640", "." and "....", 26 characters like empty_cell.
  auto cell = [&](int s) {
    std::string name = names[s];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (s == kStateSummaryHawaii) name += "**";
    const std::string seen = seen_counts[s] == 0 ? "...." : DottedCount(seen_counts[s]);
    return Padded(name, kCellNameWidth, '.') + DottedCount(checklist_counts[s]) + "." + seen;
  };
  const std::string empty_cell(26, ' ');
  // Row r holds states r, r+21 and r+42; state 64 stands alone in the middle of the row after
  // them.
  for (int r = 1; r <= 21; ++r)
    out.push_back(m + cell(r) + "   " + cell(r + 21) + "   " + cell(r + 42));
  out.push_back(m + empty_cell + "   " + cell(64) + "   " + empty_cell);
  out.push_back(" ");
  out.push_back(" ");
  // Groups 1 to 5 on the left, 6 to 10 on the right.
  for (int g = 1; g <= 5; ++g)
    out.push_back(m + std::string(12, ' ') + kStateGroupLabels[g] + RightAligned4(group_counts[g]) +
                  std::string(12, ' ') + kStateGroupLabels[g + 5] +
                  RightAligned4(group_counts[g + 5]));
  out.push_back(" ");
  out.push_back(" ");
  out.push_back(m + std::string(38, ' ') + "Total           Species");
  out.push_back(m + std::string(38, ' ') + "Ticks *         Seen  ");
  out.push_back(" ");
  struct RollUp {
    const char* label;
    uint64_t ticked;
    int species;
  };
  // The second total takes every state and species_seen, the count of list species seen anywhere.
  const RollUp rollups[6] = {
      {"ABA North America...", region_states[1], region_species[1]},
      {"N.A + Hawaii........", AllStates(), species_seen},
      {"U.S.A incl. Hawaii..", region_states[2], region_species[2]},
      {"U.S.A w/o Hawaii....", region_states[3], region_species[3]},
      {"Lower 48 states.....", region_states[4], region_species[4]},
      {"Canadian Provinces..", region_states[5], region_species[5]},
  };
  for (const RollUp& rollup : rollups) {
    int ticks = 0;
    // Ticks sum the per-state seen counts over the mask's states, so one species seen in three of
    // them gives three ticks.
    for (int s = 1; s <= kStateCount; ++s)
      if (rollup.ticked & Bit(s)) ticks += seen_counts[s];
    out.push_back(m + std::string(18, ' ') + rollup.label + DottedCount(ticks) +
                  std::string(12, '.') + DottedCount(rollup.species));
    out.push_back(" ");
  }
  out.push_back(" ");
  out.push_back(m + std::string(11, ' ') +
                "* Total Ticks is the summation of state species seen counts.");
  out.push_back(m + std::string(3, ' ') +
                "** HI sighting count includes N.A. birds only -- this is a N.A. report.");
  return out;
}

bool BuildStateSummary(AppState& state, UiServices& ui, SightingFile& sightings,
                       const SummaryPrint& print, const PrintOptType& options,
                       const ReportCritType& criteria, int kind, StateSummaryResult& result) {
  // Opened only to learn whether it holds records, and closed again before any question.
  if (!sightings.OpenSF()) {
    ui.ShowMess("Failed open SF SSum");
    return false;
  }
  // Only open and close failures and an empty file answer false; every later failure is reported
  // and the run answers true.
  const bool empty = engine::UsedRecs(sightings.SightFile()) <= 0;
  if (!sightings.CloseSF()) {
    ui.ShowMess("Failed close SF SSum");
    return false;
  }
  if (empty) {
    ui.ShowMess("The Sighting File is empty. Can't run reports.");
    return false;
  }

  StateSummaryLayout& layout = result.layout;
  layout = StateSummaryLayout{};
  layout.kind = kind;
  if (kind == kStateChecklist) {
    layout.sighting_data = ui.Confirm("Do you want to show sighting data too? (Y/N)");
    layout.summary_only = false;
    layout.markers = true;
  } else {
    layout.sighting_data = true;
    layout.summary_only = !ui.Confirm("Do you want species detail too? (Y/N)");
    layout.markers =
        !layout.summary_only && ui.Confirm("Do you want to show checklist markers? (Y/N)");
  }
  const int destination = options.destination;
  // Printed, previewed and print-file output get an eight-blank margin; other destinations have
  // none.
  if (destination == kToPrinter || destination == kToPreview || destination == kToPrintFile)
    layout.margin = std::string(8, ' ');
  StateSummaryHeaders(kind, layout.sighting_data, criteria, layout);

  const std::vector<int> states_of_places = StatesOfPlaces(state);
  // When no place maps to a state, the run says so and prints nothing.
  if (std::none_of(states_of_places.begin(), states_of_places.end(), [](int s) { return s; })) {
    ui.ShowMess("Found no states or provinces.");
    return true;
  }

  ui.WaitOn(wait_stages::kCountStateSummary);
  // The count only reads: Cancel (or Esc) on the busy window stops it.
  std::optional<StoppableWork> work(std::in_place, ui, wait_stages::kCountStateSummary);
  const SpeciesColumns list(state.ListHead);
  const SpeciesColumns world(state.WorldList.head());
  StateSummaryTally tally;
  // Without sighting data the tally stays empty and StateSummaryLines treats every species as
  // unseen.
  if (layout.sighting_data) {
    const SummaryTest test = MakeSummaryTest(state, criteria, kind);
    if (!sightings.OpenSF()) {
      ui.WaitOff();
      ui.ShowMess("Can't open SF - StateSum");
      return true;
    }
    SightingFileScan scan(sightings, &*work);
    std::string error;
    const bool counted = TallyStateSummary(states_of_places, list, world, scan, test, tally, error);
    // Closed whether or not the count succeeded.
    sightings.CloseSF();
    if (!counted) {
      work.reset();
      ui.WaitOff();
      // A stop by the user shows its own message; any other failure adds that nothing was printed.
      ui.ShowMess(scan.Stopped() ? error : error + "\n\rNothing was printed.");
      return true;
    }
  }
  work.reset();
  const std::vector<std::string> lines =
      StateSummaryLines(state.ListHead, list, tally, StateChecklistCounts(state.WorldList.head()),
                        state.StateNames, layout);
  ui.WaitOff();
  result.lines_written = static_cast<int>(lines.size());
  const int32_t count = layout.summary_only ? 9999 : result.lines_written;
  // A file that cannot be written has been reported; the run still answers
  // true, as after its other later failures.
  result.printed = WriteAndPrintSummary(ui, ReportInputFile(state, kStateSummary), lines,
                                        "state summary", print, kind, options, count,
                                        layout.header1, layout.header2, "Failed DoReportU");
  return true;
}

}  // namespace quillo
