#pragma once
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ui/checklist_services.h"
#include "core/ui/report_services.h"
#include "core/ui/ui_services.h"
#include "entry/attribute_table.h"
#include "entry/date_entry.h"
#include "entry/key_words.h"
#include "entry/saved_birds.h"
#include "entry/trip_log.h"
#include "entry/windows/saved_birds_form.h"
#include "exchange/palm_exchange.h"
#include "mainwin/bird_list_view.h"
#include "mainwin/bird_search.h"
#include "mainwin/data_set_opening.h"
#include "mainwin/data_set_switch.h"
#include "mainwin/dialogs/nation_window.h"
#include "mainwin/jump_table.h"
#include "mainwin/master_edit_commands.h"
#include "mainwin/menu_commands.h"
#include "mainwin/sighting_entry.h"
#include "mainwin/sighting_windows.h"
#include "mainwin/start_up.h"
#include "mainwin/stream_commands.h"
#include "mainwin/utility_commands.h"
#include "reports/listings.h"
#include "reports/report_criteria_dialog.h"
#include "reports/report_generators.h"
#include "reports/windows/report_output_windows.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QTimer;
class QCloseEvent;

namespace quillo {

class HintSwitch;
class TListCritform;
class TListForm;
class TDocumentViewer;
class TSequenceForm;
class TRptCritForm;

// The main window: the species list in its grid, the search and scroll
// buttons, the two status panels and the data-set menu. The rules live in
// SpeciesListView, SpeciesSearch, list_texts, jump_table and data_sets.
class TQloMain : public QMainWindow {
  Q_OBJECT
 public:
  TQloMain(AppState& state, UiServices& ui, ChecklistServices checklists, NameEntryService& names,
           QWidget* parent = nullptr);
  ~TQloMain() override;

  // Checks the screen and loads the start-up data set; false when the
  // program must end (the messages have been shown).
  bool FormCreate(const std::function<void(int)>& progress = {});
  // Opens the loaded data set in full (the first activation, and each
  // switch). False when the program must end; it has been told to close.
  bool OpenDataSet();
  // The report engine's windows: the print options, the preview, and the
  // print calls of the listing window (its Print button calls
  // ReportOutput().PrintListing with the listing's record numbers).
  ReportOutputWindows& ReportOutput() { return *report_output_; }
  // The generators the Reports menu's criteria window runs, one per kind.
  ReportGenerators& Generators() { return report_generators_; }
  // The command line's requests and the splash window's Emergency button.
  void SetStartRequests(std::vector<std::string> arguments, bool emergency);

  // Leaving the data set.
  void MClick(const std::string& data_set);
  bool FormCloseQuery();
  void Exit1Click();
  void RestoreDataFromDiskette1Click();
  void ImportVersion5DataClick();
  void RestructureSightingFile1Click();
  // The checklist reports of kinds 3-5 from the Reports menu.
  void ChecklistReportClick(int kind);
  // A report of the Reports menu (kinds 3-11, 13, 14, 16, 20): the criteria
  // window or the report at once. False when no report may run now.
  bool RunReport(int kind);
  ReportCriteria& ReportCriteriaOf();
  // The criteria window, made at the first report that shows it.
  TRptCritForm* RptCritForm() const { return rpt_crit_form_; }
  // The Reports menu's items are enabled while their report is installed.
  void ShowReportItems();
  // The main window's place and list font, kept in the settings.
  void RecordWindowState(OptionsRecType& options) const;

  // Handlers, named for their controls.
  void FindButtonClick();
  void NextButtonClick();
  void CodeButtonClick();
  void JumpButtonClick();
  void WorldButtonClick();
  // Where the selected species belongs: its state (and nation) checklists.
  void WhereButtonClick();
  void LatinBtnClick();
  void FontBtnClick();
  void ScaleBtnClick();
  void ShowBirdNumbersClick();
  void AddNewDataSet1Click();
  // A double click or Enter on a cell of the list records a sighting.
  void MasterGridDblClick();
  void Initialize1Click();
  // Prepares the File menu's Initialize item for the selected cell.
  void File1Click();
  // The List button, F11 and "?": every sighting of the selected species.
  void ListButtonClick();
  void PeekBirdRecords();
  // The species listing that the List button runs on the selected species
  // without asking for criteria; false when it failed. The List button, F11
  // and "?" do nothing until one is installed.
  void SetSpeciesListing(std::function<bool()> listing);
  // The hot-spot window (F5 with a modifier) and the eBird export manager
  // (Ctrl+F7), installed by the parts of the program that carry them.
  std::function<void()> ShowHotSpots;
  std::function<void()> ShowEBirdManager;
  void DateButtonClick();
  void PlaceButtonClick();
  void CommentButtonClick();
  void CurrentDataPreference1Click();
  void SubSpeciesBtnClick();

  // Menu handlers, named for their items.
  void FileAttrMenClick();
  void FileKWMenClick();
  void PlacesZLISTMenClick();
  void ViewContinentsNations1Click();
  void Places1Click();
  void Checklists1Click();
  void Trips1Click();
  void BackUpClick();
  // eBird: the association manager (Utilities), the hot-spot window (F5
  // with a modifier) and the export of the last listing (Ctrl+F7).
  void ManageeBirdAssociations1Click();
  void LatLongKeyPress();
  void EBirdExportKeyPress();
  // What the listing window's eBird Export calls: the export window, or the
  // refusal on a compact screen with large fonts.
  EBirdExportCall EBirdExport();
  void ASchnurdleClick();
  void UseNumbersforCensusMonths1Click();
  void ListCommentsinBlack1Click();
  void ListCommentsinNavy1Click();
  void NAStartMenClick();
  void CLStartMenuClick();
  void BBSOptionClick();
  void DateEntryOKFocus1Click();
  void JournalLastClick();
  void WriteRunClick();
  void QuantityFocusClick();
  void EndemicsCharClick(uint8_t endemics_character);
  void RebuildFieldNoteIndexes1Click();
  void StartSightingRecordStream1Click();
  void SuspendSightingRecordStream1Click();
  void ClearSightingRecordStream1Click();
  void WriteStreamtoFile1Click();
  void ReadStreamfromFile1Click();
  void InsertRecordsfromStream1Click();
  void ViewCurrentStreamInMemory1Click();
  void RSFMenClick();
  // "Palm Operations" and the exchange it works with (kept for the run).
  void PalmOperations2Click();
  PalmExchange& Palm();
  void SaveSpeciesforEdit1Click();
  // The red X: ends checklist marking or a species pick.
  void AbortButtonClick();
  // The red X and its labels follow the marking and picking state.
  void ShowMarkingControls();
  // The species put aside for the record editor, kept for the whole run.
  SavedSpecies& Saved() { return *saved_species_; }
  // The real date, place and comment windows for the record editor.
  RecordEditHooks RecordEditing() { return sighting_windows_->RecordEditing(); }
  void FindDupMenClick();
  void CertifyDataSet1Click();
  // The mass place change's View: the listing, modal, until it is closed.
  bool ListPlaceSwapRecords(int16_t place, const std::string& key_word);
  void ReindexSubspeciesData1Click();
  void CreateWorldBandcodeFiles1Click();
  void RenumberMasterChecklist1Click();
  void CheckWorldRangeData1Click();
  void UpdateMasterClick();
  void MassPlaceChange1Click();
  void ViewDocumentsClick(DocumentsItem item);
  void RunningJournalMenClick();
  void Contents1Click();
  // F1 in any window, and the Help buttons: the guide at `anchor`, in the
  // program's own reader over `over` (the window F1 was pressed in).
  void ShowGuideChapter(QWidget* over, const QString& anchor);
  void AboutQuillo61Click();
  void MainPopupPopup();
  void AltMPopClick();

  // The places table as the program's place picker: the place number
  // chosen, 0 when cancelled.
  // Opens on `start_place` when given (a place chosen before). `accept`,
  // when given, checks a chosen place; refused, the table stays open.
  int ShowPlacesTable(int start_place = 0, std::function<bool(int place_number)> accept = nullptr);
  // The listings: the criteria dialog (shown modally; a species pick closes
  // it and the main list's double click or the red X brings it back) and
  // every kind of listing through RunListing.
  Listings& ListingsOf() { return *listings_; }
  // The listing window (created once, shown by each listing).
  TListForm& ListForm() { return *list_form_; }
  void JournalMenuClick();
  void Listings1Click();
  void ShowListCriteria();
  TListCritform* ListCritForm() const { return crit_form_; }
  TSequenceForm* SequenceForm() const { return sequence_form_; }
  // The data set's attribute and key-word tables, loaded at its opening.
  AttributeTableType& Attributes() { return attributes_; }
  KeyWordTableType& KeyWords() { return key_words_; }

  // Opens a local file or folder with the desktop's program for it; false
  // when the desktop could not. Tests replace it.
  std::function<bool(const std::filesystem::path&)> OpenLocal;
  // Asks for a stream file to write (`save`) or read; empty when cancelled.
  // Tests replace it.
  std::function<std::filesystem::path(bool save)> PickStreamFile;

  void EditClick();
  void AddSpecies1Click();
  void AddFamily1Click();
  void DeleteSpecies1Click();
  MasterEditCommands& EditCommands() { return *edit_commands_; }

  SpeciesListView& View() { return view_; }
  SpeciesSearch& Search() { return search_; }
  SightingEntry& Entry() { return *entry_; }
  const std::vector<std::string>& DataSets() const { return data_sets_; }
  DataSetOpening& Opening() { return *opening_; }
  // The recording of sightings fills these in (Journal, stream, entry state).
  SessionHooks& Session() { return session_; }
  const std::vector<QAction*>& DataSetActions() const { return data_set_actions_; }

  QTableWidget* MasterGrid;
  QScrollBar* ScrollBar1;
  QLabel* LatinPanel;
  QLabel* InfoPanel;
  // The selected row's species and line numbers, shown beside the seen count
  // while "Show Bird Numbers" is on.
  QLabel* NumberPanel;
  QPushButton* FindButton;
  QPushButton* NextButton;
  QPushButton* CodeButton;
  QPushButton* JumpButton;
  QPushButton* WorldButton;
  QPushButton* ListButton;
  QPushButton* WhereButton;
  QPushButton* SubSpeciesBtn;
  QPushButton* ScrollUpButton;
  QPushButton* ScrollDownButton;
  QPushButton* UpButton;
  QPushButton* DownButton;
  QPushButton* FontBtn;
  QPushButton* ScaleBtn;
  QPushButton* LatinBtn;
  QPushButton* AbortButton;
  QLabel* ClickLabel;
  QLabel* CancelLabel;
  QLabel* Streamlabel;
  QPushButton* DateButton;
  QPushButton* PlaceButton;
  QPushButton* CommentButton;
  QMenu* File1;
  QAction* Initialize1;
  QAction* StartSightingRecordStream1;
  QAction* SuspendSightingRecordStream1;
  QAction* ClearSightingRecordStream1;
  QAction* WriteStreamtoFile1;
  QAction* ReadStreamfromFile1;
  QAction* InsertRecordsfromStream1;
  QAction* ViewCurrentStreamInMemory1;
  QAction* AddNewDataSet1;
  QAction* CurrentDataPreference1;
  QAction* DisplayLatinNames1;
  QAction* ShowBirdNumbers1;
  QAction* Import5Data1;
  QAction* ShowHints1;
  QAction* UseNumbersforCensusMonths1;
  QAction* ListCommentsinBlack1;
  QAction* ListCommentsinNavy1;
  QAction* NAStartMen;
  QAction* CLStartMenu;
  QAction* BBSOption;
  QAction* DateEntryOKFocus1;
  QAction* JournalLast;
  QAction* WriteRun;
  QAction* QuantityFocus;
  QAction* PeriodChar;
  QAction* ExclaimChar;
  QAction* NoneChar;
  QAction* DotChar;
  QAction* ViewREADMEInfoTaxonPDFDocuments1;
  QAction* ViewAnyPDFMen;
  QAction* ViewRTFMen;
  QAction* ViewHTMMen;
  QAction* Contents1;
  QAction* SearchforHelpon1;
  QAction* HowtoUseHelp1;
  // Enabled while the data set holds an update file (MASTER.UPD).
  QAction* UpdateMaster = nullptr;
  QMenu* MainPopup;
  QMenu* Edit1;
  QAction* AddSpecies1;
  QAction* AddFamily1;
  QAction* EditSpecies1;
  QAction* DeleteSpecies1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildWindow();
  void BuildMenus();
  void BuildFileMenu();
  void BuildOptionsMenu();
  void BuildUtilitiesMenu();
  void BuildHelpAndPopup();
  // A menu item; without a handler it is disabled, waiting for the part of
  // the program that carries it out.
  QAction* Item(QMenu* menu, const char* name, const QString& caption,
                std::function<void()> handler = {}, const QKeySequence& keys = {});
  QAction* Toggle(QMenu* menu, const char* name, const QString& caption,
                  std::function<void()> handler);
  // `handler` as the command `name` of the menu runs: its messages belong to
  // the guide's chapter about it (GuideCommandTable), if it has one.
  std::function<void()> AsGuideWork(const char* name, std::function<void()> handler);
  // The check marks and captions of the Options menu from the settings.
  void ShowOptionItems();
  // Items enabled by what there is to open.
  void RefreshDocumentItems();
  void LoadEntryTables();
  TripLogHooks TripHooks();
  ListCriteriaHooks ListingCriteriaHooks();
  ReportCriteriaHooks ReportCritHooks();
  void InstallChecklistGenerator();
  void ConnectReportItems(QMenu* reports);
  void ReportMenuClick(int kind);
  void CountySummary1Click();
  void CurrentPrintOptionsDefault1Click();
  void SetDefaultPrintOptions1Click();
  FixedEntry CurrentFix() const;
  bool OpenWithDesktop(const std::filesystem::path& path);
  // The guide and the documents items: the desktop's program, else the
  // program's own reader; false (after a message) when neither can.
  // `in_reader` tells which showed it.
  bool OpenDocument(const std::filesystem::path& path, bool* in_reader = nullptr);
  // The reader to show a document in for `over`: that reader itself, one of
  // its own over a modal window, else the main window's.
  TDocumentViewer* ReaderFor(QWidget* over);
  void FillDataSetMenu();
  void DrawGrid();
  void ShowSelectionInfo();
  void ShowModeTitle();
  void SetScrollRange();
  void SetListFontSize();
  void FocusMainList();
  bool GridKeyDown(QKeyEvent* event);
  bool FormKeyPress(QKeyEvent* event);
  void StartRepeat(std::function<void()> step, bool paging);
  void StopRepeat();
  void RepeatTick();
  void ShowScreenInfo();
  OpeningHooks MakeOpeningHooks();
  void ShowOpenedList();
  void ShowFixButtons();
  // The caption's counts and the scroll range after the list was edited.
  void AfterMasterEdit();
  UtilityHooks MakeUtilityHooks();
  void ResetMarkingLabels();
  // Esc during a species pick for the listing criteria or checklist marking:
  // true when it ended one.
  bool EscapePick();
  // Ran&ge with range data, else StateCL; Alt+G either way.
  void ShowWhereButton();
  // The bird-number panel as the option "Show Bird Numbers" stands.
  void ShowBirdNumberPanel();
  // After the checklist menu or an invoke: the list of the mode it left,
  // its marks, the caption's counts and the marking controls.
  void ShowChecklistChoice();
  // The stream label and the stream items follow the stream.
  void ShowStreamState();
  std::filesystem::path AskStreamFile(bool save);

  AppState& state_;
  UiServices& ui_;
  ChecklistServices checklists_;
  NameEntryService& names_;
  AttributeTableType attributes_;
  KeyWordTableType key_words_;
  EntryDates entry_dates_;
  StartChecklistItem start_checklist_;
  HintSwitch* hints_ = nullptr;
  bool large_fonts_ = false;
  std::unique_ptr<SpeciesPicker> picker_;
  SpeciesListView view_;
  SpeciesSearch search_;
  JumpTableModel jump_;
  std::unique_ptr<NationPicker> nations_;
  std::unique_ptr<DataSetOpening> opening_;
  SessionHooks session_;
  std::unique_ptr<QtSightingWindows> sighting_windows_;
  std::unique_ptr<ReportOutputWindows> report_output_;
  ReportServices report_services_;
  ReportGenerators report_generators_;
  std::unique_ptr<SightingEntry> entry_;
  std::unique_ptr<MasterEditCommands> edit_commands_;
  std::unique_ptr<QtSavedSpeciesWindow> saved_window_;
  std::unique_ptr<SavedSpecies> saved_species_;
  std::unique_ptr<Listings> listings_;
  std::unique_ptr<TListForm> list_form_;
  std::unique_ptr<PalmExchange> palm_;
  TListCritform* crit_form_ = nullptr;
  TSequenceForm* sequence_form_ = nullptr;
  std::unique_ptr<ReportCriteria> report_criteria_;
  TRptCritForm* rpt_crit_form_ = nullptr;
  std::vector<std::string> data_sets_;
  std::vector<QAction*> data_set_actions_;
  ScreenArea screen_;
  bool compact_screen_ = false;
  bool window_scaled_ = false;
  // Set while a document is first offered to the desktop: its failure is
  // not told, the program's own reader takes over.
  bool quiet_desktop_failure_ = false;
  QPointer<TDocumentViewer> reader_;
  std::function<bool()> species_listing_;
  bool drawing_ = false;
  // The opening is setting the marks again: the list shows no species and
  // no count of seen ones until it is done.
  bool list_held_ = false;
  int column_width_ = 434;
  int row_height_ = 26;
  QTimer* repeat_timer_;
  std::function<void()> repeat_step_;
  bool repeat_paging_ = false;
  int repeat_count_ = 0;
};

}  // namespace quillo
