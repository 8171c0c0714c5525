// The Text File destination end to end: the options window's Text File
// button, the save dialog, and a file written for a listing, a checklist
// kind and a census kind through the program's report windows.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "reports/report_text_files.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/report_output_windows.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

void Render(QWidget& window, const char* name) {
  const char* folder = std::getenv("QUILLO_RENDER_DIR");
  if (!folder) return;
  window.grab().save(QString(folder) + "/" + name + ".png");
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TextFileWindows : public test::EntryRoadFixture {
 protected:
  void SetUp() override {
    test::EnsureQtApp();
    EntryRoadFixture::SetUp();
    windows = std::make_unique<ReportOutputWindows>(state, ui, nullptr);
    windows->ChooseTextFile = [this](const TextFileDialogSetup& setup) {
      dialogs.push_back(setup);
      return next_file.string();
    };
  }
  void TearDown() override {
    windows.reset();
    EntryRoadFixture::TearDown();
  }

  // The options window for `kind`, left through its Text File button.
  PrintOptType TextFileOptions(int kind) {
    PrintOptType options;
    test::WhenModalShows([this](QWidget*) {
      TPrintOptForm& form = windows->Form();
      EXPECT_TRUE(form.TextFileBtn->isEnabled());
      QTest::mouseClick(form.TextFileBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(windows->GetPrintOptions(kind, options));
    EXPECT_EQ(options.destination, kToTextFile);
    return options;
  }

  std::unique_ptr<ReportOutputWindows> windows;
  std::vector<TextFileDialogSetup> dialogs;
  fs::path next_file;
};

TEST_F(TextFileWindows, ListingFromTheOptionsWindowsTextFileButton) {
  std::vector<int32_t> records;
  SightingRecType record;
  record.species = 10;
  record.place = kBackyard;
  record.date = MakeDateRec(2025, 3, 12).date_code;
  record.nation = "US";
  int32_t ref = 0;
  ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
  records.push_back(ref);
  next_file = state.DataDir / "list.txt";
  test::WhenModalShows([this](QWidget*) {
    TPrintOptForm& form = windows->Form();
    EXPECT_TRUE(form.TextFileBtn->isEnabled());
    form.TextFileBtn->setFocus();
    form.resize(form.sizeHint());
    Render(form, "print_options_text_file");
    QTest::mouseClick(form.TextFileBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(windows->PrintListing(sightings, records, "MY LISTING", ""));
  ASSERT_EQ(dialogs.size(), 1u);
  // The name is typed alone: the extension is added.
  EXPECT_EQ(dialogs[0].title, "Saving a Text File - YOU type the NAME (.TXT is added)");
  EXPECT_EQ(dialogs[0].filter, "Type the NAME above|*.TXT");
  EXPECT_EQ(dialogs[0].folder, state.DataDir);
  const std::string text = Bytes(next_file);
  EXPECT_EQ(text.rfind("MY LISTING\r\n\r\n1 records\r\n\r\nMallard", 0), 0u) << text;
  EXPECT_EQ(ui.LastText(), "File " + next_file.string() + " written");
}

TEST_F(TextFileWindows, ChecklistBackupAndCensusFile) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    node->record.checklist_bits = 1;
  ReportInput input;
  input.checklist.first = state.WorldList.head();
  ui.choices = {2};            // no checkmark boxes, no markers
  ui.answers = {false, true};  // not a handheld file; a backup
  next_file = state.DataDir / "mine.CLB";
  const PrintOptType options = TextFileOptions(kNorthAmericaChecklist);
  EXPECT_TRUE(windows->Print(kNorthAmericaChecklist, input, options, 0, "CHECKLIST", "Mine"));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].filter, "Type the NAME above|*.CLB");
  EXPECT_EQ(Bytes(next_file),
            "CHECKLIST\r\nMine\r\nMallard\r\nGadwall\r\nCommon Pochard\r\nBald Eagle\r\n");

  // A census kind from its rows file.
  CensusRowType row;
  row.species = 40;
  row.counts[0] = 2;
  {
    std::ofstream out(state.DataDir / "DIST.TMP", std::ios::binary);
    std::array<uint8_t, kCensusRowSize> bytes{};
    PackCensusRow(row, bytes.data());
    out.write(reinterpret_cast<const char*>(bytes.data()), kCensusRowSize);
  }
  next_file = state.DataDir / "census.txt";
  ReportInput census;
  census.file = state.DataDir / "DIST.TMP";
  const PrintOptType census_options = TextFileOptions(kCensusYearsByMonth);
  ui.answers = {false};  // keep the font size
  EXPECT_TRUE(windows->Print(kCensusYearsByMonth, census, census_options, 0, "CENSUS", ""));
  EXPECT_NE(Bytes(next_file).find("\"Bald Eagle\",2,0,"), std::string::npos);
}

// A census file named where it cannot be made: the message names the file
// the user typed in the save dialog.
TEST_F(TextFileWindows, ACensusFileThatCannotBeMadeIsNamedAsChosen) {
  CensusRowType totals;
  totals.type = 2;
  {
    std::ofstream out(state.DataDir / "DIST.TMP", std::ios::binary);
    std::array<uint8_t, kCensusRowSize> bytes{};
    PackCensusRow(totals, bytes.data());
    out.write(reinterpret_cast<const char*>(bytes.data()), kCensusRowSize);
  }
  next_file = state.DataDir / "no such folder" / "census.txt";
  ReportInput census;
  census.file = state.DataDir / "DIST.TMP";
  const PrintOptType options = TextFileOptions(kCensusYearsByMonth);
  ui.answers = {false};  // keep the font size
  windows->Print(kCensusYearsByMonth, census, options, 0, "CENSUS", "");
  const std::vector<std::string> messages = ui.Texts("mess");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().substr(0, messages.back().find('\n')),
            "Failed to open text file, SpreadFile -- Cannot create " + next_file.string() +
                ": No such file or directory");
  EXPECT_EQ(messages.back().find(".new~"), std::string::npos) << messages.back();
  EXPECT_FALSE(fs::exists(next_file));
}

// Calls `step` once a modal QMessageBox shows, whatever else is modal first.
void WhenMessageBoxShows(std::function<void(QMessageBox*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(box);
  });
  timer->start();
}

// Through the real save dialog: the dialog asks about the name as typed (and
// only when that file exists); the handheld file's extension comes after it,
// so the file written is asked about once, by the run, when the dialog could
// not have seen it.
TEST_F(TextFileWindows, TheHandheldFileIsAskedAboutOnceUnderTheNameItIsWrittenAs) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    node->record.checklist_bits = 1;
  const fs::path palm = state.ProgDir / "PALM";
  fs::create_directories(palm);
  std::ofstream(palm / "BIRDS.CSV") << "the old checklist";
  std::vector<std::string> dialog_questions;
  int shown = 0;
  TextFileDevices devices;
  devices.choose = [&](const TextFileDialogSetup& setup) {
    // The title tells that the extension is the program's to add.
    EXPECT_EQ(setup.title, "Palm Export File - YOU type the NAME (.CSV is added) -- NO SPACES!");
    auto dialog = MakeTextFileDialog(nullptr, setup);
    const char* typed = ++shown == 1 ? "BIRDS" : "BIRDS.CSV";
    test::WhenModalShows([&, typed](QWidget*) {
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      if (shown == 2) {
        WhenMessageBoxShows([&](QMessageBox* box) {
          dialog_questions.push_back(box->text().toStdString());
          box->button(QMessageBox::Yes)->click();
        });
      }
      name->setText(typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
      return std::string();
    return dialog->selectedFiles().front().toStdString();
  };
  ReportRun run;
  run.kind = kWorldChecklist;
  ReportInput input;
  input.checklist.first = state.WorldList.head();
  // A handheld file without Latin names or markers; No to replacing the file
  // under its written name, which shows the dialog again.
  ui.answers = {true, false, false, false};
  EXPECT_TRUE(WriteReportTextFile(state, ui, devices, run, input));
  EXPECT_EQ(shown, 2);
  std::vector<std::string> run_questions;
  for (const std::string& text : ui.Texts("confirm"))
    if (text.find("already exists") != std::string::npos) run_questions.push_back(text);
  EXPECT_EQ(run_questions,
            (std::vector<std::string>{(palm / "BIRDS.CSV").string() +
                                      " already exists.\n\rDo you want to replace it?"}));
  // The second time the name was typed whole: the dialog asked, the run did not.
  ASSERT_EQ(dialog_questions.size(), 1u);
  EXPECT_NE(dialog_questions[0].find("BIRDS.CSV already exists"), std::string::npos)
      << dialog_questions[0];
  EXPECT_NE(Bytes(palm / "BIRDS.CSV").find("FIRST OUTING INFO"), std::string::npos);
}

// A checklist backup is found again by its ".CLB": a name that does not end
// in it gets it (and a backup of that name already there is asked about, as
// the dialog could not); a name typed with it keeps it.
TEST_F(TextFileWindows, AChecklistBackupNamedWithoutAnExtensionGetsCLB) {
  struct Case {
    const char* typed;
    const char* written;
    bool exists_before;  // then replaced, Yes to the question
  };
  const Case cases[] = {
      {"MYPATCH", "MYPATCH.CLB", false},
      {"MYPATCH.", "MYPATCH.CLB", false},
      {"Lake.clb", "Lake.clb", false},
      {"GEESE.TXT", "GEESE.TXT.CLB", false},
      {"Birds 2024.v2", "Birds 2024.v2.CLB", false},
      {" Mr. Smith yard ", "Mr. Smith yard.CLB", false},
      {"OLD", "OLD.CLB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const fs::path written = state.DataDir / c.written;
    fs::remove(written);
    if (c.exists_before) std::ofstream(written) << "the old backup";
    TextFileDevices devices;
    devices.choose = [&](const TextFileDialogSetup&) { return (state.DataDir / c.typed).string(); };
    ReportRun run;
    run.kind = kWorldChecklist;
    ReportInput input;
    input.checklist.first = state.WorldList.head();
    ui.shown.clear();
    ui.answers = {false, true};  // not a handheld file; a checklist backup
    if (c.exists_before) ui.answers.push_back(true);
    EXPECT_TRUE(WriteReportTextFile(state, ui, devices, run, input));
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(Bytes(written).find("the old backup"), std::string::npos);
    if (std::string(c.typed) != c.written) {
      EXPECT_FALSE(fs::exists(state.DataDir / c.typed));
    }
    const auto asked = ui.Texts("confirm");
    EXPECT_EQ(asked.size(), c.exists_before ? 3u : 2u);
    if (c.exists_before) {
      EXPECT_EQ(asked.back(), written.string() + " already exists.\n\rDo you want to replace it?");
    }
  }
}

// A text file's name that does not end in .TXT (or .CSV, for a
// spreadsheet) gets .TXT: a period inside a name is no extension, and a
// blank typed before it does not stay in the file's name.
TEST_F(TextFileWindows, ATextFileNamedWithoutItsExtensionGetsTXT) {
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"Mr. Smith list", "Mr. Smith list.TXT"},
               {"Birds 2024.v2", "Birds 2024.v2.TXT"},
               {" notes", "notes.TXT"},
               {"notes.txt", "notes.txt"},
               {"sheet.CSV", "sheet.CSV"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TextFileDevices devices;
    devices.choose = [&](const TextFileDialogSetup&) { return (state.DataDir / c.typed).string(); };
    ReportRun run;
    run.kind = kFieldNoteKind;
    ReportInput input;
    input.note_lines = {"a note"};
    ui.shown.clear();
    EXPECT_TRUE(WriteReportTextFile(state, ui, devices, run, input));
    EXPECT_EQ(Bytes(state.DataDir / c.written), "a note\r\n");
    if (std::string(c.typed) != c.written) EXPECT_FALSE(fs::exists(state.DataDir / c.typed));
    EXPECT_EQ(ui.LastText(), "File " + (state.DataDir / c.written).string() + " written");
  }
}

TEST_F(TextFileWindows, CancelledDialogWritesNothing) {
  next_file.clear();
  ReportInput input;
  input.note_lines = {"one"};
  const PrintOptType options = TextFileOptions(kFieldNoteKind);
  EXPECT_TRUE(windows->Print(kFieldNoteKind, input, options, 1, "", ""));
  EXPECT_EQ(ui.LastText(), "File write canceled.");
}

TEST(TextFileDialog, HandheldSaveDialogRenders) {
  test::EnsureQtApp();
  TextFileDialogSetup setup;
  setup.title = "Palm Export File - YOU type the NAME (.CSV is added) -- NO SPACES!";
  setup.filter = "Type the NAME above|*.CSV";
  setup.folder = fs::temp_directory_path();
  auto dialog = MakeTextFileDialog(nullptr, setup);
  EXPECT_EQ(dialog->windowTitle().toStdString(), setup.title);
  EXPECT_EQ(dialog->nameFilters().front().toStdString(), "Type the NAME above (*.CSV *.csv)");
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  dialog->show();
  QTest::qWait(50);
  Render(*dialog, "text_file_save_dialog");
  dialog->close();
}

}  // namespace
}  // namespace quillo
