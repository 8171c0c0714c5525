#include "exchange/stream_import.h"

#include <optional>
#include <set>
#include <vector>

#include "core/files/import_run.h"
#include "core/files/sighting_block_adder.h"
#include "core/io/file_names.h"
#include "core/rules/journal.h"
#include "core/rules/new_sighting_marks.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stop.h"
#include "entry/field_notes.h"
#include "entry/record_confirm.h"

namespace quillo {
namespace {

// The free note numbers, found with one walk of the index, handed out by
// the rule NoteFile::NextNoteNumber keeps: the first gap above the smallest
// number, else one above the largest, and past the last number the lowest
// free one.
class NoteNumbers {
 public:
  explicit NoteNumbers(const std::vector<int32_t>& in_use) : used_(in_use.begin(), in_use.end()) {
    next_ = used_.empty() ? 1 : *used_.begin() + 1;
  }
  int32_t Take() {
    while (next_ <= kMaxNoteNumber && used_.count(next_)) ++next_;
    int32_t number = next_;
    if (number > kMaxNoteNumber) {
      for (number = 1; number <= kMaxNoteNumber && used_.count(number); ++number) {
      }
      if (number > kMaxNoteNumber) return 0;
    }
    used_.insert(number);
    return number;
  }

 private:
  std::set<int32_t> used_;
  int32_t next_ = 1;
};

struct GoodRecord {
  size_t position;  // in the stream
  SpeciesNode* node;
};

// A record from elsewhere takes the rule of text typed in a field of one
// line: each control character (a tab, a line break, an escape code) in
// its comment and in the lines of its note becomes a blank. True when it
// held one.
bool ControlCharactersAsBlanks(SightingRecType& record) {
  const std::string comment = OneLineText(record.comment);
  const bool changed = comment != record.comment;
  record.comment = comment;
  return changed;
}

bool ControlCharactersAsBlanks(NoteRecType& note) {
  bool changed = false;
  for (std::string& line : note.lines) {
    std::string one = OneLineText(line);
    changed = changed || one != line;
    line = std::move(one);
  }
  return changed;
}

std::string ChangedRecordsText(int changed) {
  if (changed == 0) return {};
  return "\n\r" + CountedText(changed, "record", "records") + " held tabs, line breaks or other " +
         "control characters in " + (changed == 1 ? "its" : "their") +
         " comment or field note: each was stored as a blank.";
}

}  // namespace

std::string StreamImportQuestionText(int count, int left_out) {
  const std::string records = WithThousands(count);
  std::string text = "OK to add " + CountedText(count, "sighting record", "sighting records") +
                     "\n\rto your sighting file?";
  if (left_out > 0)
    text += "\n\r(" +
            CountedText(left_out, "record with problems is", "records with problems are") +
            " left out.)";
  if (count == 1) return text + "\n\rThe record is shown for you to add or cancel.";
  if (count <= kStreamImportAlwaysConfirmed)
    return text + "\n\rEach record is shown for you to add or cancel, one after another.";
  return text +
         "\n\rImport all: every record is added without a question; the import cannot be "
         "stopped once under way.\n\rConfirm each: each of the " +
         records + " records is shown for you to add or cancel.";
}

StreamImportQuestion AskStreamImport(UiServices& ui, int count, int left_out) {
  const std::string text = StreamImportQuestionText(count, left_out);
  if (count <= kStreamImportAlwaysConfirmed) {
    return ui.AskAction(text, {"Confirm each", "Cancel"}) == 0 ? StreamImportQuestion::kConfirmEach
                                                               : StreamImportQuestion::kCancel;
  }
  switch (ui.AskAction(text, {"Import all " + WithThousands(count), "Confirm each", "Cancel"})) {
    case 0:
      return StreamImportQuestion::kImportAll;
    case 1:
      return StreamImportQuestion::kConfirmEach;
    default:
      return StreamImportQuestion::kCancel;
  }
}

StreamImportResult InsertRecordsFromStream(AppState& state, UiServices& ui,
                                           const StreamImportHooks& hooks) {
  StreamImportResult result;
  RecordStream& stream = state.Stream;
  if (state.ListMode != kWorldMode) {
    ui.ShowMess("Please Switch to World mode for stream insertion.");
    return result;
  }
  if (!stream.StreamSource.empty() && stream.StreamSource == state.DataSetName.substr(0, 8)) {
    ui.ShowMess("Can't insert records streamed from the same Data Set\n\r" + stream.StreamSource);
    return result;
  }
  if (stream.records.empty()) {
    ui.ShowMess("The Stream is empty - no records to insert");
    return result;
  }
  if (stream.Streaming) {
    ui.ShowMess("Sighting Record Streaming suspended");
    stream.Streaming = false;
  }

  bool stopped = false;
  // The check gives each record's species, so the import does not look the
  // records up a second time.
  std::vector<SpeciesNode*> species_nodes;
  if (ValidateStream(state, ui, stopped, &species_nodes)) {
    ui.ShowMess("All records checked OK - ready to import...");
  } else if (stopped) {
    ui.ShowMess("Aborted. No records imported");
    return result;
  } else {
    ui.ConfirmNoDefault = true;
    if (!ui.Confirm("Do you want to import the good records\n\rand IGNORE the records with "
                    "problems?")) {
      ui.ShowMess("Please correct your Places/Species and try again.");
      return result;
    }
  }
  if (hooks.clear_fix_buttons) hooks.clear_fix_buttons();

  // The records that pass, with their species; the others are counted as
  // skipped and not offered.
  std::vector<GoodRecord> good;
  good.reserve(stream.records.size());
  for (size_t position = 0; position < stream.records.size(); ++position) {
    SpeciesNode* node = position < species_nodes.size() ? species_nodes[position] : nullptr;
    if (node != nullptr) good.push_back({position, node});
  }
  const int bad = static_cast<int>(stream.records.size() - good.size());
  const int count = static_cast<int>(good.size());
  if (count == 0) {
    ui.ShowMess("Canceling import");
    return result;
  }
  // One question with the count and the choice; neither its default nor Esc
  // starts the import.
  const StreamImportQuestion asked = AskStreamImport(ui, count, bad);
  if (asked == StreamImportQuestion::kCancel) {
    ui.ShowMess("Canceling import");
    return result;
  }
  const bool confirm_each = asked == StreamImportQuestion::kConfirmEach;

  // The note file is opened once, and its free numbers found once, when any
  // record brings a note.
  NoteFile notes(ui, state.DataDir);
  notes.SetEngineCalls(hooks.note_calls);
  std::vector<int32_t> in_use;
  const auto notes_by_number = IndexStreamNotes(state);
  auto stream_note_of = [&](int32_t number) -> const StreamNoteNode* {
    auto found = notes_by_number.find(number);
    return found == notes_by_number.end() ? nullptr : found->second;
  };
  bool any_note = false;
  for (const GoodRecord& item : good) {
    const int32_t note_number = stream.records.NoteNumber(item.position);
    if (note_number != 0 && stream_note_of(note_number) != nullptr) any_note = true;
  }
  // A data set that never had a note has no note file yet.
  if (any_note && !NoteFileExists(state.DataDir)) notes.CreateNoteFile();

  // The import is one unit: cut short, it is undone when the data set is
  // next opened, so that running it again adds each record once.
  ImportRun run(state.DataDir);
  std::string run_error;
  if (!run.Begin(ImportKind::kStream, stream.SourceFiles,
                 stream.SourceFiles.empty() ? stream.StreamSource : std::string(), count,
                 NoteFileExists(state.DataDir), &run_error)) {
    ui.ShowMess("The import could not begin:\n\r" + run_error + "\n\rNothing was imported.");
    return result;
  }

  SightingFile sightings(ui, (state.DataDir / file_names::kSightings).string());
  sightings.SetEngineCalls(hooks.engine_calls);
  // A large import has the indexes take its keys in one pass at the close.
  if (!sightings.BeginSightingAdds(count)) return result;
  result.ran = true;
  const bool wait_here = !confirm_each && !ui.BusyShown();
  // Import all adds every record without a question: the busy window says,
  // as its question did, that it cannot be stopped.
  std::optional<UnstoppableWork> unstoppable;
  if (!confirm_each) unstoppable.emplace(ui);
  std::optional<WaitMeterPass> meter;
  if (wait_here) {
    ui.WaitOn();
    meter.emplace(ui, count);
  }

  if (any_note) {
    if (!notes.OpenNoteFile())
      ui.ShowMess("Failed Open Note File - Insert Stream");
    else if (!notes.NoteNumbersInUse(in_use))
      notes.CloseNoteFile();
  }
  NoteNumbers free_numbers(in_use);
  NewSightingMarker marker(state);

  // The records go in blocks of 64 KB. A stored record gets its marks and
  // its Journal entry; a refused one is named and its note taken out again.
  struct Handed {
    SpeciesNode* node;
    int32_t note;
    bool blanked;  // control characters became blanks
  };
  int blanked_records = 0;
  std::vector<Handed> handed;
  handed.reserve(good.size());
  SightingBlockAdder::Hooks adder_hooks;
  adder_hooks.stored = [&](int64_t tag, int32_t ref_nr, const SightingRecType& record) {
    ++result.added;
    if (handed[static_cast<size_t>(tag)].blanked) ++blanked_records;
    marker.Mark(*handed[static_cast<size_t>(tag)].node, record);
    AppendToJournal(state, ref_nr, record);
  };
  adder_hooks.refused = [&](int64_t tag, const SightingRecType&) {
    ui.ShowMess("Add sighting record refused");
    const int32_t note = handed[static_cast<size_t>(tag)].note;
    if (note != 0 && notes.IsOpen()) notes.DeleteFieldNote(note);
    ++result.skipped;
    return true;
  };
  SightingBlockAdder adder(sightings, std::move(adder_hooks));

  int number = 0;
  for (const GoodRecord& item : good) {
    ++number;
    // Under the busy window the panel's number is only seen when the windows
    // repaint, which is when the meter moves: it is set then, not for every
    // record.
    const bool repainted = meter && meter->Step(number);
    if (hooks.show_number && (!meter || repainted)) hooks.show_number(number);
    SightingRecType record = stream.records[item.position].sighting;
    record.link = 0;
    bool blanked = ControlCharactersAsBlanks(record);
    state.CurPlace = record.place;
    state.CurDate = record.date;
    state.SightDateRec =
        MakeDateRec(kFirstYear + record.date / 10000, record.date / 100 % 100, record.date % 100);
    state.EntryBusy = true;
    SpeciesNode& node = *item.node;
    const bool lifer = node.record.seen_mark != '*';

    // The note goes in first, under a number of this data set, so the
    // confirmation below shows (and edits) the record's own note and never
    // another sighting's note that happens to have the stream's number.
    int32_t added_note = 0;
    if (record.note_number != 0) {
      const StreamNoteNode* stream_note = stream_note_of(record.note_number);
      record.note_number = 0;
      if (stream_note != nullptr && notes.IsOpen()) {
        NoteRecType note = UnpackNote(stream_note->note);
        blanked = ControlCharactersAsBlanks(note) || blanked;
        note.number = free_numbers.Take();
        notes.StreamNoteImport = true;
        const bool stored = note.number != 0 && notes.WriteFieldNote(note);
        notes.StreamNoteImport = false;
        if (stored)
          record.note_number = added_note = note.number;
        else
          ui.ShowMess("Failed Add Field Note Insert Stream");
      }
    }
    auto drop_note = [&] {
      if (added_note != 0 && notes.IsOpen()) notes.DeleteFieldNote(added_note);
    };

    if (confirm_each) {
      state.StreamConfirm = true;
      state.DateChanged = state.PlaceChanged = false;
      const bool accepted = hooks.confirm && hooks.confirm(record, lifer);
      state.StreamConfirm = false;
      if (!accepted) {
        ui.ShowMess("Record cancelled");
        drop_note();
        ++result.skipped;
        state.EntryBusy = false;
        continue;
      }
      ApplyConfirmedChanges(state, record);
    }

    const int added_before = result.added;
    handed.push_back({&node, added_note, blanked});
    adder.Add(record, static_cast<int64_t>(handed.size() - 1));
    // A record the user confirmed is stored before the next is shown (its
    // lifer flag depends on the marks before it), and one with a note at
    // once, so a note never waits in a block for its sighting.
    if (confirm_each || added_note != 0) adder.Flush();
    if (confirm_each && result.added > added_before) {
      RefreshCounts(state);
      if (hooks.refresh) hooks.refresh();
    }
    state.EntryBusy = false;
  }
  adder.Flush();
  result.skipped += bad;

  if (notes.IsOpen() && !notes.CloseNoteFile())
    ui.ShowMess("Failed Close Note File - Insert Stream");
  sightings.CloseSF();
  RefreshCounts(state);
  if (hooks.refresh) hooks.refresh();
  if (wait_here) {
    meter.reset();
    ui.WaitOff();
  }
  ui.ShowMess("Stream import complete:\n\r" + CountedText(result.added, "record", "records") +
              " added, " + WithThousands(result.skipped) + " skipped." +
              ChangedRecordsText(blanked_records));
  return result;
}

}  // namespace quillo
