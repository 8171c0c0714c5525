#pragma once
// A data set folder with the record-file engine running, for the field-note
// and subspecies tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <vector>

#include "core/app_state.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

// What a run killed after it changed a record file leaves: the changed flag
// (byte 20 of the data file's header) set.
inline void MarkChanged(const std::filesystem::path& data_file) {
  std::fstream file(data_file, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file.seekp(20) && file.put(1)) << data_file;
}

class EntryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    state.ProgDir = dir.path();
    state.DataDir = dir / "SET";
    std::filesystem::create_directories(state.DataDir);
    ui.FormsReady = true;
  }
  void TearDown() override { engine::IsamStop(); }

  // A note file holding notes under `numbers`, each with its number as line 1.
  void MakeNotes(const std::vector<int32_t>& numbers) {
    NoteFile file(ui, state.DataDir);
    ASSERT_TRUE(file.CreateNoteFile());
    ASSERT_TRUE(file.OpenNoteFile());
    file.ConvertingNotes = true;  // add under the given numbers
    for (int32_t number : numbers) {
      NoteRecType note;
      note.number = number;
      note.lines[0] = "note " + std::to_string(number);
      ASSERT_TRUE(file.WriteFieldNote(note)) << number;
    }
    ASSERT_TRUE(file.CloseNoteFile());
  }

  TempDir dir;
  AppState state;
  ScriptedUi ui;
};

// Fails the engine call with the chosen number (1 = first call) with `error`.
class FailingNoteCalls : public NoteEngineCalls {
 public:
  std::vector<int> fail_at;
  int error = 10075;
  int calls = 0;

  void AddVarRec(engine::IsamFile f, int32_t& ref_nr, std::span<uint8_t> buf) override {
    if (!Fail()) NoteEngineCalls::AddVarRec(f, ref_nr, buf);
  }
  void PutVarRec(engine::IsamFile f, int32_t ref_nr, std::span<uint8_t> buf) override {
    if (!Fail()) NoteEngineCalls::PutVarRec(f, ref_nr, buf);
  }
  void DeleteVarRec(engine::IsamFile f, int32_t ref_nr) override {
    if (!Fail()) NoteEngineCalls::DeleteVarRec(f, ref_nr);
  }
  void AddKey(engine::IsamFile f, int32_t ref_nr, const std::string& key) override {
    if (!Fail()) NoteEngineCalls::AddKey(f, ref_nr, key);
  }
  void DeleteKey(engine::IsamFile f, int32_t ref_nr, const std::string& key) override {
    if (!Fail()) NoteEngineCalls::DeleteKey(f, ref_nr, key);
  }

 private:
  bool Fail() {
    ++calls;
    if (std::find(fail_at.begin(), fail_at.end(), calls) == fail_at.end()) return false;
    engine::IsamClearError();
    engine::SetIsamError(error);
    return true;
  }
};

}  // namespace quillo::test
