// A checklist backed up in one builder-made data set marks the same species
// in another, through the real windows: the invoked checklist's report to a
// ".CLB" text file from the Reports menu, a switch of data sets, and the
// checklist menu's Mark from that file. Also the nation list's Print.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "checklists/checklist_services_impl.h"
#include "checklists/range_data.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_menu_form.h"
#include "checklists/windows/checklist_status_form.h"
#include "checklists/windows/checklist_windows.h"
#include "core/files/states.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/text_helpers.h"
#include "data/home_builder.h"
#include "entry/windows/name_form.h"
#include "mainwin/main_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/report_output_windows.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

template <typename T>
void WhenModal(std::function<void(T*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

class ChecklistBackupRoundTrip : public ::testing::Test {
 protected:
  // One program folder holding the builder's "SAMPLE" and a second data set,
  // "OTHER", made by the builder on its own and copied in.
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    data::HomeSources sources = test::SampleHomeSources(2);
    ASSERT_NO_FATAL_FAILURE(test::MakeHome(*home_ / "home", sources));
    sources.data_set = "OTHER";
    ASSERT_NO_FATAL_FAILURE(test::MakeHome(*home_ / "second", sources));
    fs::copy(*home_ / "second" / "OTHER", *home_ / "home" / "OTHER", fs::copy_options::recursive);
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    state.ProgDir = *home_ / "home";
    ui.FormsReady = true;
    ChecklistServices checklists = MakeChecklistServices();
    InstallBirdNameWindow(checklists, ui);
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, checklists, names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->OpenLocal = [this](const fs::path& path) {
      opened.push_back(path);
      return true;
    };
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  int PlaceNamed(const std::string& name) const {
    for (int slot = 1351; slot <= 1800; ++slot)
      if (state.Places[slot].name == name) return state.Places[slot].place_number;
    return 0;
  }
  // Checklist slot 1 for Massachusetts, holding no species yet.
  void MassachusettsInSlotOne() {
    const int massachusetts = PlaceNamed("Massachusetts");
    ASSERT_NE(massachusetts, 0);
    state.CheckSlots[1] = {static_cast<int16_t>(massachusetts), 1 << 1};
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      node->record.checklist_bits &= ~(1 << 1);
  }
  std::vector<int> InSlotOne() const {
    std::vector<int> species;
    for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && (node->record.checklist_bits & (1 << 1)))
        species.push_back(node->record.species_number);
    return species;
  }

  // Invokes the checklist of slot 1 from the checklist menu.
  void InvokeSlotOne() {
    QAction* checklists = window->findChild<QAction*>("Checklists1");
    ASSERT_TRUE(checklists && checklists->isEnabled());
    WhenModal<TCLMenu>([](TCLMenu* menu) {
      menu->CLMenuGrid->setCurrentCell(0, 0);
      menu->InvokeBtn->click();
    });
    checklists->trigger();
    ASSERT_TRUE(state.CLInvoked);
  }
  // Reports > Checklist > the invoked one, to a text file answered as a
  // checklist backup; `at_text_file` runs just before the options window's
  // text-file button is pressed.
  void BackUpInvokedChecklist(std::function<void()> at_text_file = {}) {
    test::WhenModalShows([at_text_file](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr);
      if (at_text_file) at_text_file();
      QTest::mouseClick(options->TextFileBtn, Qt::LeftButton);
    });
    // Opening the Checklist sub-menu names the invoked checklist and enables it.
    auto* checklist_menu = window->findChild<QMenu*>("Checklist1");
    ASSERT_NE(checklist_menu, nullptr);
    emit checklist_menu->aboutToShow();
    QAction* invoked = window->findChild<QAction*>("InvokedCLSel");
    ASSERT_TRUE(invoked && invoked->isEnabled());
    ui.choices = {2};            // no checkmark boxes
    ui.answers = {false, true};  // not a handheld file; a checklist backup
    invoked->trigger();
  }
  // Mark on slot 1 from the backup `file`, chosen in the open dialog;
  // `listed` gets the files the dialog's filter shows.
  void MarkSlotOneFrom(const fs::path& file, bool& chosen,
                       std::vector<std::string>* listed = nullptr) {
    WhenModal<TCLMenu>([&, file, listed](TCLMenu* menu) {
      menu->CLMenuGrid->setCurrentCell(0, 0);
      WhenModal<QFileDialog>([&, file, listed](QFileDialog* dialog) {
        chosen = dialog->windowTitle() == "Open Checklist Backup File";
        if (listed) {
          // The filter: "Checklist Files (*.CLB *.clb)".
          const QString filter = dialog->selectedNameFilter();
          const qsizetype open = filter.indexOf('(');
          const QStringList patterns =
              filter.mid(open + 1, filter.indexOf(')') - open - 1).split(' ', Qt::SkipEmptyParts);
          for (const QString& name : dialog->directory().entryList(patterns, QDir::Files))
            listed->push_back(name.toStdString());
        }
        dialog->selectFile(QString::fromStdString(file.string()));
        QMetaObject::invokeMethod(dialog, "accept");
        WhenModal<TCLMenu>([](TCLMenu* again) { again->CancelButton->click(); });
      });
      menu->MarkButton->click();
    });
    ui.answers = {true};  // mark from a backup file
    ui.shown.clear();
    window->findChild<QAction*>("Checklists1")->trigger();
  }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  std::vector<fs::path> opened;
};

test::TempDir* ChecklistBackupRoundTrip::home_ = nullptr;

TEST_F(ChecklistBackupRoundTrip, ABackupWrittenInOneDataSetMarksTheSameSpeciesInAnother) {
  ASSERT_EQ(state.DataSetName, "SAMPLE");
  // The Massachusetts checklist holds the species of the state's checklist.
  MassachusettsInSlotOne();
  const int ma_index = StateCodeIndex("MA");
  std::vector<int> expected;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    const MasterRecType& r = node->record;
    const uint64_t bits = uint64_t{r.state_bits_low} | (uint64_t{r.state_bits_high} << 32);
    if (r.IsFamily() || !((bits >> (ma_index - 1)) & 1u)) continue;
    node->record.checklist_bits |= 1 << 1;
    expected.push_back(r.species_number);
  }
  ASSERT_GT(expected.size(), 10u);

  InvokeSlotOne();

  // Reports > Checklist > the invoked one, to a text file: a backup.
  const fs::path backup = state.DataDir / "MASS.CLB";
  window->ReportOutput().ChooseTextFile = [&](const TextFileDialogSetup& setup) {
    EXPECT_EQ(setup.filter, "Type the NAME above|*.CLB");
    return backup.string();
  };
  BackUpInvokedChecklist();
  ASSERT_TRUE(fs::exists(backup)) << ui.LastText();
  std::string text;
  ASSERT_TRUE(ReadWholeFile(backup, text));
  const auto lines = SplitLines(text);
  ASSERT_EQ(lines.size(), expected.size() + 2) << text.substr(0, 300);

  // The other data set: its own Massachusetts checklist, empty, marked from
  // a copy of the backup.
  ui.answers = {};
  window->MClick("OTHER");
  ASSERT_EQ(state.DataSetName, "OTHER");
  ASSERT_FALSE(state.CLInvoked);
  MassachusettsInSlotOne();
  ASSERT_TRUE(InSlotOne().empty());
  fs::copy_file(backup, state.DataDir / "MASS.CLB");
  bool chosen = false;
  MarkSlotOneFrom(state.DataDir / "MASS.CLB", chosen);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(InSlotOne(), expected);
  // Every name was found: nothing went to the exceptions file.
  EXPECT_TRUE(opened.empty());
  for (const auto& shown : ui.shown) EXPECT_EQ(shown.text.find("CLEXCEPT"), std::string::npos);
}

// A checklist shorter than a page of the main list cannot be shown in the
// Checklist mode, but it is invoked all the same, as the guide says: the
// title bar names it and Reports > Checklist backs it up.
TEST_F(ChecklistBackupRoundTrip, AChecklistShorterThanAPageIsInvokedAndBacksUpAsTheGuideSays) {
  MassachusettsInSlotOne();
  int marked = 0;
  for (SpeciesNode* node = state.WorldList.head(); node && marked < 3; node = node->next) {
    if (node->record.IsFamily()) continue;
    node->record.checklist_bits |= 1 << 1;
    ++marked;
  }
  ui.shown.clear();
  InvokeSlotOne();
  std::string refusal;
  for (const std::string& text : ui.Texts("mess"))
    if (text.rfind("This checklist too short", 0) == 0) refusal = text;
  ASSERT_FALSE(refusal.empty()) << ui.LastText();
  EXPECT_NE(state.ListMode, kChecklistMode);
  EXPECT_TRUE(window->windowTitle().contains("Massachusetts"))
      << window->windowTitle().toStdString();
  const fs::path backup = state.DataDir / "SHORT.CLB";
  window->ReportOutput().ChooseTextFile = [&](const TextFileDialogSetup&) {
    return backup.string();
  };
  BackUpInvokedChecklist();
  std::string text;
  ASSERT_TRUE(ReadWholeFile(backup, text)) << ui.LastText();
  EXPECT_EQ(SplitLines(text).size(), 3u + 2u);

  std::string html;
  ASSERT_TRUE(ReadWholeFile(fs::path(QUILLO_SAMPLE_DIR) / "guide" / "QUILLO6.html", html));
  const size_t section = html.find("id=\"short-checklist\"");
  ASSERT_NE(section, std::string::npos);
  const std::string said = html.substr(section, html.find("<h", section) - section);
  EXPECT_NE(said.find(refusal.substr(0, refusal.find("\n\r"))), std::string::npos) << refusal;
  for (const char* words :
       {"invoked all the same", "the title bar names it", "Reports &gt; Checklist", "back it up"})
    EXPECT_NE(said.find(words), std::string::npos) << words;
}

// A backup saved as "MYPATCH" in the real save dialog is written as
// "MYPATCH.CLB", so Mark, which looks for "*.CLB", finds it and marks from it.
TEST_F(ChecklistBackupRoundTrip, ABackupNamedWithoutItsExtensionGetsItAndMarkFindsIt) {
  ASSERT_EQ(state.DataSetName, "SAMPLE");
  for (const char* data_set : {"SAMPLE", "OTHER"}) {
    for (const auto& entry : fs::directory_iterator(state.ProgDir / data_set)) {
      std::string extension = entry.path().extension().string();
      for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (extension == ".CLB") fs::remove(entry.path());
    }
  }
  MassachusettsInSlotOne();
  std::vector<int> expected;
  int marked = 0;
  for (SpeciesNode* node = state.WorldList.head(); node && marked < 12; node = node->next) {
    if (node->record.IsFamily()) continue;
    node->record.checklist_bits |= 1 << 1;
    expected.push_back(node->record.species_number);
    ++marked;
  }
  InvokeSlotOne();

  // Reports > Checklist > the invoked one, to a text file, named in the
  // program's own save dialog without an extension.
  std::string title;
  BackUpInvokedChecklist([&] {
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle().toStdString();
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      QTest::keyClicks(name, "MYPATCH");
      QTest::keyClick(name, Qt::Key_Return);
    });
  });
  // The title says what the program does: the name alone is typed.
  EXPECT_EQ(title, "Backing Up a Checklist File - YOU type the NAME (.CLB is added)");
  EXPECT_FALSE(fs::exists(state.DataDir / "MYPATCH"));
  ASSERT_TRUE(fs::exists(state.DataDir / "MYPATCH.CLB")) << ui.LastText();

  // Another data set marks its checklist from it: Mark offers the backup
  // files only when one is there.
  ui.answers = {};
  window->MClick("OTHER");
  ASSERT_EQ(state.DataSetName, "OTHER");
  MassachusettsInSlotOne();
  fs::copy_file(*home_ / "home" / "SAMPLE" / "MYPATCH.CLB", state.DataDir / "MYPATCH.CLB");
  std::vector<std::string> listed;
  bool chosen = false;
  MarkSlotOneFrom(state.DataDir / "MYPATCH.CLB", chosen, &listed);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{"Would you like to mark the "
                                                          "checklist\n\rusing a checklist backup "
                                                          "file?"});
  EXPECT_EQ(listed, std::vector<std::string>{"MYPATCH.CLB"});
  EXPECT_EQ(InSlotOne(), expected);
}

TEST_F(ChecklistBackupRoundTrip, TheNationListPrintsToATextFileFromTheRangeButton) {
  // The sample has no range data: the first species of the main list gets a
  // range of three nations here, as the range file would give it.
  std::vector<std::string> names;
  RangeNodeType range;
  int cell = 0;
  for (const NationRecType& nation : state.NationTable) {
    if (names.size() == 3) break;
    if (nation.code.size() != 2 || nation.code[0] < 'A' || nation.code[0] > 'Z') continue;
    ++cell;
    state.RangeNationCodes[static_cast<size_t>(cell)] = nation.code;
    SetRangeCell(range.bitmap, 1, cell, true);
    names.push_back(nation.name);
  }
  ASSERT_EQ(names.size(), 3u);
  SpeciesNode* node = state.WorldList.head();
  int row = 0;
  while (node && node->record.IsFamily()) node = node->next, ++row;
  ASSERT_NE(node, nullptr);
  range.english_name = TrimTrailingBlanks(node->record.english_name);
  state.RangeList.push_back(range);
  state.RangeDataLoaded = true;
  window->View().SelectCell(row);
  ASSERT_EQ(window->View().SelectedNode(), node);

  const fs::path file = state.DataDir / "NATIONS.TXT";
  window->ReportOutput().ChooseTextFile = [&](const TextFileDialogSetup&) { return file.string(); };
  // In the World list with range data, the Range button shows the nation
  // list first.
  WhenModal<TNatList>([&](TNatList* nations) {
    nations->AlphaBtn->click();
    EXPECT_EQ(nations->NatBox->count(), 3);
    test::WhenModalShows([](QWidget* modal) {
      auto* options = qobject_cast<TPrintOptForm*>(modal);
      ASSERT_NE(options, nullptr);
      QTest::mouseClick(options->TextFileBtn, Qt::LeftButton);
    });
    nations->PrintBtn->click();
    nations->DoneBtn->click();
  });
  QTest::mouseClick(window->WhereButton, Qt::LeftButton);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(fs::exists(file)) << ui.LastText();
  std::string text;
  ASSERT_TRUE(ReadWholeFile(file, text));
  // Each nation of the range, alphabetically, in the copy of the list.
  std::sort(names.begin(), names.end());
  size_t at = 0;
  for (const std::string& name : names) {
    at = text.find(name, at);
    EXPECT_NE(at, std::string::npos) << name << " in\n" << text;
  }
  EXPECT_EQ(ui.LastText(), "File " + file.string() + " written");
  state.RangeList.clear();
  state.RangeDataLoaded = false;
}

}  // namespace
}  // namespace quillo
