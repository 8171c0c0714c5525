#include "mainwin/running_journal.h"

#include <QDate>
#include <QLocale>
#include <filesystem>
#include <unordered_map>

#include "core/files/options.h"
#include "core/files/states.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/text/text_helpers.h"
#include "entry/field_notes.h"

namespace quillo {
namespace {

constexpr size_t kJournalLineMax = 255;
constexpr size_t kNoteLineOut = 131;
const std::string kRule(80, '=');

std::string SpeciesName(const AppState& state, int species) {
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == species && !node->record.IsFamily())
      return node->record.english_name;
  return {};
}

std::string EntrySpeciesName(const AppState& state, const JournalSpeciesNames* names,
                             int32_t record_number, int species) {
  if (names) {
    if (auto kept = names->find(record_number); kept != names->end()) return kept->second;
  }
  return SpeciesName(state, species);
}

bool AppendText(UiServices& ui, const std::filesystem::path& path, const std::string& text) {
  std::string error;
  if (AppendToFile(path, text, &error)) return true;
  ui.ShowMess("Could not write the Running Journal.\n\r" + error);
  return false;
}

}  // namespace

std::string DotPad(int width, int length) {
  if (length > width - 2) return "  ";
  return " " + std::string(static_cast<size_t>(width - length - 1), '.') + " ";
}

std::vector<std::string> RunningJournalHeader() {
  return {
      "START OF RUNNING JOURNAL",
      "",
      "Note: this file tracks sightings added, as they existed in the Journal at close of each "
      "session,",
      "including deletions and edits done in the Journal during the current session.",
      "This file does not track edits and deletions done outside the sighting record entry "
      "process.",
      "If species or Place name changes or deletions occur in the Master Checklist or Places "
      "Table,",
      "they are not reflected in past Running Journal records.",
      "In other words, this file is a sequential history of exactly what happened in sighting "
      "entry sessions,",
      "but not of what edits and changes you might have made to records outside of sighting "
      "entry sessions.",
      "",
      kRule,
      "",
  };
}

JournalSpeciesNames JournalNamesNow(const AppState& state) {
  JournalSpeciesNames names;
  for (const JournalNodeType& node : state.Journal)
    names.emplace(node.record_number, SpeciesName(state, node.species));
  return names;
}

bool FormatJournalEntry(AppState& state, UiServices& ui, SightingFile& sightings,
                        const JournalNodeType& node, std::string& line1, int32_t& note_number,
                        std::string& line2, bool* stale, const JournalSpeciesNames* names) {
  if (stale) *stale = false;
  uint8_t bytes[kSightingRecSize] = {};
  engine::GetRec(sightings.SightFile(), node.record_number, bytes);
  if (!engine::IsamOK) {
    ui.ShowInfo(
        "Failed reading Running Journal record - Error = " + std::to_string(engine::IsamError) +
        "\n\rRec num = " + std::to_string(node.record_number));
    return false;
  }
  const SightingRecType record = UnpackSighting(bytes);
  // A record deleted, or deleted and reused for another sighting, since it
  // was entered: its number no longer leads to this entry.
  if (!JournalNodeMatches(node, record)) {
    if (stale) *stale = true;
    return false;
  }

  note_number = record.note_number;
  const std::string species = EntrySpeciesName(state, names, node.record_number, record.species);
  const int slot = FindPlace(state.Places, record.place);
  const std::string place = slot ? state.Places[slot].name : std::string();
  line1 = species + DotPad(36, static_cast<int>(species.size())) + place +
          DotPad(30, static_cast<int>(place.size())) + StateAbbrev(state, slot) + " " +
          record.nation + "  " + FormatLongDate(record.date);
  // One line each in the file, whatever the stored texts hold.
  line1 = OneLineText(line1.substr(0, kJournalLineMax));
  line2 = TrimBlanks(OneLineText(("||| " + std::to_string(record.quantity) + "  " + record.comment)
                                     .substr(0, kJournalLineMax)));
  return true;
}

std::vector<std::string> JournalNoteLines(NoteFile& notes, int32_t note_number) {
  std::vector<std::string> lines;
  if (note_number == 0) return lines;
  NoteRecType note;
  uint16_t count = 0;
  if (!notes.ReadFieldNote(note, note_number, count)) return lines;
  for (int k = 0; k < count && k < kNoteLines; ++k)
    lines.push_back(OneLineText(("       " + note.lines[k]).substr(0, kNoteLineOut)));
  lines.emplace_back();
  return lines;
}

bool WriteRunningJournal(AppState& state, UiServices& ui, SightingFile& sightings,
                         const std::string& today, const JournalSpeciesNames* names) {
  if (!state.Options.WriteJournalOnClose || state.Journal.empty()) return true;
  const std::filesystem::path path = FileInFolder(state.DataDir, file_names::kRunningJournal);

  // The whole entry is made first and appended in one write, so a failure
  // never leaves half an entry behind.
  std::vector<std::string> lines;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) lines = RunningJournalHeader();
  lines.push_back("Start of Running Journal entry for " + today);
  lines.emplace_back();

  const bool opened_here = !sightings.IsOpen();
  if (opened_here && !sightings.OpenSF()) {
    ui.ShowMess("Failed OpenSF - Running Journal " + std::to_string(engine::IsamError));
    return false;
  }
  NoteFile notes(ui, state.DataDir);
  const bool have_notes = NoteFileExists(state.DataDir) && notes.OpenNoteFile();
  int left_out = 0;
  for (const JournalNodeType& node : state.Journal) {
    std::string line1, line2;
    int32_t note_number = 0;
    bool stale = false;
    if (!FormatJournalEntry(state, ui, sightings, node, line1, note_number, line2, &stale, names)) {
      if (stale) ++left_out;
      continue;
    }
    lines.push_back(line1);
    lines.push_back(line2);
    if (have_notes) {
      for (std::string& line : JournalNoteLines(notes, note_number)) lines.push_back(line);
    }
    lines.emplace_back();
  }
  lines.emplace_back();
  lines.push_back(kRule);
  lines.emplace_back();
  if (have_notes) notes.CloseNoteFile();
  if (opened_here) sightings.CloseSF();
  if (left_out > 0)
    ui.ShowInfo(std::to_string(left_out) +
                " Journal entries no longer match a sighting record\n\rand were left out of the "
                "Running Journal.");
  return AppendText(ui, path, JoinLinesCrlf(lines));
}

std::string TodayShortDate() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

void WriteRunClick(AppState& state, UiServices& ui) {
  const bool on = state.Options.WriteJournalOnClose;
  if (ui.Confirm(on ? "STOP appending the journal to the Running Journal File?"
                    : "START appending the journal to the Running Journal File?")) {
    state.Options.WriteJournalOnClose = !on;
    SaveOptions(state, ui);
  }
  ui.ShowMess("This setting sticks for future sessions.");
}

}  // namespace quillo
