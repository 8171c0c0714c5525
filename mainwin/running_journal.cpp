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
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "entry/field_notes.h"

namespace quillo {
namespace {

constexpr size_t kJournalLineMax = 255;
constexpr size_t kNoteLineOut = 131;
const std::string kRule(80, '=');

// The World list's name of every species of `wanted` (indexed by the number
// as unsigned), the first entry of a number counting; one walk of the list.
std::unordered_map<int16_t, std::string> WorldNames(const AppState& state,
                                                    const std::vector<bool>& wanted) {
  std::unordered_map<int16_t, std::string> names;
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    const int16_t number = node->record.species_number;
    if (!node->record.IsFamily() && wanted[static_cast<uint16_t>(number)])
      names.emplace(number, node->record.english_name);
  }
  return names;
}

// The columns of an entry's first line that belong to its place, worked out
// once for each place however many entries name it.
class PlaceColumns {
 public:
  explicit PlaceColumns(const AppState& state) : state_(state) {}
  // The place's name, its padding and its state or province code.
  const std::string& Of(int16_t place) {
    auto [at, added] = columns_.try_emplace(place);
    if (added) {
      const int slot = FindPlace(state_.Places, place);
      const std::string name = slot ? state_.Places[slot].name : std::string();
      at->second = name + DotPad(30, static_cast<int>(name.size())) + StateAbbrev(state_, slot);
    }
    return at->second;
  }

 private:
  const AppState& state_;
  std::unordered_map<int16_t, std::string> columns_;
};

bool FormatEntry(UiServices& ui, SightingFile& sightings, const JournalNodeType& node,
                 std::string& line1, int32_t& note_number, std::string& line2, bool* stale,
                 const std::string& species_name, PlaceColumns& places) {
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
  const std::string& species = species_name;
  line1 = species + DotPad(36, static_cast<int>(species.size())) + places.Of(record.place) + " " +
          record.nation + "  " + FormatLongDate(record.date);
  // One line each in the file, whatever the stored texts hold.
  line1 = OneLineText(line1.substr(0, kJournalLineMax));
  line2 = TrimBlanks(OneLineText(("||| " + std::to_string(record.quantity) + "  " + record.comment)
                                     .substr(0, kJournalLineMax)));
  return true;
}

void AddLine(std::string& text, const std::string& line) {
  text += line;
  text += "\r\n";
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

const std::string& JournalSpeciesNames::NameAt(size_t position) const {
  static const std::string kNone;
  auto found = names_.find(species_[position]);
  return found == names_.end() ? kNone : found->second;
}

JournalSpeciesNames JournalNamesNow(const AppState& state) {
  // One pass over the entries that only copies their numbers; the names are
  // looked up once a species.
  JournalSpeciesNames names;
  names.species_.reserve(state.Journal.size());
  std::vector<bool> wanted(1u << 16);
  for (const JournalNodeType& node : state.Journal) {
    names.species_.push_back(node.species);
    wanted[static_cast<uint16_t>(node.species)] = true;
  }
  names.names_ = WorldNames(state, wanted);
  return names;
}

bool FormatJournalEntry(AppState& state, UiServices& ui, SightingFile& sightings,
                        const JournalNodeType& node, std::string& line1, int32_t& note_number,
                        std::string& line2, bool* stale, const std::string* species_name) {
  std::string world_name;
  if (!species_name) {
    for (const SpeciesNode* at = state.WorldList.head(); at; at = at->next) {
      if (at->record.species_number == node.species && !at->record.IsFamily()) {
        world_name = at->record.english_name;
        break;
      }
    }
    species_name = &world_name;
  }
  PlaceColumns places(state);
  return FormatEntry(ui, sightings, node, line1, note_number, line2, stale, *species_name, places);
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
  std::string text;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    for (const std::string& line : RunningJournalHeader()) AddLine(text, line);
  }
  AddLine(text, "Start of Running Journal entry for " + today);
  AddLine(text, "");

  const bool opened_here = !sightings.IsOpen();
  if (opened_here && !sightings.OpenSF()) {
    ui.ShowMess("Failed OpenSF - Running Journal " + std::to_string(engine::IsamError));
    return false;
  }
  // Names kept for a Journal that has changed since are not used.
  JournalSpeciesNames now;
  if (!names || names->size() != state.Journal.size()) {
    now = JournalNamesNow(state);
    names = &now;
  }
  PlaceColumns places(state);
  NoteFile notes(ui, state.DataDir);
  const bool have_notes = NoteFileExists(state.DataDir) && notes.OpenNoteFile();
  int left_out = 0;
  std::string write_error;
  bool written = false;
  {
    // Every entry is read back from the sighting file and the text is added
    // to the file: a long Journal takes a while, all of it under the busy
    // window, the reading with its meter. It is not stopped half-way: the
    // file would miss this session's entries for good.
    const bool put_busy_up = !ui.BusyShown();
    if (put_busy_up) ui.WaitOn(wait_stages::kWriteRunningJournal);
    {
      UnstoppableWork unstoppable(ui);
      {
        WaitMeterPass meter(ui, static_cast<int64_t>(state.Journal.size()),
                            wait_stages::kWriteRunningJournal, "entry", "entries");
        std::string line1, line2;
        for (size_t k = 0; k < state.Journal.size(); ++k) {
          int32_t note_number = 0;
          bool stale = false;
          if (FormatEntry(ui, sightings, state.Journal[k], line1, note_number, line2, &stale,
                          names->NameAt(k), places)) {
            AddLine(text, line1);
            AddLine(text, line2);
            if (have_notes) {
              for (const std::string& line : JournalNoteLines(notes, note_number))
                AddLine(text, line);
            }
            AddLine(text, "");
          } else if (stale) {
            ++left_out;
          }
          meter.Step(static_cast<int64_t>(k) + 1);
        }
      }
      AddLine(text, "");
      AddLine(text, kRule);
      AddLine(text, "");
      if (have_notes) notes.CloseNoteFile();
      if (opened_here) sightings.CloseSF();
      ui.WaitStage(std::string(wait_stages::kWriteRunningJournal) + ": adding the entries to " +
                   file_names::kRunningJournal);
      written = AppendToFile(path, text, &write_error);
      // A hundred megabytes at a million entries: given back before the
      // window goes, not after.
      std::string().swap(text);
    }
    if (put_busy_up) ui.WaitOff();
  }
  if (left_out > 0)
    ui.ShowInfo(std::to_string(left_out) +
                " Journal entries no longer match a sighting record\n\rand were left out of the "
                "Running Journal.");
  if (!written) ui.ShowMess("Could not write the Running Journal.\n\r" + write_error);
  return written;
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
