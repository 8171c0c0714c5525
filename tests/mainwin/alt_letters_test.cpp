// Every window the menus reach, in quillo and the three other programs,
// checked for its Alt letters: each enabled button, check box, radio button
// and menu item has an underlined letter that no other control of its
// window (or item of its menu) has. On the same walk each field the user
// types in is checked for the text gate, the rule chosen for it, and where
// its notice stands (tests/support/text_gate_check.h). The windows are opened as a user opens
// them: quillo's menu items, keys and buttons are run on the builder's
// sample data set with the real shared dialogs, and the buttons of each
// window that open further windows are pressed in turn. A failure lists the
// faults window by window.
#include "tests/support/alt_letters.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_status_form.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/update_form.h"
#include "core/files/sighting_file.h"
#include "data/home_builder.h"
#include "entry/windows/name_form.h"
#include "exchange/windows/archive_viewer_window.h"
#include "exchange/windows/stream_list_form.h"
#include "mainwin/bird_select_form.h"
#include "mainwin/data_set_forms.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_gate_check.h"
#include "tests/support/whole_text.h"
#include "tests/tools/lifton/old_set_fixture.h"
#include "tools/backup/unzipper_window.h"
#include "tools/backup/zipper_window.h"
#include "tools/lifton/windows/convert6_form.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Controls that carry no letter or key of their own, by window, with what a
// keyboard user has instead.
const std::map<std::string, std::set<QString>>& PassedOver() {
  static const std::map<std::string, std::set<QString>> passed = {
      // The popup holds only keys and never opens.
      {"quillo::TQloMain", {"MainPopup"}},
      // The value panels repeat their button, which has the letter; "ss"
      // has only the S of Species.
      {"quillo::TListCritform",
       {"SpeciesPanel", "FromPanel", "ToPanel", "PlacePanel", "AttPanel", "KeyPanel", "SSBtn"}},
      {"quillo::TRptCritForm",
       {"FromPanel", "ToPanel", "PlacePanel", "ChecklistPanel", "AttPanel", "KeyPanel"}},
      // The date is typed, month, day and year in turn: Up and Down step the
      // field, the month and year buttons repeat what is typed, Esc cancels;
      // Ditto is a glyph.
      {"quillo::TDateEntryForm",
       {"MonthEdit",     "DayEdit",       "YearEdit",     "MonthSpin",    "DaySpin",
        "YearSpin",      "CMonthSpin",    "CYearSpin",    "CancelButton", "DittoBtn",
        "SpeedButton1",  "SpeedButton2",  "SpeedButton3", "SpeedButton4", "SpeedButton5",
        "SpeedButton6",  "SpeedButton7",  "SpeedButton8", "SpeedButton9", "SpeedButton10",
        "SpeedButton11", "SpeedButton12", "ThisYrBtn",    "LastYrBtn"}},
      // Ditto is Ctrl+P or Ctrl+'; the quantity is typed; the characters to
      // put in follow the comment in the tab order.
      {"quillo::TCommentForm", {"SpinButton1", "DittoBtn", "CharBox"}},
      // The buttons beside the names put the keys in them: English Name,
      // Latin Genus, Latin Species; N's caption is the one character it types.
      {"quillo::TBNameForm", {"NBtn", "EnglishEdit", "GenusEdit", "SpeciesEdit"}},
      // Each list sits beside the buttons that work on it and is reached by
      // Tab (checklists first, then the handheld's databases).
      {"quillo::TPalmForm", {"PalmImportList", "PalmCLList"}},
      {"quillo::TLegendForm", {"DittoBtn"}},
      // Arrows beside fields that are typed into.
      {"quillo::TSmDateForm", {"SpinUp", "SpinDown"}},
      {"quillo::TPrintOptForm",
       {"ColUp", "ColDown", "CopiesUp", "CopiesDown", "SizeUp", "SizeDown"}},
      {"quillo::TColumnForm", {"ScrollUpButton", "ScrollDownButton", "UpButton", "DownButton"}},
      // The caption is the one character it types.
      {"quillo::TNameForm", {"LowNTildeBtn"}},
  };
  return passed;
}

// Windows that are not checked: Qt's own dialogs (file, font, printer and
// information boxes) have the keys Qt gives them, the Yes/No question has
// Y and N, and the busy window has no controls to reach.
bool LeftOut(const QWidget* window) {
  for (const char* name :
       {"QFileDialog", "QMessageBox", "QFontDialog", "QPrintDialog", "QColorDialog", "QInputDialog",
        "QProgressDialog", "quillo::TConfirmMess", "quillo::TXWForm"})
    if (window->metaObject()->className() == std::string(name)) return true;
  return false;
}

// The faults of every window checked, by window class.
struct Findings {
  std::map<std::string, std::string> faults;
  std::map<std::string, std::string> gate_faults;
  // Fields whose notice would cover a control, a label or the window's edge.
  std::map<std::string, std::string> notice_faults;
  std::set<std::string> checked;

  void Check(QWidget* window) {
    if (LeftOut(window)) return;
    const std::string name = window->metaObject()->className();
    // With QUILLO_SHOT_DIR set, each window is saved once as a PNG there.
    if (const char* folder = std::getenv("QUILLO_SHOT_DIR"); folder && !checked.count(name))
      window->grab().save(QString(folder) + "/letters_" +
                          QString::fromStdString(name).remove("quillo::") + ".png");
    checked.insert(name);
    std::set<QString> pass_over;
    if (auto passed = PassedOver().find(name); passed != PassedOver().end())
      pass_over = passed->second;
    const test::AltLetterFaults found = test::CheckAltLetters(window, pass_over);
    if (!found.Empty()) faults[name] = test::DescribeAltLetterFaults(window, found);
    if (const std::string gate = test::TextGateFaults(window); !gate.empty())
      gate_faults[name] = gate;
    if (const std::string notice = test::TextGateNoticeFaults(window); !notice.empty())
      notice_faults[name] = notice;
  }
  std::string Report() const {
    std::string all;
    for (const auto& [name, text] : faults) all += text;
    return all;
  }
  std::string GateReport() const {
    std::string all;
    for (const auto& [name, text] : gate_faults) all += text;
    for (const auto& [name, text] : notice_faults) all += text;
    return all;
  }
  std::vector<std::string> Missing(const std::set<std::string>& expected) const {
    std::vector<std::string> missing;
    for (const std::string& name : expected)
      if (!checked.count(name)) missing.push_back(name);
    return missing;
  }
};

// Walks the windows that come up while a command runs: each is checked,
// its script (the buttons that open further windows) is run, and it is
// closed. Questions are answered from `answers`, then No.
class WindowCrawler {
 public:
  using Script = std::function<void(QWidget*)>;
  // `scripts` run the first time their window comes up in a command,
  // `every_time` each time.
  WindowCrawler(Findings& findings, std::map<std::string, Script> scripts,
                std::map<std::string, Script> every_time = {})
      : findings_(findings), scripts_(std::move(scripts)), every_time_(std::move(every_time)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(5);
  }
  std::deque<bool> answers;

  // Runs `command`, then visits what it left open without blocking.
  void Run(const std::function<void()>& command, QWidget* main_window) {
    command();
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != main_window && top->isVisible() && !top->inherits("QMenu") &&
          !top->inherits("quillo::TXWForm"))
        Visit(top);
  }

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->inherits("quillo::TXWForm")) return;
    in_hand_.removeAll(QPointer<QWidget>());
    if (in_hand_.contains(modal)) return;
    in_hand_.append(modal);
    QTimer::singleShot(0, modal, [this, modal] {
      Visit(modal);
      in_hand_.removeAll(modal);
    });
  }
  void Visit(QWidget* window) {
    if (auto* confirm = qobject_cast<TConfirmMess*>(window)) {
      const bool yes = !answers.empty() && answers.front();
      if (!answers.empty()) answers.pop_front();
      (yes ? confirm->YesButton : confirm->NoButton)->click();
      return;
    }
    findings_.Check(window);
    const std::string name = window->metaObject()->className();
    QPointer<QWidget> alive(window);
    if (auto script = every_time_.find(name); script != every_time_.end()) {
      script->second(window);
    } else if (auto first = scripts_.find(name);
               first != scripts_.end() && !scripted_.count(name)) {
      scripted_.insert(name);
      first->second(window);
    }
    if (!alive || !window->isVisible()) return;
    if (auto* message = qobject_cast<TQloMess*>(window)) {
      message->MessOKBtn->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
      dialog->reject();
      if (alive && dialog->isVisible()) dialog->done(QDialog::Rejected);
    } else {
      window->close();
    }
  }

  Findings& findings_;
  std::map<std::string, Script> scripts_;
  std::map<std::string, Script> every_time_;
  std::set<std::string> scripted_;
  QTimer timer_;
  QList<QPointer<QWidget>> in_hand_;
};

// Clicks the named buttons of a window in turn, each that is there and
// enabled; what each opens is visited before the next.
WindowCrawler::Script Clicks(std::vector<std::string> names) {
  return [names](QWidget* window) {
    QPointer<QWidget> alive(window);
    for (const std::string& name : names) {
      if (!alive || !window->isVisible()) return;
      auto* button = window->findChild<QAbstractButton*>(QString::fromStdString(name));
      if (button && button->isEnabled() && button->isVisibleTo(window)) {
        button->click();
        QApplication::processEvents();
      }
    }
  };
}

// Types `text` into the window's first field and clicks `button`.
WindowCrawler::Script TypeAndClick(QString text, std::string button) {
  return [text, button](QWidget* window) {
    if (auto* field = window->findChild<QLineEdit*>()) field->setText(text);
    Clicks({button})(window);
  };
}

// The buttons of each window that open further windows, pressed in turn
// wherever the window comes up.
std::map<std::string, WindowCrawler::Script> Scripts() {
  return {
      {"quillo::TListCritform", Clicks({"StoreBtn", "LoadBtn", "TripBtn", "PlaceButton",
                                        "AttButton", "KeyWordButton", "DateButton", "OKButton"})},
      // The listing itself, from the criteria's List.
      {"quillo::TSequenceForm", Clicks({"OKBtn"})},
      {"quillo::TListForm", Clicks({"EditBtn", "NoteBtn", "PrintButton", "ExportBtn"})},
      {"quillo::TEditForm", Clicks({"DateBtn", "PlaceBtn", "CommentBtn"})},
      {"quillo::TCommentForm", Clicks({"SSBtn", "AttributeButton", "KeyWordButton"})},
      {"quillo::TRptCritForm",
       Clicks({"StoreBtn", "LoadBtn", "CheckListBtn", "DateButton", "OKButton"})},
      // A set-up stored under a name: the list of stored set-ups.
      {"quillo::TReportNameForm", TypeAndClick("LETTERS", "OKBtn")},
      {"quillo::TPrintOptForm", Clicks({"LegendBtn"})},
      {"quillo::TPlacesTable",
       Clicks({"SeeButton", "AddButton", "NoteButton", "FilterBtn", "LinkButton"})},
      {"quillo::TTripForm", Clicks({"AddBtn", "EditBtn", "NoteBtn", "PrintBtn"})},
      {"quillo::TTripEditForm", Clicks({"DescriptionBtn", "PlaceBtn", "DateBtn", "KeyWordBtn"})},
      {"quillo::TAttrForm", Clicks({"AddBtn", "ManualBtn", "ListBtn"})},
      {"quillo::TKeyListForm", Clicks({"AddBtn", "ManualBtn", "ListBtn"})},
      {"quillo::TCLMenu", Clicks({"AddBtn"})},
      {"quillo::TSwapPlaceForm",
       Clicks({"ArgPlaceBtn", "ArgKeyBtn", "NewPlaceBtn", "NewKeyWordBtn", "HelpBtn"})},
      {"quillo::TManageForm", Clicks({"AddBtn"})},
      {"quillo::TChecklist", Clicks({"NatBtn"})},
      {"quillo::TBackupForm", Clicks({"HelpButton"})},
  };
}

// A command of the main window and what it needs to reach its windows:
// answers to its questions and scripts of its own, run each time their
// window comes up, in place of the usual.
struct Command {
  std::function<void()> run;
  std::deque<bool> answers = {};
  std::map<std::string, WindowCrawler::Script> scripts = {};
};

std::vector<QAction*> MenuItems(const QList<QAction*>& actions) {
  std::vector<QAction*> items;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    if (action->menu()) {
      for (QAction* item : MenuItems(action->menu()->actions())) items.push_back(item);
      continue;
    }
    items.push_back(action);
  }
  return items;
}

class AltLetters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(2));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    fs::copy(*home_ / "home", dir / "home", fs::copy_options::recursive);
    ChecklistServices checklists = MakeChecklistServices();
    InstallBirdNameWindow(checklists, real);
    InstallChecklistWindows(checklists);
    window = test::OpenOverRealDialogs(state, real, names, dir / "home", std::move(checklists));
    ASSERT_NE(window, nullptr);
    // Documents are read in the program's own reader.
    window->OpenLocal = [](const fs::path&) { return false; };
  }
  void TearDown() override { test::CloseOverRealDialogs(window); }

  // Selects the species named in the main list.
  void SelectSpecies(const std::string& english_name) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
      if (node->record.english_name != english_name) continue;
      window->View().ShowAtTop(node);
      window->View().SelectCell(0);
      return;
    }
    ADD_FAILURE() << english_name << " is not in the list";
  }
  // Runs a command of the main window through the windows it opens.
  void Run(Findings& findings, const std::string& name, const Command& command) {
    SCOPED_TRACE(name);
    WindowCrawler crawler(findings, Scripts(), command.scripts);
    crawler.answers = command.answers;
    crawler.Run(command.run, window.get());
  }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  // Sized as the programs keep their dialogs, for the notices' places.
  test::DialogsKeptFixed kept_fixed_;
  test::TempDir dir;
  AppState state;
  QtUiServices real;
  QtNameEntry names{real};
  std::unique_ptr<TQloMain> window;
};

test::TempDir* AltLetters::home_ = nullptr;

TEST_F(AltLetters, EveryWindowOfQuilloHasALetterForEachControl) {
  Findings findings;
  findings.Check(window.get());
  // Reports that go on to their viewer or the preview: the criteria's Run
  // (with the census dates asked first), then the print options' choice.
  const auto viewer = Clicks({"LegendBtn", "ViewerBtn"});
  const std::map<std::string, WindowCrawler::Script> census_viewer = {
      {"quillo::TRptCritForm", Clicks({"DateButton", "OKButton"})},
      {"quillo::TSmDateForm", Clicks({"OKBtn"})},
      {"quillo::TDateEntryForm", Clicks({"DateOKButton"})},
      {"quillo::TDayCountForm", Clicks({"OKBtn"})},
      {"quillo::TPrintOptForm", viewer}};
  const std::map<std::string, WindowCrawler::Script> run_to_viewer = {
      {"quillo::TRptCritForm", Clicks({"OKButton"})}, {"quillo::TPrintOptForm", viewer}};
  const std::map<std::string, Command> item_commands = {
      {"WorldCLSel", {{}, {}, {{"quillo::TPrintOptForm", viewer}}}},
      {"NACLSel",
       {{},
        {},
        {{"quillo::TPrintOptForm", Clicks({"PreviewBtn"})},
         {"quillo::TChoiceForm", Clicks({"OKBtn"})}}}},
      {"StateChecklistSummary", {{}, {}, {{"quillo::TPrintOptForm", viewer}}}},
      {"StateSummary", {{}, {}, run_to_viewer}},
      {"WorldSummary", {{}, {}, run_to_viewer}},
      {"Census12MonthsbyMonth1", {{}, {}, census_viewer}},
      {"Census10DaysbyDay1", {{}, {}, census_viewer}},
      // The counties of a state that has several.
      {"CountySummary1",
       {{},
        {},
        {{"quillo::TPlacesTable",
          [](QWidget* table) {
            auto* grid = table->findChild<QTableView*>("PlacesGrid");
            for (int row = 0; row < grid->model()->rowCount(); ++row)
              if (grid->model()->index(row, 0).data().toString().contains("Massachusetts"))
                grid->setCurrentIndex(grid->model()->index(row, 0));
            Clicks({"OKBtn"})(table);
          }},
         {"quillo::TRptCritForm", Clicks({"OKButton"})},
         {"quillo::TPrintOptForm", viewer}}}},
      // A trip added (its place and dates), then edited.
      {"Trips1",
       {{},
        {},
        {{"quillo::TPlacesTable", Clicks({"OKBtn"})},
         {"quillo::TDateEntryForm", Clicks({"DateOKButton"})}}}},
      // The scan of the sightings, offered after the certification.
      {"CertifyDataSet1", {{}, {true, true}}},
  };

  // Each menu item, on a species with subspecies as most commands want.
  const std::set<std::string> left_alone = {
      "Exit1",                     // ends the program
      "ImportVersion5Data",        // closes it and starts the converter
      "RestructureSightingFile1",  // rewrites the sighting file and ends the program
  };
  for (QAction* item : MenuItems(window->menuBar()->actions())) {
    const std::string name = item->objectName().toStdString();
    if (name.empty() || left_alone.count(name)) continue;
    SelectSpecies("Canada Goose");
    if (!item->isEnabled()) continue;
    Command command;
    if (auto own = item_commands.find(name); own != item_commands.end()) command = own->second;
    command.run = [item] { item->trigger(); };
    Run(findings, name, command);
  }

  // The buttons and keys of the main window that open windows.
  auto key = [this](const char* name) {
    return [this, name] { window->findChild<QAction*>(name)->trigger(); };
  };
  auto click = [](QAbstractButton* button) { return [button] { button->click(); }; };
  // A sighting recorded up to its confirmation, whose buttons are pressed.
  const std::map<std::string, WindowCrawler::Script> recording = {
      {"quillo::TDateEntryForm", Clicks({"DateOKButton"})},
      {"quillo::TPlacesTable", Clicks({"OKBtn"})},
      {"quillo::TCommentForm", Clicks({"OKButton"})},
      {"quillo::TRecConfirm", Clicks({"NoteBtn", "DateEditBtn", "PlaceEditBtn", "CommentBtn"})}};
  const std::vector<std::pair<std::string, Command>> commands = {
      {"MasterGridDblClick", {[this] { window->MasterGridDblClick(); }, {}, recording}},
      {"JumpButton", {click(window->JumpButton)}},
      {"WhereButton", {click(window->WhereButton)}},
      {"SubSpeciesBtn", {click(window->SubSpeciesBtn)}},
      {"FindButton", {click(window->FindButton)}},
      {"LatLongKey", {key("LatLongKey")}},
      {"EBirdExportKey", {key("EBirdExportKey")}},
  };
  for (const auto& [name, command] : commands) {
    SelectSpecies("Canada Goose");
    Run(findings, name, command);
  }

  EXPECT_TRUE(findings.faults.empty()) << findings.Report();
  EXPECT_TRUE(findings.gate_faults.empty() && findings.notice_faults.empty())
      << findings.GateReport();
  const std::set<std::string> expected = {"quillo::TAttEnter",          "quillo::TAttList",
                                          "quillo::TAttention",         "quillo::TAttrForm",
                                          "quillo::TBNameForm",         "quillo::TBackupForm",
                                          "quillo::TBigKeyForm",        "quillo::TCLMenu",
                                          "quillo::TChecklist",         "quillo::TChoiceForm",
                                          "quillo::TColumnForm",        "quillo::TCommentForm",
                                          "quillo::TContSelForm",       "quillo::TCountyForm",
                                          "quillo::TDateEntryForm",     "quillo::TDayCountForm",
                                          "quillo::TDescEditForm",      "quillo::TDocumentViewer",
                                          "quillo::TEditForm",          "quillo::TFamilyForm",
                                          "quillo::TFieldNoteForm",     "quillo::THelpForm",
                                          "quillo::TKeyListForm",       "quillo::TKeyWordForm",
                                          "quillo::TLatLongForm",       "quillo::TLegendForm",
                                          "quillo::TListCritform",      "quillo::TListForm",
                                          "quillo::TManageForm",        "quillo::TMatchWMForm",
                                          "quillo::TNameForm",          "quillo::TNewAttForm",
                                          "quillo::TPListForm",         "quillo::TPalmForm",
                                          "quillo::TPlacesTable",       "quillo::TPrintOptForm",
                                          "quillo::TQloMain",           "quillo::TQloMess",
                                          "quillo::TReNumberForm",      "quillo::TRecConfirm",
                                          "quillo::TReportForm",        "quillo::TReportNameForm",
                                          "quillo::TRptCritForm",       "quillo::TSSSelectForm",
                                          "quillo::TSavSpecForm",       "quillo::TScanContsForm",
                                          "quillo::TSeeForm",           "quillo::TSequenceForm",
                                          "quillo::TSmDateForm",        "quillo::TSpawnForm",
                                          "quillo::TSpreadForm",        "quillo::TStartUpForm",
                                          "quillo::TStoredListingForm", "quillo::TStoredReportForm",
                                          "quillo::TSumForm",           "quillo::TSwapPlaceForm",
                                          "quillo::TTripEditForm",      "quillo::TTripForm",
                                          "quillo::TWorldListForm",     "quillo::TeBirdForm"};
  EXPECT_EQ(findings.Missing(expected), std::vector<std::string>{});
}

// Windows the sample data set does not lead to (a band code of several
// species, nation ranges, a stream in memory, a finished backup, an update
// file, a new data set being copied), made as the program makes them.
TEST_F(AltLetters, WindowsOfOtherDataHaveALetterForEachControl) {
  Findings findings;
  auto sightings = MakeDataSetSightingFile(state, real);
  SpeciesNode* goose = nullptr;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.english_name == "Canada Goose") goose = node;
  ASSERT_NE(goose, nullptr);
  ChecklistStatusFlags flags;
  const fs::path listing = dir / "STREAMLI.TXT";
  std::ofstream(listing) << "A listing\r\n";
  fs::create_directories(dir / "copied");
  const fs::path archive = dir / "SAMPLE.QLZ";
  ASSERT_TRUE(test::MakeArchive(archive, {{"MASTER.QLO", "m"}, {"NOTES.TXT", "n"}}));
  const std::vector<std::function<QDialog*()>> makers = {
      [] {
        return new TSpeciesSelectForm({"Mallard", "Mottled Duck"}, false);
      },
      [&] { return new TNatList(state, real, *goose, flags); },
      [&] { return new TStreamListForm(real, listing, 1); },
      [&] { return new TViewArchiveForm(real, archive, state.DataDir); },
      [&] { return new TCopyForm(state.DataDir, dir / "copied", false); },
      [&] {
        auto* form = new TUpdateForm(state, real, *sightings);
        form->FormActivate();
        return form;
      },
  };
  for (const auto& make : makers) {
    WindowCrawler crawler(findings, Scripts());
    crawler.Run([&] { std::unique_ptr<QDialog>(make())->exec(); }, window.get());
  }
  EXPECT_TRUE(findings.faults.empty()) << findings.Report();
  EXPECT_TRUE(findings.gate_faults.empty() && findings.notice_faults.empty())
      << findings.GateReport();
  EXPECT_EQ(
      findings.Missing({"quillo::TSpeciesSelectForm", "quillo::TNatList", "quillo::TStreamListForm",
                        "quillo::TViewArchiveForm", "quillo::TCopyForm", "quillo::TUpdateForm"}),
      std::vector<std::string>{});
}

// archiver, restorer and lifton: their windows and what their buttons open.
TEST_F(AltLetters, TheWindowsOfTheOtherProgramsHaveALetterForEachControl) {
  Findings findings;
  test::ScriptedUi ui;
  ui.FormsReady = true;
  const fs::path old_set = dir / "OLD5";
  test::WriteVersion5Set(old_set, 3);
  fs::create_directories(dir / "NEW6");
  std::ofstream(dir / "NEW6" / "MASTER.QLO") << "m";
  fs::create_directories(dir / "usb");
  TZipper zipper(ui, state.ProgDir, state.DataDir.string());
  zipper.DestinationTreeFolderSelected(QString::fromStdString((dir / "usb").string()));
  TUnZipper unzipper(ui, state.ProgDir, state.DataDir.string());
  lifton::TConvert6Form convert(ui, state.ProgDir, dir / "NEW6");
  convert.ChooseFolder = [&]() -> std::optional<fs::path> { return old_set; };
  convert.OpenWithDesktop = [](const QUrl&) { return false; };
  // A backup, then its archive; the conversion's instructions, then its
  // start as far as the question about quantities.
  const std::map<std::string, WindowCrawler::Script> scripts = {
      {"quillo::TZipper", Clicks({"BackUpBtn", "ViewArchiveBtn"})},
      {"quillo::lifton::TConvert6Form", Clicks({"InstructionBtn", "StartBtn"})},
  };
  for (QDialog* tool : std::initializer_list<QDialog*>{&zipper, &unzipper, &convert}) {
    WindowCrawler crawler(findings, scripts);
    crawler.Run([tool] { tool->exec(); }, window.get());
  }
  EXPECT_TRUE(findings.faults.empty()) << findings.Report();
  EXPECT_TRUE(findings.gate_faults.empty() && findings.notice_faults.empty())
      << findings.GateReport();
  EXPECT_EQ(
      findings.Missing({"quillo::TZipper", "quillo::TViewArchiveForm", "quillo::TUnZipper",
                        "quillo::lifton::TConvert6Form", "quillo::lifton::TCommentCheckForm"}),
      std::vector<std::string>{});
}

}  // namespace
}  // namespace quillo
