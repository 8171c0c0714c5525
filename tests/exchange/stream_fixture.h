#pragma once
// The small entry data set with helpers for streams: sightings of it, notes
// with one line of text, and the stream's records and notes as they stand.
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/rules/stream_list.h"
#include "entry/field_notes.h"
#include "exchange/stream_exchange.h"
#include "exchange/stream_files.h"
#include "tests/support/entry_road_fixture.h"

namespace quillo::test {

class StreamFixture : public EntryRoadFixture {
 protected:
  static constexpr ContSetType kUsRegions =
      (1u << kAbaArea) | (1u << kUsStates) | (1u << kLower48) | (1u << kNorthAmerica);
  static constexpr ContSetType kMexicoRegions = (1u << Region::kMexico) | (1u << kNorthAmerica);

  SightingRecType Sighting(int species, int place, const std::string& comment = "seen",
                           int32_t note = 0, DateCodeType date = 950312) {
    SightingRecType r;
    r.species = static_cast<int16_t>(species);
    r.place = static_cast<int16_t>(place);
    r.date = date;
    const bool mexico = place == kCancun;
    r.nation = mexico ? "MX" : "US";
    r.regions = mexico ? kMexicoRegions : kUsRegions;
    r.comment = comment;
    r.note_number = note;
    r.quantity = 1;
    return r;
  }
  static std::vector<uint8_t> Note(int32_t number, const std::string& line) {
    NoteRecType note;
    note.number = number;
    note.lines[0] = line;
    return PackNote(note);
  }
  // A recorded sighting with its note, as the entry road streams it.
  void StreamLive(const SightingRecType& record, const std::string& note_text = "") {
    AppendSightingToStream(state, record);
    if (record.note_number != 0) AppendStreamNote(state, Note(record.note_number, note_text));
  }
  // The species name the last record carries, as if another data set had
  // streamed it.
  void NameLastSpecies(const std::string& name) {
    StreamRecType record = state.Stream.records.back();
    record.species_name = name;
    state.Stream.records.Set(state.Stream.records.size() - 1, record);
  }
  // The first line of each record's note, in stream order ("" for none).
  std::vector<std::string> NoteTexts() {
    std::vector<std::string> texts;
    for (const StreamRecType& record : state.Stream.records) {
      const StreamNoteNode* note = record.sighting.note_number == 0
                                       ? nullptr
                                       : FindStreamNote(state, record.sighting.note_number);
      texts.push_back(note ? UnpackNote(note->note).lines[0] : std::string());
    }
    return texts;
  }
  static std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  StreamPathPicker Pick(const std::filesystem::path& path) {
    return [path] { return path; };
  }
  static StreamPathPicker Cancelled() {
    return [] { return std::filesystem::path(); };
  }
};

// 300 sightings listed and in the stream in memory, every tenth with a
// note, and an empty folder for the exports.
class ExportFixture : public StreamFixture {
 protected:
  static constexpr int kRecords = 300;

  void SetUp() override {
    StreamFixture::SetUp();
    std::filesystem::create_directories(out);
    NoteFile notes(ui, state.DataDir);
    ASSERT_TRUE(notes.CreateNoteFile());
    ASSERT_TRUE(notes.OpenNoteFile());
    for (int i = 0; i < kRecords; ++i) {
      NoteRecType note;
      if (i % 10 == 0) {
        note.lines[0] = "note " + std::to_string(i);
        ASSERT_TRUE(notes.WriteFieldNote(note));
      }
      const SightingRecType record = Sighting(i % 2 ? 10 : 20, i % 3 ? kBackyard : kCancun,
                                              "seen " + std::to_string(i), note.number);
      int32_t ref = 0;
      ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
      listed.push_back(ref);
      StreamLive(record, note.lines[0]);
    }
    notes.CloseNoteFile();
    ASSERT_TRUE(sightings.OpenSF());
  }

  // Every file of the export folder with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(out))
      files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
  }

  const std::filesystem::path out = dir / "out";
  std::vector<int32_t> listed;
};

}  // namespace quillo::test
