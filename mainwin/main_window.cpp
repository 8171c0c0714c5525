/*
 * Builds and runs the program's main window: a fixed two-column grid of species rows with its own
 * scroll bar, command buttons, the Fix panel, status panels and the menu bar. Nearly every command
 * is handed to a helper object made in the constructor. The constructor wires those helpers to
 * each other and to AppState through callbacks and hook structs, and the destructor clears the
 * callbacks held in AppState. The grid shows whatever view_ holds: the view's Redraw and
 * SelectionChanged callbacks are DrawGrid and ShowSelectionInfo. FormCreate measures the screen
 * and loads the start-up data set. OpenDataSet opens through opening_, then reloads the print
 * preferences, entry tables and data-set menu.
 */
#include "mainwin/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>

#include "core/files/master_file.h"
#include "core/files/options.h"
#include "core/files/print_prefs.h"
#include "core/files/sighting_file.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/rules/stream_list.h"
#include "core/rules/taxon_lists.h"
#include "core/text/cp1252.h"
#include "core/text/flag_words.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "entry/record_confirm.h"
#include "entry/ssdata_file.h"
#include "entry/windows/attribute_forms.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/edit_form.h"
#include "entry/windows/key_word_forms.h"
#include "entry/windows/places_table.h"
#include "entry/windows/plist_form.h"
#include "entry/windows/ss_select_form.h"
#include "entry/windows/trip_window.h"
#include "exchange/listing_export.h"
#include "exchange/stream_exchange.h"
#include "exchange/stream_import.h"
#include "exchange/windows/association_windows.h"
#include "exchange/windows/backup_commands.h"
#include "exchange/windows/ebird_window.h"
#include "exchange/windows/palm_window.h"
#include "exchange/windows/stream_list_form.h"
#include "mainwin/bird_select_form.h"
#include "mainwin/data_set_forms.h"
#include "mainwin/data_sets.h"
#include "mainwin/dialogs/nation_window.h"
#include "mainwin/document_viewer.h"
#include "mainwin/family_form.h"
#include "mainwin/guide_help.h"
#include "mainwin/list_texts.h"
#include "mainwin/running_journal.h"
#include "platform/context_help.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"
#include "reports/census_report.h"
#include "reports/report_criteria.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/sequence_form.h"
#include "reports/windows/spread_form.h"
#include "reports/windows/stored_listing_forms.h"
#include "reports/windows/summary_windows.h"

namespace quillo {

namespace {

// Slot i of the view sits at row i % kRows and column i / kRows, so the list fills the first
// column top to bottom, then the second.
constexpr int kRows = SpeciesListView::kGridRows;
constexpr int kColumns = 2;
// A cell's text colour while it is selected, when it is not the style's.
constexpr int kSelectedTextRole = Qt::UserRole + 1;

// Draws a selected cell's text in the colour the cell asks for.
class MasterGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Runs for each cell paint. Only cells that stored a colour under kSelectedTextRole change the
  // highlighted text colour; the rest keep the style's.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant colour = index.data(kSelectedTextRole);
    if (colour.isValid())
      option->palette.setColor(QPalette::HighlightedText, colour.value<QColor>());
  }
};

// Each button gets an object name and a hint. The hint shows only while HintSwitch lets tool tips
// through.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);  // the list keeps the keys
  return button;
}

// A sunken, framed label for the status panels; the minimum height keeps an empty panel from
// collapsing.
QLabel* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setMinimumHeight(22);
  return panel;
}

}  // namespace

// "Show Hints": while off, no widget of the program shows its hint.
class HintSwitch : public QObject {
 public:
  using QObject::QObject;
  // Mirrors Options.ShowHints; ShowOptionItems sets it each time the option items are refreshed.
  bool show = true;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter is installed on the whole application, so swallowing ToolTip events here silences
    // every widget's hint at once. All other events pass on.
    if (!show && event->type() == QEvent::ToolTip) return true;
    return QObject::eventFilter(watched, event);
  }
};

TQloMain::TQloMain(AppState& state, UiServices& ui, ChecklistServices checklists,
                   NameEntryService& names, QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      ui_(ui),
      checklists_(std::move(checklists)),
      names_(names),
      picker_(std::make_unique<QtSpeciesPicker>(large_fonts_, this)),
      view_(state),
      search_(state, ui, view_, names, *picker_) {
  setObjectName("QloMain");
  setWindowTitle("Quillo Version 6");
  // A one-shot timer that RepeatTick starts again after each step. This gives the held scroll
  // buttons their auto-repeat.
  repeat_timer_ = new QTimer(this);
  repeat_timer_->setSingleShot(true);
  connect(repeat_timer_, &QTimer::timeout, this, [this] { RepeatTick(); });
  BuildWindow();
  BuildMenus();
  // Whatever window or question closes, the keys come back to the window
  // beneath; here, to the main list.
  SetMainControl(this, MasterGrid);
  HandKeysBackOnClose(this);
  // Keys typed on while a window opens (".", "/", Enter and the text at
  // once) reach its field.
  KeepKeysTypedAhead();
  // From here on, a change in view_ redraws the grid and refreshes the panels.
  view_.Redraw = [this] { DrawGrid(); };
  view_.SelectionChanged = [this] { ShowSelectionInfo(); };
  search_.FocusList = [this] { FocusMainList(); };
  // nations_ is made before opening_, which is given a reference to it.
  nations_ = std::make_unique<QtNationPicker>(ui_, state_.NationTable);
  opening_ = std::make_unique<DataSetOpening>(state_, ui_, checklists_, jump_, *nations_);
  // Closing from inside a step waits until the step has returned.
  state_.CloseProgram = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
  // A normal close uses the same deferred close.
  state_.CloseNormally = state_.CloseProgram;
  // The checklist code picks places and shows the Z-LIST through these.
  state_.PickPlace = [this] { return ShowPlacesTable(); };
  // The checklist code reaches the Z-LIST form through this callback, the same as the File menu
  // item.
  state_.ShowZListWindow = [this] { PlacesZLISTMenClick(); };
  state_.ListPlaceRecords = [this](int16_t place, const std::string& key_word) {
    return ListPlaceSwapRecords(place, key_word);
  };
  // Captures this, not the current OpenLocal, so a later assignment to OpenLocal is what runs. An
  // empty OpenLocal gives false.
  state_.OpenLocal = [this](const std::filesystem::path& path) {
    return OpenLocal && OpenLocal(path);
  };
  state_.OpenDocument = [this](const std::filesystem::path& path, bool* in_reader) {
    return OpenDocument(path, in_reader);
  };

  sighting_windows_ = std::make_unique<QtSightingWindows>(state_, ui_, names_, this);
  report_output_ = std::make_unique<ReportOutputWindows>(state_, ui_, this);
  // Reads the OpenLocal member when it runs; the constructor assigns it further down.
  report_output_->OpenLocal = [this](const std::filesystem::path& path) { return OpenLocal(path); };
  InstallChecklistGenerator();
  report_services_.GetPrintOptions = [this](AppState&, UiServices&, int kind) {
    return report_output_->GetNoteOptions(kind);
  };
  report_services_.PrintNote = [this](AppState&, UiServices&,
                                      const std::vector<std::string>& lines) {
    return report_output_->PrintNote(lines);
  };
  sighting_windows_->SetReportServices(&report_services_);
  // The census tables (kinds 8-11), with the census spreadsheet as their viewer.
  report_generators_.distribution = [this, table = std::make_shared<SpeciesNodeTable>()](
                                        PrintOptType& options, ReportCritType& criteria,
                                        uint8_t kind) {
    // A copy of the devices with its own ShowViewer, so census runs show the spreadsheet without
    // changing report_output_'s devices.
    ReportDevices devices = report_output_->devices;
    devices.ShowViewer = [this](int k, const ReportRun& run, const ReportInput& input) {
      // Uses the run's own input file when it names one, else the default input file for the
      // report kind.
      const std::filesystem::path file =
          input.file.empty() ? ReportInputFile(state_, k) : input.file;
      return ShowSpreadsheet(state_, ui_, k, run.title1, run.title2, input.census, file, this,
                             report_output_->devices.HasPrinter);
    };
    // The node table is made once, when this generator is built, and every census run reuses it
    // through the captured shared pointer.
    CensusSetup setup;
    setup.list = &state_.WorldList;
    setup.table = table.get();
    setup.day_count = state_.SpreadDayCount;
    setup.dots = state_.CensusDots;
    setup.use_numbers = state_.Options.UseNums;
    return BuildDistributionReport(state_, ui_, devices, opening_->Sightings(), options, criteria,
                                   kind, setup, &report_output_->report_state);
  };
  // The nation list's Print: the list was written to "NATLIST.TXT" first.
  state_.PrintNationList = [this](int lines, const std::string& title) {
    PrintOptType options;
    // Nothing is printed when the print options dialog is not confirmed.
    if (!report_output_->GetPrintOptions(kRangeByNation, options)) return;
    report_output_->Print(kRangeByNation, ReportInput{}, options, lines, title, "");
  };
  // The state, world and county summaries with their windows.
  auto summaries = std::make_shared<SummaryWindows>(state_, ui_, *report_output_, this);
  // The three summaries share one SummaryWindows, kept alive by the shared pointer each lambda
  // holds.
  report_generators_.state_summary = [this, summaries](PrintOptType& options,
                                                       ReportCritType& criteria, uint8_t kind) {
    return summaries->StateSummary(opening_->Sightings(), options, criteria, kind);
  };
  report_generators_.world_summary = [this, summaries](PrintOptType& options,
                                                       ReportCritType& criteria, uint8_t kind) {
    return summaries->WorldSummary(opening_->Sightings(), options, criteria, kind);
  };
  report_generators_.county_summary = [this, summaries](PrintOptType& options,
                                                        ReportCritType& criteria, uint8_t kind) {
    return summaries->CountySummary(opening_->Sightings(), options, criteria, kind);
  };
  // The hooks are moved into entry_, so they must be complete before it is made.
  SightingEntryHooks hooks;
  // After an entry, the grid is refilled and the title and panels are shown again, since marks and
  // counts may have changed.
  hooks.Redraw = [this] {
    view_.FillMasterGrid();
    ShowModeTitle();
    ShowSelectionInfo();
  };
  hooks.ScrollToHeading = [this](SpeciesNode* heading) { view_.ShowAtTop(heading); };
  hooks.FixButtonsChanged = [this] { ShowFixButtons(); };
  hooks.ShowListCriteria = [this] { ShowListCriteria(); };
  // entry_ takes the dialogs and confirm view from sighting_windows_, so that object must exist
  // first.
  entry_ = std::make_unique<SightingEntry>(state_, ui_, sighting_windows_->Dialogs(),
                                           sighting_windows_->ConfirmView(), std::move(hooks));
  MasterEditHooks edit_hooks;
  edit_hooks.MarkingEnded = [this] { ShowMarkingControls(); };
  edit_hooks.ReleaseFixes = [this] { entry_->ClearFixButtons(); };
  edit_hooks.ShowListingCriteria = [this] { ShowListCriteria(); };
  edit_commands_ =
      std::make_unique<MasterEditCommands>(state_, ui_, checklists_, view_, std::move(edit_hooks));
  // saved_window_ is made first because saved_species_ takes it by reference.
  saved_window_ = std::make_unique<QtSavedSpeciesWindow>(ui_);
  saved_species_ = std::make_unique<SavedSpecies>(*saved_window_);
  ListingHost listing_host;
  listing_host.ShowCriteria = [this] { ShowListCriteria(); };
  listing_host.ReleaseFixes = [this] { entry_->ClearFixButtons(); };
  listing_host.ShowListing = [this](ListingResult result) {
    // Listed from the criteria, the listing is their window's own: their
    // modal loop then lets it take input, and it stays in front of them.
    // A listing on show keeps its owner (a new parent would make a new window).
    QWidget* owner = crit_form_ && crit_form_->isVisible() ? static_cast<QWidget*>(crit_form_)
                                                           : static_cast<QWidget*>(this);
    // A new owner is set only while the listing is hidden, and the form's current window flags are
    // passed along with it.
    if (!list_form_->isVisible() && list_form_->parentWidget() != owner)
      list_form_->setParent(owner, list_form_->windowFlags());
    list_form_->ShowListing(std::move(result));
  };
  listing_host.CloseListing = [this] {
    // Closes only a listing whose logic reports it open, so the hook may be called in any state.
    if (list_form_->Logic().IsOpen()) list_form_->CloseListing();
  };
  // The criteria hooks are built now, but their lambdas read crit_form_ only when called, after
  // ShowListCriteria may have made it.
  listings_ = std::make_unique<Listings>(state_, ui_, ListingCriteriaHooks(), listing_host);
  // list_form_ is built on listings_, so it comes after it.
  list_form_ = std::make_unique<TListForm>(state_, ui_, *listings_, this);
  ListingWindowHooks& list_hooks = list_form_->LogicHooks();
  list_hooks.EditRecord = [this](SightingRecType& record, RecordEditFlags& flags) {
    // A record-edit window made for each call and gone when the edit returns.
    QtRecordEditWindow window(ui_);
    return EditSightingRecord(state_, ui_, *nations_, *saved_species_, RecordEditing(), window,
                              record, flags);
  };
  list_hooks.EditNote = [this](int32_t& note, const std::string& title,
                               const std::string& subtitle) {
    sighting_windows_->Dialogs().EditFieldNote(note, title, subtitle);
  };
  list_hooks.ShowScanNote = [this](int32_t number, NoteRecType& note) {
    sighting_windows_->ShowScannedNote(number, note);
  };
  // Recomputed marks change the seen prefixes and counts, so the grid, title and panels are
  // redrawn.
  list_hooks.MarksRecomputed = [this] {
    view_.FillMasterGrid();
    ShowModeTitle();
    ShowSelectionInfo();
  };
  ListFormHooks& form_hooks = list_form_->Hooks();
  form_hooks.FinishPalmImport = [this] { Palm().FinishPalmImport(); };
  form_hooks.Print = [this](const std::vector<int32_t>& records, const std::string& title1,
                            const std::string& title2, bool notes_only) {
    return report_output_->PrintListing(listings_->File(), records, title1, title2, notes_only);
  };
  form_hooks.ExportText = [this](const std::vector<int32_t>& records,
                                 const std::filesystem::path& path) {
    SightingFile& file = listings_->File();
    // Both exports open the listing's sighting file when it is closed. They give false before
    // writing anything if it cannot be opened.
    if (!file.IsOpen() && !file.OpenSF()) return false;
    return ExportSightingsText(state_, ui_, file, records, path);
  };
  form_hooks.ExportStream = [this](const std::vector<int32_t>& records,
                                   const std::filesystem::path& path) {
    SightingFile& file = listings_->File();
    if (!file.IsOpen() && !file.OpenSF()) return false;
    return ExportSightingsStream(state_, ui_, file, records, path);
  };
  // The listing's eBird export: its records and its criteria's place and
  // dates, kept for the main list's Ctrl+F7 too.
  form_hooks.ExportEBird = [this](const std::vector<int32_t>& records) {
    EBirdListingType listing;
    listing.records = records;
    // Place and dates are copied only when the criteria set them; otherwise the listing keeps its
    // defaults.
    if (state_.ListCrit.place_set) listing.place_number = state_.ListCrit.place;
    if (state_.ListCrit.date_set) {
      listing.date_from = state_.ListCrit.date_from;
      listing.date_to = state_.ListCrit.date_to;
    }
    // Stored in state_ so that a later Ctrl+F7 on the main list exports the same records.
    state_.EBirdListing = listing;
    // The export window opens the sighting file itself, which the engine
    // refuses while the listing holds it; the listing opens it again when
    // it next reads.
    listings_->File().CloseSF();
    // The listing window is the parent, so the export window opens over it.
    EBirdExport()(state_, ui_, state_.EBirdListing, list_form_.get());
  };
  // What the switch and the close ask of the Journal, the stream and the Fix
  // buttons of this session.
  session_.JournalEmpty = [this] { return state_.Journal.empty(); };
  // The running journal is written with today's short date.
  session_.WriteRunningJournal = [this] {
    WriteRunningJournal(state_, ui_, opening_->Sightings(), TodayShortDate());
  };
  session_.FreeJournal = [this] { ClearJournal(state_); };
  session_.StreamInMemory = [this] { return !state_.Stream.records.empty(); };
  session_.ClearStream = [this] { ClearStream(state_); };
  session_.NoFreshData = [this] { return state_.NoFreshData; };
  session_.SetNoFreshData = [this](bool none) { state_.NoFreshData = none; };
  session_.ClearFixButtons = [this] { entry_->ClearFixButtons(); };
  session_.ListPickMode = [this] { return state_.ListPickMode; };
  session_.CloseListing = [this] { list_form_->CloseListing(); };
  // The List button, F11 and "?": the records of the highlighted species.
  SetSpeciesListing([this] {
    ListingRequest request;
    request.kind = ListingKind::kQuickListing;
    request.highlighted = view_.SelectedNode();
    // cell_in_list is false when nothing is selected.
    request.cell_in_list = request.highlighted != nullptr;
    return listings_->RunListing(request);
  });
  // The default opener. Every hook above calls the member at the time it runs, so replacing
  // OpenLocal later takes effect everywhere.
  OpenLocal = [this](const std::filesystem::path& path) { return OpenWithDesktop(path); };
  // Context help now goes to ShowGuideChapter; the destructor installs an empty handler again.
  InstallContextHelp(
      [this](QWidget* over, const QString& anchor) { ShowGuideChapter(over, anchor); });
  // Changes to the stream refresh its menu items and label. The destructor clears this callback.
  state_.Stream.Changed = [this] { ShowStreamState(); };
  ShowStreamState();
  hints_ = new HintSwitch(this);
  // Installed on the application, so the switch sees the tool tips of every window, not only this
  // one.
  qApp->installEventFilter(hints_);
  // Sets the report items' state once the report output and generators exist.
  ShowReportItems();
}

// Clears the context help and the AppState callbacks that capture this window, so code still
// holding AppState finds them empty and cannot call into a destroyed window.
TQloMain::~TQloMain() {
  InstallContextHelp({});
  state_.Stream.Changed = nullptr;
  state_.CloseProgram = nullptr;
  state_.PickPlace = nullptr;
  state_.ShowZListWindow = nullptr;
  state_.ListPlaceRecords = nullptr;
  state_.OpenLocal = nullptr;
  state_.OpenDocument = nullptr;
}

void TQloMain::BuildWindow() {
  auto* central = new QWidget(this);
  // A fixed kRows by 2 table. The view decides which nodes fill it, and the table never scrolls
  // itself, so both of its scroll bars are off.
  MasterGrid = new QTableWidget(kRows, kColumns, central);
  MasterGrid->setObjectName("MasterGrid");
  MasterGrid->setToolTip("Double-click to record sighting");
  MasterGrid->horizontalHeader()->hide();
  MasterGrid->verticalHeader()->hide();
  // The cells share the grid's room when the window grows.
  MasterGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Rows share the grid's height as the window grows; SetListFontSize's row height sets the
  // minimum.
  MasterGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  MasterGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MasterGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MasterGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MasterGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  MasterGrid->setTabKeyNavigation(false);
  MasterGrid->setItemDelegate(new MasterGridDelegate(MasterGrid));
  // Every cell gets an item now, so DrawGrid and the other writers can use item() without a null
  // check.
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) MasterGrid->setItem(r, c, new QTableWidgetItem);
  // Both the grid and its viewport are filtered: key presses arrive at the grid, wheel events at
  // the viewport.
  MasterGrid->installEventFilter(this);
  MasterGrid->viewport()->installEventFilter(this);
  connect(MasterGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // The cell becomes the view's slot number, column by column, and is selected before the
    // double-click records a sighting there.
    view_.SelectCell(column * kRows + row);
    MasterGridDblClick();
  });
  connect(MasterGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // drawing_ is set while DrawGrid and ShowSelectionInfo move the current cell, so those moves
    // are not sent back to the view. A row or column of -1 means no current cell.
    if (!drawing_ && row >= 0 && column >= 0) view_.SelectCell(column * kRows + row);
  });

  ScrollBar1 = new QScrollBar(Qt::Vertical, central);
  ScrollBar1->setObjectName("ScrollBar1");
  ScrollBar1->setFocusPolicy(Qt::NoFocus);
  // Each bar action becomes a step of the view rather than a value read back from the bar.
  // Unlisted actions do nothing.
  connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this](int action) {
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub:
        view_.LineUp();
        break;
      case QAbstractSlider::SliderSingleStepAdd:
        view_.LineDown();
        break;
      case QAbstractSlider::SliderPageStepSub:
        view_.PageUp();
        break;
      case QAbstractSlider::SliderPageStepAdd:
        view_.PageDown(false);
        break;
      case QAbstractSlider::SliderMove:
        view_.ThumbTrack(ScrollBar1->sliderPosition());
        return;  // the thumb stays where the user holds it
      default:
        return;
    }
    // The bar shows the selected row, whatever step it took itself.
    QTimer::singleShot(0, this, [this] {
      // Signals are blocked, so setting the value does not trigger another step.
      QSignalBlocker block(ScrollBar1);
      ScrollBar1->setValue(view_.ScrollPosition());
    });
  });

  LatinPanel = MakePanel(central, "LatinPanel");
  InfoPanel = MakePanel(central, "InfoPanel");
  NumberPanel = MakePanel(central, "NumberPanel");
  NumberPanel->setAlignment(Qt::AlignCenter);
  // Wide enough for any species and line number, so it never cuts them.
  NumberPanel->setMinimumWidth(NumberPanel->fontMetrics().horizontalAdvance(" 00000 00000 ") + 8);
  // Hidden until ShowBirdNumberPanel shows it for the bird-numbers option.
  NumberPanel->hide();
  FontBtn = MakeButton(central, "FontBtn", "A", "Rotate through four list font selections");
  ScaleBtn =
      MakeButton(central, "ScaleBtn", QString::fromUtf8("\xE2\x86\x94"), "Scale window size");
  LatinBtn = MakeButton(central, "LatinBtn", "L", "Rotate Latin/English Names - F12");
  // The three small buttons share one fixed width.
  for (QPushButton* small : {FontBtn, ScaleBtn, LatinBtn}) small->setFixedWidth(28);

  // The '&' in each caption gives the Alt key. The single keys the hints name are handled in
  // FormKeyPress.
  FindButton = MakeButton(central, "FindButton", "F&ind", "Search for a bird (use the . key)");
  NextButton =
      MakeButton(central, "NextButton", "Ne&xt", "Go to the next instance of Find (use , key)");
  CodeButton = MakeButton(central, "CodeButton", "&Band", "Search by band code (use / key)");
  JumpButton = MakeButton(central, "JumpButton", "&Jump", "Go to family (use RIGHT mouse button)");
  WorldButton = MakeButton(central, "WorldButton", "&Switch",
                           "Switch between World, NA, and Checklist modes");
  ListButton = MakeButton(central, "ListButton", "List",
                          "Show all sighting records of the highlighted bird - F11");
  WhereButton = MakeButton(central, "WhereButton", "StateCL", "");
  // Sets the StateCL or Range caption now; FormCreate and OpenDataSet call it again once range
  // data may have loaded.
  ShowWhereButton();
  SubSpeciesBtn = MakeButton(central, "SubSpeciesBtn", "SubSpec", "Subspecies of this bird");
  ScrollUpButton = MakeButton(central, "ScrollUpButton", QString::fromUtf8("\xE2\x96\xB2"),
                              "Scroll up through list");
  ScrollDownButton = MakeButton(central, "ScrollDownButton", QString::fromUtf8("\xE2\x96\xBC"),
                                "Scroll down through list");
  UpButton = MakeButton(central, "UpButton", QString::fromUtf8("\xE2\x96\xB2\xE2\x96\xB2"),
                        "Page up, Ctrl-click to top");
  DownButton = MakeButton(central, "DownButton", QString::fromUtf8("\xE2\x96\xBC\xE2\x96\xBC"),
                          "Page down, Ctrl-click to bottom");
  // The red X ends checklist marking or a species pick; the yellow labels
  // say so while either lasts.
  AbortButton = MakeButton(central, "AbortButton", "X", "Cancel checklist marking or pick");
  // Red while enabled, pale while disabled, so the button shows whether there is anything to
  // cancel.
  AbortButton->setStyleSheet(
      "QPushButton { color: red; font-weight: bold; } QPushButton:disabled { color: #e0b0b0; }");
  AbortButton->setFixedWidth(28);
  // Disabled until ShowMarkingControls sees checklist marking or a species pick.
  AbortButton->setEnabled(false);
  ClickLabel = new QLabel(central);
  ClickLabel->setObjectName("ClickLabel");
  CancelLabel = new QLabel(central);
  CancelLabel->setObjectName("CancelLabel");
  for (QLabel* label : {ClickLabel, CancelLabel}) {
    label->setStyleSheet("QLabel { background: yellow; padding: 2px 6px; }");
    label->hide();
  }
  // Gives the labels their species-pick texts; ShowChecklistChoice replaces them while a checklist
  // is being marked.
  ResetMarkingLabels();
  // Shown while each new sighting also goes to the record stream.
  Streamlabel = new QLabel("Streaming", central);
  // Made hidden; ShowStreamState shows it exactly while streaming is on.
  Streamlabel->setObjectName("Streamlabel");
  Streamlabel->setStyleSheet("QLabel { background: #00c000; color: white; padding: 2px 6px; }");
  Streamlabel->hide();
  connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(); });
  // Enabled when the listing window is installed (SetSpeciesListing).
  ListButton->setEnabled(false);
  // Enabled only when the checklist code supplied the status window; WhereButtonClick checks for
  // it again.
  WhereButton->setEnabled(static_cast<bool>(checklists_.ShowChecklistStatus));
  connect(WhereButton, &QPushButton::clicked, this, [this] { WhereButtonClick(); });

  connect(ListButton, &QPushButton::clicked, this, [this] { ListButtonClick(); });
  connect(FindButton, &QPushButton::clicked, this, [this] { FindButtonClick(); });
  connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
  connect(CodeButton, &QPushButton::clicked, this, [this] { CodeButtonClick(); });
  connect(JumpButton, &QPushButton::clicked, this, [this] { JumpButtonClick(); });
  connect(WorldButton, &QPushButton::clicked, this, [this] { WorldButtonClick(); });
  connect(LatinBtn, &QPushButton::clicked, this, [this] { LatinBtnClick(); });
  connect(FontBtn, &QPushButton::clicked, this, [this] { FontBtnClick(); });
  connect(ScaleBtn, &QPushButton::clicked, this, [this] { ScaleBtnClick(); });
  connect(SubSpeciesBtn, &QPushButton::clicked, this, [this] { SubSpeciesBtnClick(); });
  // Scroll buttons act on press and repeat until release. Line buttons use RepeatTick's line pace,
  // the page buttons its paging pace.
  connect(ScrollUpButton, &QPushButton::pressed, this,
          [this] { StartRepeat([this] { view_.LineUp(); }, false); });
  connect(ScrollDownButton, &QPushButton::pressed, this,
          [this] { StartRepeat([this] { view_.LineDown(); }, false); });
  connect(UpButton, &QPushButton::pressed, this, [this] {
    // Ctrl-click jumps once, to the top or to the last page, without starting a repeat.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
      view_.ToHead();
      return;
    }
    StartRepeat([this] { view_.PageUp(); }, true);
  });
  connect(DownButton, &QPushButton::pressed, this, [this] {
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
      view_.ToLastPage();
      return;
    }
    StartRepeat([this] { view_.PageDown(true); }, true);
  });
  // Releasing any repeat button stops the timer and drops the step; MainPopupPopup stops it too.
  for (QPushButton* repeat : {ScrollUpButton, ScrollDownButton, UpButton, DownButton})
    connect(repeat, &QPushButton::released, this, [this] { StopRepeat(); });

  // The Fix panel: the next entries reuse the last date, place or comment.
  auto* fix = new QGroupBox("Fix", central);
  // The group box is the parent, so the three Fix buttons are laid out inside it.
  fix->setObjectName("FixPanel");
  auto* fix_layout = new QVBoxLayout(fix);
  fix_layout->setContentsMargins(4, 4, 4, 4);
  DateButton = MakeButton(fix, "DateButton", "&Date", "Fix the Date");
  PlaceButton = MakeButton(fix, "PlaceButton", "&Place", "Fix the Place");
  CommentButton = MakeButton(fix, "CommentButton", "&Comm", "Fix the Comment");
  for (QPushButton* button : {DateButton, PlaceButton, CommentButton}) {
    button->setCheckable(true);
    fix_layout->addWidget(button);
  }
  connect(DateButton, &QPushButton::clicked, this, [this] { DateButtonClick(); });
  connect(PlaceButton, &QPushButton::clicked, this, [this] { PlaceButtonClick(); });
  connect(CommentButton, &QPushButton::clicked, this, [this] { CommentButtonClick(); });

  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {FindButton, NextButton, CodeButton, JumpButton, WorldButton,
                              ListButton, WhereButton, SubSpeciesBtn})
    buttons->addWidget(button);
  buttons->addSpacing(6);
  buttons->addWidget(fix);
  buttons->addStretch();
  for (QPushButton* button : {UpButton, ScrollUpButton, ScrollDownButton, DownButton})
    buttons->addWidget(button);

  auto* panels = new QHBoxLayout;
  panels->addWidget(FontBtn);
  panels->addWidget(ScaleBtn);
  panels->addWidget(LatinBtn);
  panels->addWidget(LatinPanel, 3);
  panels->addWidget(NumberPanel);
  panels->addWidget(InfoPanel, 2);

  auto* marking = new QHBoxLayout;
  marking->addWidget(Streamlabel);
  marking->addWidget(CancelLabel);
  marking->addStretch();
  marking->addWidget(ClickLabel);
  marking->addWidget(AbortButton);

  auto* left = new QVBoxLayout;
  left->addWidget(MasterGrid, 1);
  left->addLayout(marking);
  left->addLayout(panels);
  auto* layout = new QHBoxLayout(central);
  layout->addLayout(left, 1);
  layout->addWidget(ScrollBar1);
  layout->addLayout(buttons);
  setCentralWidget(central);

  // Keys of the window, whatever has the focus.
  auto shortcut = [this](const QKeySequence& keys, std::function<void()> action) {
    // Window-level shortcuts, parented to the window, work whatever child has focus.
    auto* s = new QShortcut(keys, this);
    connect(s, &QShortcut::activated, this, action);
  };
  shortcut(Qt::Key_F9, [this] { FindButtonClick(); });
  shortcut(Qt::Key_F3, [this] { NextButtonClick(); });
  // F10 does the same as F3 and the Next button.
  shortcut(Qt::Key_F10, [this] { NextButtonClick(); });
  shortcut(Qt::Key_F2, [this] {
    // The sizes are told in the chapter on keys, which names F2.
    GuideWorkScope work(ui_, "keys");
    // Shows the screen and window sizes while the keys chapter is the current help chapter.
    ShowScreenInfo();
  });
  shortcut(Qt::Key_F11, [this] { ListButtonClick(); });
  shortcut(Qt::Key_F7, [this] { SubSpeciesBtnClick(); });
  // Shift and Ctrl with F12 work the Font and Scale buttons; plain F12 belongs to the Latin names
  // menu item.
  shortcut(Qt::SHIFT | Qt::Key_F12, [this] { FontBtnClick(); });
  shortcut(Qt::CTRL | Qt::Key_F12, [this] { ScaleBtnClick(); });
  // The buttons without a letter of their own, and the keys that work them:
  // the list's own keys, the menu item's F12 and the short cuts above.
  GiveKey(ListButton, Qt::Key_F11);
  GiveKey(SubSpeciesBtn, Qt::Key_F7);
  GiveKey(LatinBtn, Qt::Key_F12);
  GiveKey(FontBtn, Qt::SHIFT | Qt::Key_F12);
  GiveKey(ScaleBtn, Qt::CTRL | Qt::Key_F12);
  GiveKey(ScrollUpButton, Qt::Key_Up);
  GiveKey(ScrollDownButton, Qt::Key_Down);
  GiveKey(UpButton, Qt::Key_PageUp);
  GiveKey(DownButton, Qt::Key_PageDown);
  GiveKey(AbortButton, Qt::Key_Escape);
  // Ctrl+A to Ctrl+Z each jump by their own letter; each lambda captures its letter by value.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    shortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + (letter - 'A'))),
             [this, letter] { search_.LetterJump(letter); });
  }
}

QAction* TQloMain::Item(QMenu* menu, const char* name, const QString& caption,
                        std::function<void()> handler, const QKeySequence& keys) {
  auto* action = menu->addAction(caption);
  action->setObjectName(name);
  if (!keys.isEmpty()) action->setShortcut(keys);
  // A handler is wrapped for the guide only when its name is listed. Items without a handler stay
  // visible but disabled.
  if (handler)
    connect(action, &QAction::triggered, this, AsGuideWork(name, std::move(handler)));
  else
    action->setEnabled(false);
  return action;
}

std::function<void()> TQloMain::AsGuideWork(const char* name, std::function<void()> handler) {
  // The command's object name is the key into the guide's command table.
  const auto listed = GuideCommandTable().find(name);
  if (listed == GuideCommandTable().end()) return handler;
  // The anchor is copied into the lambda, so the table entry does not need to outlive it.
  return [this, anchor = listed->second, handler = std::move(handler)] {
    GuideWorkScope work(ui_, anchor);
    handler();
  };
}

QAction* TQloMain::Toggle(QMenu* menu, const char* name, const QString& caption,
                          std::function<void()> handler) {
  QAction* action = Item(menu, name, caption, std::move(handler));
  // Slots run in connection order: Item's handler goes first, then ShowOptionItems sets every mark
  // from the options. A handler that refuses the change therefore leaves the mark as it was.
  action->setCheckable(true);
  // The handlers set the mark from the option they flip.
  connect(action, &QAction::triggered, this, [this] { ShowOptionItems(); });
  return action;
}

void TQloMain::BuildMenus() {
  BuildFileMenu();

  Edit1 = menuBar()->addMenu("&Edit");
  Edit1->setObjectName("Edit1");
  AddSpecies1 = Item(Edit1, "AddSpecies1", "&Add Species . . . ", [this] { AddSpecies1Click(); });
  AddFamily1 = Item(Edit1, "AddFamily1", "Add &Family . . . ", [this] { AddFamily1Click(); });
  EditSpecies1 =
      Item(Edit1, "EditSpecies1", "&Edit Species/Family Name . . .", [this] { EditClick(); });
  DeleteSpecies1 =
      Item(Edit1, "DeleteSpecies1", "&Delete Species/Family", [this] { DeleteSpecies1Click(); });
  // The name window comes with the checklist code.
  const bool can_name = static_cast<bool>(checklists_.EditBirdName);
  // Without the name window from the checklist code, adding and renaming are disabled. Delete
  // stays enabled.
  for (QAction* action : {AddSpecies1, AddFamily1, EditSpecies1}) action->setEnabled(can_name);

  // Single items of the menu bar.
  auto single = [this](const char* name, const QString& caption, std::function<void()> handler) {
    QAction* action = menuBar()->addAction(caption);
    action->setObjectName(name);
    // The same rule as Item: wrapped for the guide when listed, and disabled without a handler.
    if (handler)
      connect(action, &QAction::triggered, this, AsGuideWork(name, std::move(handler)));
    else
      action->setEnabled(false);
    return action;
  };
  single("Listings1", "&List Records", [this] { Listings1Click(); });

  QMenu* reports = menuBar()->addMenu("&Reports");
  reports->setObjectName("Reports1");
  // Added without a handler, so these items are disabled here. ConnectReportItems receives the
  // whole Reports menu afterwards.
  Item(reports, "SpeciesSeen", "&Species Seen . . . ");
  Item(reports, "SpeciesNotSeen", "Species &Not Seen . . . ");
  QMenu* checklist = reports->addMenu("&Checklist");
  checklist->setObjectName("Checklist1");
  // World, ABA and invoked checklists pass kinds 3, 4 and 5 to the report menu.
  Item(checklist, "WorldCLSel", "&World Checklist", [this] { ChecklistReportClick(3); });
  Item(checklist, "NACLSel", "&ABA N.A. Checklist", [this] { ChecklistReportClick(4); });
  QAction* invoked =
      Item(checklist, "InvokedCLSel", "&None invoked...", [this] { ChecklistReportClick(5); });
  // The invoked checklist's item names it and runs only while one is invoked.
  auto show_invoked = [this, invoked] {
    invoked->setEnabled(state_.CLInvoked);
    // The C of "Checklist" is free beside World and ABA; the name's own "&"
    // shows as itself.
    invoked->setText(state_.CLInvoked
                         ? QString::fromStdString(state_.CLName).replace('&', "&&") + " &Checklist"
                         : QStringLiteral("&None invoked..."));
  };
  // Run once now and again each time either menu is about to open, since a checklist may be
  // invoked or dropped in between.
  show_invoked();
  connect(reports, &QMenu::aboutToShow, this, show_invoked);
  connect(checklist, &QMenu::aboutToShow, this, show_invoked);
  reports->addSeparator();
  Item(reports, "Census12MonthsbyMonth1", "Census - 12 &Months by Month . . . ");
  Item(reports, "CensusNYearsbyMonth", "Census - N &Years by Month . . . ");
  Item(reports, "Census10YearsbyYear", "Census - &10 Years by Year . . . ");
  Item(reports, "Census10DaysbyDay1", "Census - N &Days by Day . . . ");
  reports->addSeparator();
  Item(reports, "StateSummary", "S&tate Summary . . . ");
  Item(reports, "StateChecklistSummary", "State Chec&klist Summary . . . ");
  Item(reports, "WorldSummary", "&World Summary . . . ");
  Item(reports, "CountySummary1", "C&ounty Summary . . . ");
  ConnectReportItems(reports);

  single("JournalMenu", "Jour&nal", [this] { JournalMenuClick(); });
  single("Places1", "Pl&aces", [this] { Places1Click(); });
  // Disabled when the checklist code supplied no menu.
  single("Checklists1", "Chec&klists",
         checklists_.ShowChecklistMenu ? std::function<void()>([this] { Checklists1Click(); })
                                       : std::function<void()>());
  single("Trips1", "&Trips", [this] { Trips1Click(); });
  BuildOptionsMenu();
  BuildUtilitiesMenu();
  // Every letter of "BackUp" is another item's or button's Alt key: W is free.
  single("BackUp", "BackUp No&w", [this] { BackUpClick(); });
  BuildHelpAndPopup();
}

void TQloMain::BuildFileMenu() {
  File1 = menuBar()->addMenu("&File");
  File1->setObjectName("File1");
  AddNewDataSet1 =
      Item(File1, "AddNewDataSet1", "Add &New Data Set", [this] { AddNewDataSet1Click(); });
  CurrentDataPreference1 = Item(File1, "CurrentDataPreference1", "Select Start &Up Data Set",
                                [this] { CurrentDataPreference1Click(); });
  File1->addSeparator();
  Item(File1, "FileAttrMen", "&Attributes . . . ", [this] { FileAttrMenClick(); });
  Item(File1, "FileKWMen", "&Key Words . . . ", [this] { FileKWMenClick(); });
  Item(File1, "PlacesZLISTMen", "Places &Z-LIST . . . ", [this] { PlacesZLISTMenClick(); });
  Item(File1, "ViewContinentsNations1", "&View Continents/Nations . . .",
       [this] { ViewContinentsNations1Click(); });
  File1->addSeparator();
  QMenu* streaming = File1->addMenu("Sighting Record &Streaming");
  streaming->setObjectName("SightingRecordStreaming1");
  // F5, F6 and F8 belong to the stream items. F5 with any modifier goes to the lat-long action
  // instead.
  StartSightingRecordStream1 = Item(
      streaming, "StartSightingRecordStream1", "(Re)&Start Sighting Record Stream",
      [this] { StartSightingRecordStream1Click(); }, Qt::Key_F5);
  SuspendSightingRecordStream1 = Item(
      streaming, "SuspendSightingRecordStream1", "S&uspend Sighting Record Stream",
      [this] { SuspendSightingRecordStream1Click(); }, Qt::Key_F6);
  ClearSightingRecordStream1 =
      Item(streaming, "ClearSightingRecordStream1", "&Clear Sighting Record Stream",
           [this] { ClearSightingRecordStream1Click(); });
  // The stream items' enabled states are refreshed each time the submenu opens.
  connect(streaming, &QMenu::aboutToShow, this, [this] { ShowStreamState(); });
  WriteStreamtoFile1 = Item(streaming, "WriteStreamtoFile1", "&Write Stream to File . . . ",
                            [this] { WriteStreamtoFile1Click(); });
  ReadStreamfromFile1 = Item(streaming, "ReadStreamfromFile1", "&Read Stream from File . . . ",
                             [this] { ReadStreamfromFile1Click(); });
  InsertRecordsfromStream1 =
      Item(streaming, "InsertRecordsfromStream1", "&Import Records from Stream . . . ",
           [this] { InsertRecordsfromStream1Click(); });
  ViewCurrentStreamInMemory1 = Item(
      streaming, "ViewCurrentStreamInMemory1", "&View Current Memory Stream",
      [this] { ViewCurrentStreamInMemory1Click(); }, Qt::Key_F8);

  Initialize1 = Item(
      File1, "Initialize1", "&Initialize", [this] { Initialize1Click(); }, Qt::Key_F4);
  // File1Click sets Initialize's caption and enabled state from the selection as the menu opens.
  connect(File1, &QMenu::aboutToShow, this, [this] { File1Click(); });
  // F4 works on whatever is selected later; the command itself passes over
  // a family row.
  connect(File1, &QMenu::aboutToHide, this, [this] { Initialize1->setEnabled(true); });
  Import5Data1 = Item(File1, "ImportVersion5Data", "Im&port Version 4/5 Data",
                      [this] { ImportVersion5DataClick(); });
  File1->addSeparator();
  Item(File1, "Exit1", "E&xit", [this] { Exit1Click(); });
}

void TQloMain::BuildOptionsMenu() {
  QMenu* options = menuBar()->addMenu("&Options");
  options->setObjectName("Options1");
  // Each Toggle flips its option through its handler; ShowOptionItems then sets the mark.
  ShowHints1 = Toggle(options, "ASchnurdle", "Show &Hints", [this] { ASchnurdleClick(); });
  ShowBirdNumbers1 =
      Toggle(options, "ShowBirdNumbers1", "Show Bird &Numbers", [this] { ShowBirdNumbersClick(); });
  UseNumbersforCensusMonths1 =
      Toggle(options, "UseNumbersforCensusMonths1", "&Use Numbers for Census Months",
             [this] { UseNumbersforCensusMonths1Click(); });
  DisplayLatinNames1 = Toggle(options, "DisplayLatinNames1", "Display &Latin Names in Main List",
                              [this] { LatinBtnClick(); });
  // F12 is a shortcut of this menu item; LatinBtn only names it in its hint.
  DisplayLatinNames1->setShortcut(Qt::Key_F12);
  ListCommentsinBlack1 = Toggle(options, "ListCommentsinBlack1", "List Comments in &Black",
                                [this] { ListCommentsinBlack1Click(); });
  ListCommentsinNavy1 = Toggle(options, "ListCommentsinNavy1", "List Comments in Na&vy",
                               [this] { ListCommentsinNavy1Click(); });
  options->addSeparator();
  NAStartMen =
      Toggle(options, "NAStartMen", "Start in North &America Mode", [this] { NAStartMenClick(); });
  CLStartMenu = Toggle(options, "CLStartMenu", "Start with Current &Checklist Invoked",
                       [this] { CLStartMenuClick(); });
  BBSOption = Toggle(options, "BBSOption", "BB&S Mode Initialize", [this] { BBSOptionClick(); });
  DateEntryOKFocus1 = Toggle(options, "DateEntryOKFocus1", "&Date Entry OK Button = Default",
                             [this] { DateEntryOKFocus1Click(); });
  JournalLast = Toggle(options, "JournalLast", "Start &Journal at Last Record",
                       [this] { JournalLastClick(); });
  WriteRun = Toggle(options, "WriteRun", "&Write to Running Journal on Close",
                    [this] { WriteRunClick(); });
  QuantityFocus = Toggle(options, "QuantityFocus", "&Quantity Focus with Fixed Comment",
                         [this] { QuantityFocusClick(); });
  QMenu* endemics = options->addMenu("&Endemics Character");
  endemics->setObjectName("EndemicsCharacter1");
  // Codes 0 to 3, in the order EndemicsChar reads them. ShowOptionItems ticks the one item
  // matching the stored code.
  PeriodChar = Toggle(endemics, "PeriodChar", ". [&Period]", [this] { EndemicsCharClick(0); });
  ExclaimChar =
      Toggle(endemics, "ExclaimChar", "! [&Exclamation]", [this] { EndemicsCharClick(1); });
  NoneChar = Toggle(endemics, "NoneChar", "   [&None]", [this] { EndemicsCharClick(2); });
  // The bullet the item chooses stands in its caption.
  DotChar =
      Toggle(endemics, "DotChar", FromCp1252("\x95 [&Dot]"), [this] { EndemicsCharClick(3); });
  options->addSeparator();
  Item(options, "CurrentPrintOptionsDefault1", "Save Current &Print Options as Preference",
       [this] { CurrentPrintOptionsDefault1Click(); });
  Item(options, "SetDefaultPrintOptions1", "Set De&fault Print Options and Save as Pref.",
       [this] { SetDefaultPrintOptions1Click(); });
}

void TQloMain::BuildUtilitiesMenu() {
  QMenu* utilities = menuBar()->addMenu("&Utilities");
  utilities->setObjectName("Utilities1");
  // An item whose window the checklist code supplies is enabled once it does.
  auto service = [this](bool built, std::function<void()> handler) {
    return built ? std::move(handler) : std::function<void()>();
  };
  Item(utilities, "RSFMen", "&Rebuild Sighting File Indexes", [this] { RSFMenClick(); });
  // Marker setting goes straight to edit_commands_.
  Item(utilities, "SetChecklistMarkers1", "Set Checklist &Markers",
       [this] { edit_commands_->SetMarkersMenClick(); });
  Item(utilities, "RebuildFieldNoteIndexes1", "Rebuild Field Note &Indexes",
       [this] { RebuildFieldNoteIndexes1Click(); });
  Item(utilities, "ReindexSubspeciesData1", "Reindex &Subspecies Data",
       [this] { ReindexSubspeciesData1Click(); });
  Item(utilities, "RestructureSightingFile1", "Res&tructure Sighting File",
       [this] { RestructureSightingFile1Click(); });
  Item(utilities, "CreateWorldBandcodeFiles1", "Create &World Bandcode Files",
       service(static_cast<bool>(checklists_.BuildBandCodeFiles),
               [this] { CreateWorldBandcodeFiles1Click(); }));
  Item(utilities, "RenumberMasterChecklist1", "Re&number Master Checklist",
       service(static_cast<bool>(checklists_.ShowRenumberMaster),
               [this] { RenumberMasterChecklist1Click(); }));
  Item(utilities, "FindDupMen", "&Find Duplicate Records", [this] { FindDupMenClick(); });
  Item(utilities, "CertifyDataSet1", "&Certify Data Set Quality",
       service(static_cast<bool>(checklists_.CertifyDataSet), [this] { CertifyDataSet1Click(); }));
  Item(utilities, "CheckWorldRangeData1", "Certif&y Nation Checklist Data",
       service(static_cast<bool>(checklists_.ShowCertifyNationChecklists),
               [this] { CheckWorldRangeData1Click(); }));
  Item(
      utilities, "SaveSpeciesforEdit1", "Sa&ve Species for Edit",
      [this] { SaveSpeciesforEdit1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_F3));
  UpdateMaster = Item(
      utilities, "UpdateMaster", "&Update Master Checklist (from update file)",
      service(static_cast<bool>(checklists_.ShowUpdateMaster), [this] { UpdateMasterClick(); }));
  utilities->addSeparator();
  Item(utilities, "BackupData1", "&Back Up Data . . . ", [this] { BackUpClick(); });
  Item(utilities, "RestoreDataFromDiskette1", "Rest&ore Data . . . ",
       [this] { RestoreDataFromDiskette1Click(); });
  utilities->addSeparator();
  // The handheld is reached through outside programs, set up in the window.
  Item(utilities, "PalmOperations2", "&Palm Operations", [this] { PalmOperations2Click(); });
  // The sibling program is not part of this program.
  Item(utilities, "Konsorta1", "Birding &Konsorta - See Quillo web site");
  Item(utilities, "MassPlaceChange1", "Mass P&lace Change",
       service(static_cast<bool>(checklists_.ShowMassPlaceChange),
               [this] { MassPlaceChange1Click(); }));
  // Nothing to convert: the item has never done anything.
  Item(utilities, "ConvertCommentQuantities1", "Convert Comment &Quantities");
  utilities->addSeparator();
  ViewREADMEInfoTaxonPDFDocuments1 = Item(
      utilities, "ViewREADMEInfoTaxonPDFDocuments1", "View README, Info, Ta&xonomy, PDF Documents",
      [this] { ViewDocumentsClick(DocumentsItem::kProgramDocuments); });
  ViewAnyPDFMen = Item(utilities, "ViewAnyPDFMen", "View User &Adobe Acrobat PDF Documents",
                       [this] { ViewDocumentsClick(DocumentsItem::kUserPdf); });
  ViewRTFMen = Item(utilities, "ViewRTFMen", "View User RTF &Documents",
                    [this] { ViewDocumentsClick(DocumentsItem::kUserRtf); });
  ViewHTMMen = Item(utilities, "ViewHTMMen", "View User &HTML documents",
                    [this] { ViewDocumentsClick(DocumentsItem::kUserHtml); });
  Item(utilities, "RunningJournalMen", "View Running &Journal File",
       [this] { RunningJournalMenClick(); });
  utilities->addSeparator();
  // The program has no web site to go to.
  Item(utilities, "GotoQuilloWebSite1", "&Go to Quillo Web Site");
  Item(utilities, "ManageeBirdAssociations1", "Manage &eBird Associations",
       [this] { ManageeBirdAssociations1Click(); });
  // The main list's eBird keys: F5 with any modifier (plain F5 is the
  // stream's) and Ctrl+F7.
  auto* lat_long = new QAction(this);
  lat_long->setObjectName("LatLongKey");
  // Seven shortcuts cover every mix of Shift, Ctrl and Alt with F5, so only plain F5 reaches the
  // stream item.
  lat_long->setShortcuts({Qt::SHIFT | Qt::Key_F5, Qt::CTRL | Qt::Key_F5, Qt::ALT | Qt::Key_F5,
                          Qt::SHIFT | Qt::CTRL | Qt::Key_F5, Qt::SHIFT | Qt::ALT | Qt::Key_F5,
                          Qt::CTRL | Qt::ALT | Qt::Key_F5,
                          Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_F5});
  connect(lat_long, &QAction::triggered, this,
          AsGuideWork("LatLongKey", [this] { LatLongKeyPress(); }));
  auto* export_key = new QAction(this);
  export_key->setObjectName("EBirdExportKey");
  export_key->setShortcut(Qt::CTRL | Qt::Key_F7);
  connect(export_key, &QAction::triggered, this,
          AsGuideWork("EBirdExportKey", [this] { EBirdExportKeyPress(); }));
  // Added to the window, so these keys work without any visible menu item.
  addActions({lat_long, export_key});
  // The list's own key table reaches the same commands when it sees the keys.
  ShowHotSpots = AsGuideWork("LatLongKey", [this] { LatLongKeyPress(); });
  // The same wrapped commands, kept for GridKeyDown, which handles these keys itself when the grid
  // has them.
  ShowEBirdManager = AsGuideWork("EBirdExportKey", [this] { EBirdExportKeyPress(); });
  connect(utilities, &QMenu::aboutToShow, this, [this] { RefreshDocumentItems(); });
}

void TQloMain::BuildHelpAndPopup() {
  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("Help1");
  Contents1 = Item(help, "Contents1", "&Contents . . . ", [this] { Contents1Click(); });
  // The guide in the program's own reader: searched from its contents, and
  // its section on finding help.
  SearchforHelpon1 = Item(help, "SearchforHelpon1", "&Search for Help on . . . ", [this] {
    ShowGuideChapter(this, kGuideContents);
    // The find bar opens only if reader_ exists and is visible once the chapter call returns.
    if (reader_ && reader_->isVisible()) reader_->ShowFindBar();
  });
  HowtoUseHelp1 = Item(help, "HowtoUseHelp1", "&How to Use Help . . . ",
                       [this] { ShowGuideChapter(this, "help"); });
  help->addSeparator();
  Item(help, "AboutQuillo61", "&About Quillo 6", [this] { AboutQuillo61Click(); });
  Item(help, "GotoQuilloWebSite2", "&Go to Quillo Web Site");
  connect(help, &QMenu::aboutToShow, this, [this] { RefreshDocumentItems(); });

  // The popup's items are short cuts only: the right mouse button opens the
  // family jump table instead of the popup.
  MainPopup = new QMenu(this);
  MainPopup->setObjectName("MainPopup");
  // The Fix buttons belong to the recording of sightings.
  QAction* fix_date = Item(MainPopup, "PopAltD", "Alt+D", {}, QKeySequence(Qt::ALT | Qt::Key_D));
  // These three items have no handler, so Item leaves them disabled. The Fix buttons' captions
  // &Date, &Place and &Comm carry the same Alt letters.
  QAction* fix_place = Item(MainPopup, "PopAltP", "Alt+P", {}, QKeySequence(Qt::ALT | Qt::Key_P));
  QAction* fix_comment = Item(MainPopup, "PopAltC", "Alt+C", {}, QKeySequence(Qt::ALT | Qt::Key_C));
  QAction* focus_list = Item(
      MainPopup, "AltMPop", "Alt+M", [this] { AltMPopClick(); }, QKeySequence(Qt::ALT | Qt::Key_M));
  // One key lets go of every Fix button at once.
  QAction* release_fixes = Item(
      MainPopup, "PopAltQ", "Alt+Q", [this] { entry_->ReleaseFixButtons(); },
      QKeySequence(Qt::ALT | Qt::Key_Q));
  // Added to the window so the shortcuts work while the popup is closed.
  addActions({fix_date, fix_place, fix_comment, focus_list, release_fixes});
  setContextMenuPolicy(Qt::CustomContextMenu);
  MasterGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both the window and the grid send right-button requests to MainPopupPopup, which opens the
  // jump table. MainPopup itself is not popped up by this code.
  connect(this, &QWidget::customContextMenuRequested, this, [this] { MainPopupPopup(); });
  connect(MasterGrid, &QWidget::customContextMenuRequested, this, [this] { MainPopupPopup(); });
}

// Every master-list edit ends the same way: counts in the title, a scroll range for the new list
// length, and the keys back on the list.
void TQloMain::AfterMasterEdit() {
  ShowModeTitle();
  SetScrollRange();
  FocusMainList();
}

void TQloMain::EditClick() {
  edit_commands_->EditClick();
  AfterMasterEdit();
}

void TQloMain::AddSpecies1Click() {
  edit_commands_->AddSpeciesClick();
  AfterMasterEdit();
}

void TQloMain::AddFamily1Click() {
  edit_commands_->AddFamilyClick();
  AfterMasterEdit();
}

void TQloMain::DeleteSpecies1Click() {
  edit_commands_->DeleteClick();
  AfterMasterEdit();
}

void TQloMain::FillDataSetMenu() {
  // The old items are removed and deleted later, since the action that triggered this call may be
  // one of them.
  for (QAction* action : data_set_actions_) {
    File1->removeAction(action);
    action->deleteLater();
  }
  data_set_actions_.clear();
  // Sorted, as the folders are listed in no fixed order from one start to
  // the next; each with a key of its own: 1 to 9, 0, then letters that no
  // other item of the menu has.
  std::vector<std::string> names = data_sets_;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Compares display texts without regard to case; equal display texts fall back to byte order,
    // so the sort is total.
    const int order = DisplayText(a).compare(DisplayText(b), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
  });
  QString keys = QStringLiteral("1234567890");
  QString taken;
  // Collects the mnemonic letter of each other File item, so data-set keys avoid them; "Add &New
  // Data Set" gives N.
  for (const QAction* item : File1->actions())
    taken += QKeySequence::mnemonic(item->text()).toString().right(1).toUpper();
  // Keys run 1 to 9, then 0, then the free letters in order. If the other items took only A and B,
  // the eleventh data set would get C.
  for (QChar letter = 'A'; letter <= 'Z'; letter = QChar(letter.unicode() + 1))
    if (!taken.contains(letter)) keys += letter;
  // Inserting before the first existing item puts the data sets at the head of the menu, in sorted
  // order.
  QAction* first_item = File1->actions().isEmpty() ? nullptr : File1->actions().first();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    QString caption = DisplayText(name).replace('&', QStringLiteral("&&"));
    // A literal & is doubled so it shows as itself. Data sets past the end of the key list get no
    // key.
    if (i < static_cast<size_t>(keys.size()))
      caption = QStringLiteral("&") + keys[static_cast<qsizetype>(i)] + ' ' + caption;
    auto* action = new QAction(caption, File1);
    action->setCheckable(true);
    // The open data set is checked.
    action->setChecked(name == state_.DataSetName);
    // The name is captured by value, since the action outlives this loop.
    connect(action, &QAction::triggered, this, [this, name] { MClick(name); });
    File1->insertAction(first_item, action);
    data_set_actions_.push_back(action);
  }
  // DirPref is cut to 39 characters in the caption.
  CurrentDataPreference1->setText(
      QStringLiteral("Select Start &Up Data Set - now ") +
      DisplayText(state_.Options.DirPref.substr(0, 39)).replace('&', QStringLiteral("&&")) +
      QStringLiteral("..."));
}

bool TQloMain::FormCreate(const std::function<void(int)>& progress) {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  screen_ = {area.width(), area.height(), static_cast<int>(screen->logicalDotsPerInch())};
  // More than 96 logical dots per inch counts as large fonts: 120 does, 96 does not.
  large_fonts_ = screen_.dots_per_inch > 96;
  ui_.LargeFonts = large_fonts_;
  opening_->SetScreenDotsPerInch(screen_.dots_per_inch);
  // A screen that fails the check ends the start before any data set is loaded.
  if (!CheckScreen(ui_, screen_)) return false;
  compact_screen_ = IsCompactScreen(screen_);
  list_form_->SetScreen(compact_screen_, screen_.dots_per_inch);
  // Compact screens get smaller cells; elsewhere column_width_ and row_height_ keep their values.
  if (compact_screen_) {
    column_width_ = 347;
    row_height_ = 20;
  }
  // Scaling is offered only on a screen at least 780 pixels high that is not compact.
  // ScaleBtnClick also returns at once when the screen is under 1200 pixels wide.
  ScaleBtn->setEnabled(screen_.height >= 780 && !compact_screen_);
  state_.StartingUp = true;
  // While StartingUp is set, FormKeyPress swallows keys and several commands return at once.
  StartUpResult result = LoadStartUpDataSet(state_, ui_, jump_, checklists_, progress);
  if (!result.ok) {
    // What was put right stands even when the opening goes no further.
    for (const std::string& notice : result.notices) ui_.ShowInfo(notice);
    for (const std::string& notice : result.cut_writes) ui_.ShowInfo(notice);
    return false;
  }
  opening_->SetStartNotices(std::move(result.notices));
  opening_->SetCutWriteNotices(std::move(result.cut_writes));
  opening_->SetStartUpDataSet(std::move(result.start_up_data_set));
  data_sets_ = std::move(result.data_sets);
  FillDataSetMenu();
  state_.BBSMode = state_.Options.BBSModeOptionEntry;
  // A start checklist in the options names its place in the menu caption and disables the North
  // America start option. An unfound place leaves the name blank.
  if (state_.Options.StartCLNum != 0) {
    const int slot = FindPlace(state_.Places, state_.Options.StartCLNum);
    start_checklist_.checked = true;
    start_checklist_.caption =
        "Start with " + TrimBlanks(slot ? state_.Places[static_cast<size_t>(slot)].name : "") +
        " Checklist Invoked";
    start_checklist_.na_start_enabled = false;
  }
  ShowOptionItems();
  ShowBirdNumberPanel();
  ShowWhereButton();
  SetListFontSize();
  // The Part's size, never larger than the screen.
  const int width = std::min(area.width(), kColumns * column_width_ + 150);
  const int height = std::min(area.height() - 40, kRows * row_height_ + 110);
  // Width is 2 columns plus 150 and height is kRows rows plus 110, never past the screen. On a
  // compact screen, 2 * 347 + 150 = 844 unless the screen is narrower.
  resize(width, height);
  if (state_.Options.WindowMaximized) setWindowState(Qt::WindowMaximized);
  return true;
}

void TQloMain::SetStartRequests(std::vector<std::string> arguments, bool emergency) {
  opening_->SetStartRequests(std::move(arguments), emergency);
}

void TQloMain::ShowOpenedList() {
  view_.MasterLoaded();
  // Selection goes to the first cell before the grid is filled, since the list just loaded may be
  // shorter than the old one.
  view_.SelectCell(0);
  view_.FillMasterGrid();
  SetScrollRange();
  ShowModeTitle();
  WorldButton->setToolTip("Switch between World, NA, and Checklist modes");
  ShowStreamState();
  // The focus and pointer move to the list last, after everything is drawn.
  ShowMarkingControls();  // an opening ends any checklist marking
  FocusMainList();
}

OpeningHooks TQloMain::MakeOpeningHooks() {
  OpeningHooks hooks;
  hooks.ShowList = [this] { ShowOpenedList(); };
  // Disables or enables the whole window for the length of the opening's steps.
  hooks.EnableWindow = [this](bool enabled) {
    setEnabled(enabled);
    // Drawn as it now is. Keys typed meanwhile wait for the data set to be
    // open: taken now, they would reach a window that takes none, or work
    // on the list that the opening is about to fill again.
    LetPendingEventsRun();
  };
  hooks.ShowModeTitle = [this] {
    SetScrollRange();
    ShowModeTitle();
  };
  hooks.RefreshList = [this] { view_.FillMasterGrid(); };
  // While the list is held, DrawGrid blanks every cell and ShowModeTitle blanks the info panel.
  hooks.HoldList = [this](bool held) {
    list_held_ = held;
    DrawGrid();
    ShowModeTitle();
  };
  hooks.SwitchToNorthAmerica = [this] {
    // Acts only from world mode: one WorldButtonClick moves World to N.A.
    if (state_.ListMode == kWorldMode) WorldButtonClick();
  };
  // Returns empty text on success, else the reason, for the opening to report.
  hooks.OpenDocument = [](const std::string& file) -> std::string {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)))
               ? std::string()
               : std::string("no program opens it");
  };
  hooks.ClearJournal = session_.FreeJournal;
  // The stream's records go along to the new data set; appending stops.
  hooks.StopStreaming = [this] {
    // Only the appending stops; the records in memory stay.
    state_.Stream.Streaming = false;
    ShowStreamState();
  };
  return hooks;
}

void TQloMain::ShowWhereButton() {
  if (state_.RangeDataLoaded) {
    WhereButton->setText("Ran&ge");
    WhereButton->setToolTip("In checklists of which states or nations?");
  } else {
    WhereButton->setText("StateCL");
    // Every letter of "StateCL" is another control's: Alt+G, as Ran&ge.
    WhereButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    // The tool tip names Alt+G, the shortcut set on the line above.
    WhereButton->setToolTip("In checklists of which states? (Alt+G)");
  }
}

bool TQloMain::OpenDataSet() {
  // The window just shown is on the screen before the opening's work, which
  // may take a while, begins.
  if (!opening_->FirstOpenDone() && isVisible()) PaintNow(this);
  {
    // What an opening says is what the guide's chapter on trouble explains,
    // but where a step names its own chapter.
    GuideWorkScope work(ui_, "trouble");
    // On failure nothing below runs: print preferences, entry tables and the menu keep the
    // previous data set's state.
    if (!opening_->OpenDataSet(MakeOpeningHooks())) return false;
  }
  // The print options follow the data set just opened.
  report_output_->ApplyPrintPrefs(LoadDataSetPrintPrefs(state_, ui_));
  // Attributes, key words and today's date are reloaded for the new data set before the list is
  // shown.
  LoadEntryTables();
  ShowWhereButton();
  FillDataSetMenu();
  view_.FillMasterGrid();
  ShowModeTitle();
  FocusMainList();
  return true;
}

void TQloMain::RecordWindowState(OptionsRecType& options) const {
  // Window position is cut to 16 bits and the font name, in Windows-1252, to 24 characters for the
  // options record.
  options.WindowMaximized = isMaximized();
  options.MainX = static_cast<int16_t>(x());
  options.MainY = static_cast<int16_t>(y());
  options.MasterGridFontName = ToCp1252(MasterGrid->font().family()).substr(0, 24);
  options.UseBoldInMaster = MasterGrid->font().bold();
}

void TQloMain::MClick(const std::string& data_set) {
  if (!PrepareDataSetSwitch(state_, ui_, session_, data_set)) {
    // A refused switch still rebuilds the menu, so the check mark the click toggled goes back to
    // the open data set.
    FillDataSetMenu();
    return;
  }
  EnterDataSet(state_, ui_, data_set);
  FillDataSetMenu();
  // SwitchingDataSet is true only while this opening runs.
  state_.SwitchingDataSet = true;
  OpenDataSet();
  state_.SwitchingDataSet = false;
}

bool TQloMain::FormCloseQuery() {
  // Its questions are the guide's part on leaving, however the close came.
  GuideWorkScope work(ui_, "quit");
  return quillo::FormCloseQuery(state_, ui_, session_,
                                [this](OptionsRecType& options) { RecordWindowState(options); });
}

void TQloMain::closeEvent(QCloseEvent* event) {
  // The window closes only when the close query agrees.
  if (FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TQloMain::Exit1Click() {
  close();
}

void TQloMain::RestoreDataFromDiskette1Click() {
  CloseListingWindow(session_);
  const std::string to_open = RestoreDataCommand(
      state_, ui_, this, [this](OptionsRecType& options) { RecordWindowState(options); },
      [this](bool handed_over) { opening_->HandOverDataSet(handed_over); });
  // An empty name means there is nothing to open afterwards.
  if (to_open.empty()) return;
  // The restore may have made a new data set in an empty folder.
  data_sets_ = FindDataSets(state_.ProgDir, ui_);
  // Opens the restored data set through the same switch as a menu click.
  MClick(to_open);
}

void TQloMain::ImportVersion5DataClick() {
  CloseListingWindow(session_);
  const std::filesystem::path converter =
      FindConverterProgram(state_.ProgramFileFolder, state_.ProgDir);
  auto start = [](const std::filesystem::path& program,
                  const std::vector<std::string>& arguments) -> std::string {
    // Each argument becomes one list entry, so spaces inside a folder name stay within that
    // argument.
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    // An argument list, never a command line: folder names stay whole.
    return QProcess::startDetached(PathQString(program), list)
               ? std::string()
               : std::string("the system refused to start it");
  };
  ImportVersion5Data(state_, ui_, converter, start,
                     [this](OptionsRecType& options) { RecordWindowState(options); });
}

void TQloMain::RestructureSightingFile1Click() {
  RestructureSightingFile(state_, ui_, opening_->Sightings(), session_,
                          [this](OptionsRecType& options) { RecordWindowState(options); });
}

void TQloMain::SetListFontSize() {
  QFont font(DisplayText(state_.Options.MasterGridFontName));
  font.setBold(state_.Options.UseBoldInMaster);
  font.setPointSize(
      ListFontSize(large_fonts_, window_scaled_, compact_screen_, screen_.dots_per_inch));
  MasterGrid->setFont(font);
  // The row height is the larger of row_height_ and the font's line height plus 4, so a large font
  // never clips. A 20-pixel line height with row_height_ 20 gives 24.
  const int row = std::max(row_height_, QFontMetrics(font).height() + 4);
  for (int r = 0; r < kRows; ++r) MasterGrid->setRowHeight(r, row);
  for (int c = 0; c < kColumns; ++c) MasterGrid->setColumnWidth(c, column_width_);
  // The minimum size keeps all kRows rows and both columns visible at that height.
  MasterGrid->setMinimumSize(kColumns * column_width_ + 4, kRows * row + 4);
}

void TQloMain::MasterGridDblClick() {
  // Refused while starting up or while an entry runs, so a second double-click cannot start a
  // second entry.
  if (state_.StartingUp || state_.EntryBusy) return;
  const QPoint pointer = QCursor::pos();
  entry_->MasterGridDblClick(view_.SelectedNode());
  // Pending events run before the pointer goes back to where the double-click happened.
  QApplication::processEvents();
  QCursor::setPos(pointer);
}

void TQloMain::SetSpeciesListing(std::function<bool()> listing) {
  species_listing_ = std::move(listing);
  // The List button is enabled exactly when a listing function is set; an empty one disables it.
  ListButton->setEnabled(static_cast<bool>(species_listing_));
}

void TQloMain::Listings1Click() {
  // Refused during a species pick or checklist marking.
  if (state_.ListPickMode || state_.CLMarking) return;
  entry_->ClearFixButtons();
  SaveMasterIfChanged(state_, ui_);
  listings_->RunListing({});
}

void TQloMain::JournalMenuClick() {
  if (state_.Journal.empty()) {
    ui_.ShowMess("The Journal is empty.");
    return;
  }
  // An empty Journal is reported first; during a pick without marking, nothing happens.
  if (state_.ListPickMode && !state_.CLMarking) return;
  SaveEntryState(state_);
  SaveMasterIfChanged(state_, ui_);
  ListingRequest request;
  request.kind = ListingKind::kJournal;
  // The listing keeps the stream in step when the stream holds records.
  request.stream_sync = !state_.Stream.records.empty();
  if (!listings_->RunListing(request)) ui_.ShowMess("Journal Failed");
  RestoreEntryState(state_);
}

bool TQloMain::ListPlaceSwapRecords(int16_t place, const std::string& key_word) {
  SaveEntryState(state_);
  SaveMasterIfChanged(state_, ui_);
  ListingRequest request;
  request.kind = ListingKind::kPlaceSwap;
  request.swap_place = place;
  request.swap_key_word = key_word;
  // Asked from the modal mass place change: the listing is modal too, and
  // lets the sighting file go before the change may run.
  list_form_->setWindowModality(Qt::ApplicationModal);
  // Made modal first, so the mass place change waiting behind it cannot go on while it is open.
  const bool listed = listings_->RunListing(request);
  // Waits for the listing to close: a 50 ms poll quits a local event loop once the form is hidden,
  // and only then does the caller get control back.
  if (list_form_->isVisible()) {
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
      if (!list_form_->isVisible()) wait.quit();
    });
    poll.start(50);
    wait.exec();
  }
  // Set back to non-modal, so later listings open non-modal.
  list_form_->setWindowModality(Qt::NonModal);
  RestoreEntryState(state_);
  return listed;
}

void TQloMain::ListButtonClick() {
  PeekBirdRecords();
  FocusMainList();
}

void TQloMain::PeekBirdRecords() {
  // Nothing happens while picking, marking or starting up, or when no listing function is
  // installed.
  if (!species_listing_ || state_.ListPickMode || state_.CLMarking || state_.StartingUp) return;
  SaveEntryState(state_);
  SaveMasterIfChanged(state_, ui_);
  if (!species_listing_()) ui_.ShowMess("Bird Peek Failed");
  RestoreEntryState(state_);
}

void TQloMain::File1Click() {
  const SpeciesNode* node = view_.SelectedNode();
  // Initialize applies only to a species with a nonzero number. A family row or no selection
  // disables it and shows dashes.
  const bool species = node && !node->record.IsFamily() && node->record.species_number != 0;
  Initialize1->setEnabled(species);
  Initialize1->setText(species ? DisplayText("Initialize " + node->record.english_name + " ")
                               : QString("Initialize --- "));
}

void TQloMain::Initialize1Click() {
  if (state_.StartingUp || state_.EntryBusy) return;
  entry_->Initialize1Click(view_.SelectedNode());
}

void TQloMain::DateButtonClick() {
  entry_->DateButtonClick();
}

void TQloMain::PlaceButtonClick() {
  entry_->PlaceButtonClick();
}

void TQloMain::CommentButtonClick() {
  entry_->CommentButtonClick();
}

void TQloMain::ShowFixButtons() {
  const std::pair<QPushButton*, bool> buttons[] = {{DateButton, entry_->DateButtonDown()},
                                                   {PlaceButton, entry_->PlaceButtonDown()},
                                                   {CommentButton, entry_->CommentButtonDown()}};
  for (auto [button, down] : buttons) {
    button->setChecked(down);
    // Red while down, black while up.
    QPalette palette = button->palette();
    // The palette is set from entry_'s state each time, so the colour always matches the check
    // state.
    palette.setColor(QPalette::ButtonText, down ? Qt::red : Qt::black);
    button->setPalette(palette);
  }
}

void TQloMain::DrawGrid() {
  drawing_ = true;
  const bool latin = state_.Options.MainDisplaySci;
  const auto& cells = view_.Slots();
  // Walks all kRows * 2 cells in the view's column order. Cells past the view's slots, or every
  // cell while the list is held, are blanked.
  for (int i = 0; i < kRows * kColumns; ++i) {
    QTableWidgetItem* item = MasterGrid->item(i % kRows, i / kRows);
    if (list_held_ || i >= static_cast<int>(cells.size())) {
      item->setText(QString());
      continue;
    }
    const SpeciesNode& node = *cells[static_cast<size_t>(i)];
    item->setText(DisplayText(CellText(state_, node, latin)));
    // Species off the invoked checklist are drawn in silver.
    const bool off_checklist = (state_.CLMarking || state_.CLInvoked) && !node.record.IsFamily() &&
                               !BitTest(node.record.checklist_bits, state_.CLBit);
    // Set on every draw, so a cell reused for another node never keeps an old colour.
    item->setForeground(off_checklist ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
    // Selected, a species on the checklist stands out in yellow.
    const bool on_checklist = (state_.CLMarking || state_.CLInvoked) && !node.record.IsFamily() &&
                              BitTest(node.record.checklist_bits, state_.CLBit);
    // An empty QVariant clears any earlier colour, and the delegate falls back to the style.
    item->setData(kSelectedTextRole, on_checklist ? QVariant(QColor(Qt::yellow)) : QVariant());
  }
  const int selected = view_.Selected();
  // Still under drawing_, so currentCellChanged does not select the cell in the view again.
  MasterGrid->setCurrentCell(selected % kRows, selected / kRows);
  drawing_ = false;
  ShowSelectionInfo();
}

void TQloMain::ShowSelectionInfo() {
  const int selected = view_.Selected();
  if (!drawing_ && (MasterGrid->currentRow() != selected % kRows ||
                    MasterGrid->currentColumn() != selected / kRows)) {
    drawing_ = true;
    MasterGrid->setCurrentCell(selected % kRows, selected / kRows);
    drawing_ = false;
  }
  SpeciesNode* node = view_.SelectedNode();
  if (!node) return;
  LatinPanel->setText(DisplayText(LatinPanelText(*node, state_.Options.MainDisplaySci)));
  // The number panel is written only while it is shown.
  if (state_.Options.ShowBirdNumbers) NumberPanel->setText(DisplayText(BirdNumberText(*node)));
  QSignalBlocker block(ScrollBar1);
  // The bar follows the node's line number, with signals blocked so no scroll action runs.
  ScrollBar1->setValue(node->line_number);
}

void TQloMain::ShowModeTitle() {
  std::string suffix;
  if (compact_screen_) {
    // 1024 by 600 at 96 dpi gives " - Netbook 1024 X 600 - 96".
    suffix = " - Netbook " + std::to_string(screen_.width) + " X " +
             std::to_string(screen_.height) + " - " + std::to_string(screen_.dots_per_inch);
  }
  const ModeTitle title = MakeModeTitle(state_, suffix);
  setWindowTitle(DisplayText(title.caption));
  InfoPanel->setText(list_held_ ? QString() : DisplayText(title.info));
}

void TQloMain::SetScrollRange() {
  int maximum = view_.WorldScrollMax();
  // The range comes from the mode: the view's world maximum, or the N.A. or checklist list length.
  // It is at least 1, so an empty list still gives a valid range.
  if (state_.ListMode == kNorthAmericaMode) maximum = state_.NAList.size();
  if (state_.ListMode == kChecklistMode) maximum = state_.CLList.size();
  QSignalBlocker block(ScrollBar1);
  ScrollBar1->setRange(1, std::max(1, maximum));
  ScrollBar1->setPageStep(view_.PageSize());
  ScrollBar1->setSingleStep(1);
  ScrollBar1->setValue(view_.ScrollPosition());
}

void TQloMain::FocusMainList() {
  MasterGrid->setFocus();
  if (isVisible()) {
    // The pointer moves to the grid's centre only while the window is visible; before that, only
    // the focus is set.
    QCursor::setPos(MasterGrid->mapToGlobal(MasterGrid->rect().center()));
  }
}

void TQloMain::FindButtonClick() {
  search_.Find();
}
void TQloMain::NextButtonClick() {
  search_.Next();
}
void TQloMain::CodeButtonClick() {
  search_.Band();
}

void TQloMain::JumpButtonClick() {
  const std::string text = ShowJumpTable(jump_, state_, large_fonts_, this);
  // Empty text means cancelled or no tables, and nothing jumps. Either way the keys go back to the
  // list.
  if (!text.empty()) search_.Jump(text);
  FocusMainList();
}

void TQloMain::WhereButtonClick() {
  SpeciesNode* node = view_.SelectedNode();
  if (!node || !checklists_.ShowChecklistStatus) return;
  // The button and its windows are told in the chapter on keys (Alt+G).
  GuideWorkScope work(ui_, "keys");
  // The status window needs a selected node and the checklist code's window, checked on the line
  // above; a family is refused with a message.
  if (node->record.IsFamily()) {
    // Said as plainly as List and SubSpec say it.
    ui_.ShowInfo("No checklists for a family - select one of its species");
    return;
  }
  // The status flags are cleared before each show.
  state_.StatusShowAll = false;
  state_.StatusChanged = false;
  state_.NatListChanged = false;
  search_.SelectBandCodeSet(true);
  // The world context is used when the species picker is in mode 1.
  state_.StatusWorldContext = search_.SpeciesPickMode == 1;
  // The status window is shown again until it returns true; then the list is redrawn.
  while (!checklists_.ShowChecklistStatus(state_, ui_, node)) {
  }
  view_.RedrawList();
  FocusMainList();
}

void TQloMain::WorldButtonClick() {
  // Cycles World to N.A. to Checklist and back to World, skipping Checklist when CLList is empty.
  // Any other mode goes to World.
  switch (state_.ListMode) {
    case kWorldMode:
      SetNorthAmericaMode(state_);
      break;
    case kNorthAmericaMode:
      if (!state_.CLList.empty()) {
        SetChecklistMode(state_);
      } else {
        SetWorldMode(state_);
      }
      break;
    default:
      SetWorldMode(state_);
      break;
  }
  WorldButton->setToolTip(DisplayText(SwitchHint(state_)));
  // Selection returns to the first cell, because the new list holds other nodes.
  view_.SelectCell(0);
  view_.FillMasterGrid();
  SetScrollRange();
  ShowModeTitle();
  FocusMainList();
}

void TQloMain::LatinBtnClick() {
  ToggleOption(state_, ui_, TickedOption::kLatinNames);
  // The button and the menu item both come here, so the mark is set from the option after the
  // toggle.
  DisplayLatinNames1->setChecked(state_.Options.MainDisplaySci);
  view_.FillMasterGrid();
}

void TQloMain::FontBtnClick() {
  QFont font = MasterGrid->font();
  if (font.bold()) {
    font.setBold(false);
    // Four states in turn: Arial bold, Times New Roman, Times New Roman bold, Arial. Any other
    // family in its bold state moves to Arial.
    font.setFamily(font.family() == "Arial" ? "Times New Roman" : "Arial");
  } else {
    font.setBold(true);
  }
  state_.Options.MasterGridFontName = ToCp1252(font.family());
  state_.Options.UseBoldInMaster = font.bold();
  // The list's font is a setting like a ticked option: kept at once.
  SaveOptions(state_, ui_);
  // The point size and row heights are left as they were.
  MasterGrid->setFont(font);
}

void TQloMain::ScaleBtnClick() {
  if (screen_.width < 1200) return;
  const int step = screen_.width <= 1600 ? 5 : 3;
  // Step 5 (screens up to 1600 wide) gives (20 + 100) / 100 = 1.2, so cells of 520 by 31. Step 3
  // gives about 1.333, so cells of 578 by 34.
  const double factor = (100.0 / step + 100.0) / 100.0;
  window_scaled_ = !window_scaled_;
  if (window_scaled_) {
    // Each click flips between the scaled size and 434 by 26.
    column_width_ = static_cast<int>(434 * factor);
    row_height_ = static_cast<int>(26 * factor);
  } else {
    column_width_ = 434;
    row_height_ = 26;
  }
  SetListFontSize();
  const QRect area = screen()->availableGeometry();
  resize(std::min(area.width(), kColumns * column_width_ + 150),
         std::min(area.height() - 40, kRows * row_height_ + 110));
  // The window is centred in the available area at its new size.
  move(area.center() - rect().center());
}

void TQloMain::ShowBirdNumbersClick() {
  bool& show = state_.Options.ShowBirdNumbers;
  if (state_.ListPickMode || state_.CLMarking) {
    // During a pick or checklist marking, the option cannot change.
    ShowBirdNumbers1->setChecked(show);  // the menu toggled its mark itself
    return;
  }
  ToggleOption(state_, ui_, TickedOption::kShowBirdNumbers);
  ShowBirdNumbers1->setChecked(show);
  ShowBirdNumberPanel();
}

void TQloMain::ShowBirdNumberPanel() {
  // The numbers have a panel of their own: the seen count stays in view.
  NumberPanel->setVisible(state_.Options.ShowBirdNumbers);
  // Refreshing the selection info fills the panel as it appears.
  if (state_.Options.ShowBirdNumbers) ShowSelectionInfo();
}

void TQloMain::AddNewDataSet1Click() {
  if (state_.ListPickMode || state_.CLMarking) return;
  auto copy_files = [this](const std::string& name) {
    TCopyForm form(state_.DataDir, state_.ProgDir / name, large_fonts_, this);
    form.exec();
    // A failed copy shows the form's error and gives false to AddDataSet.
    if (!form.Copy().complete) ui_.ShowMess(form.Copy().error);
    return form.Copy().complete;
  };
  if (!AddDataSet(state_, ui_, names_, data_sets_, copy_files)) {
    ui_.ShowMess("Did not add new directory (data set)");
  }
  // The menu is rebuilt whether or not a data set was added.
  FillDataSetMenu();
}

void TQloMain::CurrentDataPreference1Click() {
  if (state_.ListPickMode || state_.CLMarking) return;
  const std::string name = SelectStartUpDataSet(ui_, data_sets_, state_.Options.DirPref, this);
  if (name.empty()) return;
  // The choice is cut to kDataSetNameMax characters before it is stored.
  state_.Options.DirPref = name.substr(0, kDataSetNameMax);
  // Kept at once, so the promise of the message holds even if this run
  // does not end normally.
  SaveOptions(state_, ui_);
  // The menu caption shows the new start-up data set.
  FillDataSetMenu();
}

void TQloMain::StartRepeat(std::function<void()> step, bool paging) {
  repeat_step_ = std::move(step);
  repeat_paging_ = paging;
  repeat_count_ = 0;
  // The first step runs at once; later steps come from the timer until StopRepeat.
  RepeatTick();
}

void TQloMain::StopRepeat() {
  repeat_timer_->stop();
  repeat_step_ = nullptr;
}

void TQloMain::RepeatTick() {
  if (!repeat_step_) return;
  repeat_step_();
  ++repeat_count_;
  // Pages wait 400 ms before the second step and 200 ms before the next
  // three, then go on quickly; lines repeat at a steady pace.
  int interval = 40;
  // Paging waits 400 ms after step 1, 200 ms after steps 2 to 4, then 40 ms. Line steps wait 300
  // ms after the first, then 50 ms.
  if (repeat_paging_) {
    if (repeat_count_ == 1)
      interval = 400;
    else if (repeat_count_ <= 4)
      interval = 200;
  } else {
    interval = repeat_count_ == 1 ? 300 : 50;
  }
  repeat_timer_->start(interval);
}

void TQloMain::ShowScreenInfo() {
  const QRect screen = this->screen()->geometry();
  const QRect frame = frameGeometry();
  // Uses the full screen geometry, not the available area FormCreate stored. QRect::bottom is the
  // last pixel row: a 1080-high screen with the frame ending at row 1039 gives a margin of 40.
  // FontSize reports the stored dots per inch.
  const std::string text =
      "Screen width =  " + std::to_string(screen.width()) +
      "\n\rScreen height = " + std::to_string(screen.height()) +
      "\n\rWindow width = " + std::to_string(frame.width()) +
      "\n\rWindow height = " + std::to_string(frame.height()) +
      "\n\rWindow top =      " + std::to_string(frame.top()) +
      "\n\rWindow left =      " + std::to_string(frame.left()) +
      "\n\rWindow bottom = " + std::to_string(frame.top() + frame.height()) +
      "\n\rBottom margin =   " + std::to_string(screen.height() - frame.bottom() - 1) +
      "\n\rFontSize =  " + std::to_string(screen_.dots_per_inch);
  ui_.ShowInfo(text);
}

bool TQloMain::GridKeyDown(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Up:
      view_.LineUp();
      return true;
    case Qt::Key_Down:
      view_.LineDown();
      return true;
    case Qt::Key_PageUp:
      // Returns true when the key was used and must not reach the grid. Ctrl with Page Up or Page
      // Down selects the first or last entry.
      if (ctrl)
        view_.SelectFirst();
      else
        view_.PageUp();
      return true;
    case Qt::Key_PageDown:
      if (ctrl)
        view_.SelectLast();
      else
        view_.PageDown(false);
      return true;
    case Qt::Key_Home:
      if (ctrl)
        view_.ToHead();
      else
        view_.SelectFirst();
      return true;
    case Qt::Key_End:
      if (ctrl)
        view_.ToLastPage();
      else
        view_.SelectLast();
      return true;
    case Qt::Key_Delete:
      // Delete works on the selected entry through edit_commands_, then the list is refreshed as
      // after any edit.
      edit_commands_->DeleteByKey();
      AfterMasterEdit();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      return false;  // the grid moves between its columns
    case Qt::Key_Escape:
      // Escape is kept only while a pick or marking can be ended.
      return EscapePick();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      MasterGridDblClick();
      return true;
    case Qt::Key_F5:
      // Plain F5 belongs to the stream item of the File menu.
      if (event->modifiers() == Qt::NoModifier) return false;
      // Only a key with modifiers gets here. The key is consumed even when no command is set.
      if (ShowHotSpots) ShowHotSpots();
      return true;
    case Qt::Key_F6:
      // Ctrl+F6 only clears DeleteSsdAfterBuild; plain F6 goes to the Suspend item.
      if (!ctrl) return false;
      state_.DeleteSsdAfterBuild = false;
      return true;
    case Qt::Key_F7:
      if (!ctrl) return false;
      if (ShowEBirdManager) ShowEBirdManager();
      return true;
    default:
      // Keys not handled above go to FormKeyPress; a false there lets eventFilter decide.
      return FormKeyPress(event);
  }
}

bool TQloMain::FormKeyPress(QKeyEvent* event) {
  // Ctrl or Alt combinations, and keys without exactly one character, pass on.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = event->text();
  if (text.size() != 1) return false;
  // While the program starts, keys are swallowed; "c" asks the opening
  // for the rebuild, as the splash window's Emergency button does.
  if (state_.StartingUp) {
    // Only a lowercase c asks for the rebuild; any other key is swallowed.
    if (text[0] == QChar('c')) state_.RebuildOnOpen = true;
    return true;
  }
  switch (text[0].unicode()) {
    case '.':
      FindButtonClick();
      return true;
    case '?':
      ListButtonClick();
      return true;
    case 'n':
    case 'N':
      // n and N are used only while search_.NextBusy. Otherwise eventFilter swallows them as
      // printable characters.
      return search_.NextBusy;
    case ',':
      // A comma during a running Next is consumed, but nothing happens.
      if (!search_.NextBusy) NextButtonClick();
      return true;
    case '/':
      CodeButtonClick();
      return true;
    case '\\': {
      // Only the chapter on keys tells this key and what it shows.
      GuideWorkScope work(ui_, "keys");
      // Shows the band code of the selected entry.
      search_.ShowBandCodeOfSelected();
      return true;
    }
    case 'm':
    case 'M':
      FocusMainList();
      return true;
    default:
      return false;
  }
}

bool TQloMain::EscapePick() {
  // Esc ends a species pick for the listing criteria, or checklist marking,
  // as the red X does.
  if (!state_.ListPickMode && !state_.CLMarking) return false;
  // Ends the pick or marking the same way as the red X.
  AbortButtonClick();
  return true;
}

void TQloMain::keyPressEvent(QKeyEvent* event) {
  // Keys the list and the buttons leave come here.
  if (event->key() == Qt::Key_Escape && EscapePick()) return;
  // Every other key takes Qt's normal path.
  QMainWindow::keyPressEvent(event);
}

void TQloMain::changeEvent(QEvent* event) {
  // Each activation asks the Delete key's warning again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) edit_commands_->FormActivate();
  // Passed on, so Qt's own handling of the change still runs.
  QMainWindow::changeEvent(event);
}

bool TQloMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MasterGrid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Used keys stop here. Left, right and the rest fall through to the grid's check below.
    if (GridKeyDown(key)) return true;
    // The grid's own type-ahead would move the highlight, unseen, to a bird
    // the user never chose, for the next Enter to record: a character the
    // list has no use for does nothing.
    const bool plain =
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Plain printable characters are swallowed; other keys, such as Left and Right, reach the
    // grid.
    return plain && key->text().size() == 1 && key->text()[0].isPrint();
  }
  if (watched == MasterGrid->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Only whole notches of 120 count. A smaller delta, as from some touchpads, gives 0 steps,
    // though the event is still consumed.
    const int notches = wheel->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(notches); ++i) {
      // Ctrl steps by node, downward when the wheel turns towards the user. Without Ctrl, the
      // wheel pages.
      if (wheel->modifiers() & Qt::ControlModifier)
        view_.NodeStep(notches < 0);
      else if (notches < 0)
        view_.PageDown(true);
      else
        view_.PageUp();
    }
    // Consumed, so the table never scrolls itself.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TQloMain::wheelEvent(QWheelEvent* event) {
  // Wheel turns over the rest of the window page the list the same way; Ctrl has no effect here.
  const int notches = event->angleDelta().y() / 120;
  for (int i = 0; i < std::abs(notches); ++i) {
    if (notches < 0)
      view_.PageDown(true);
    else
      view_.PageUp();
  }
  event->accept();
}

void TQloMain::ChecklistReportClick(int kind) {
  ReportMenuClick(kind);
}

void TQloMain::ShowOptionItems() {
  const OptionsRecType& options = state_.Options;
  // Every mark is set from state, not from its own toggled mark; BBSMode comes from state_, not
  // the options record.
  hints_->show = options.ShowHints;
  ShowHints1->setChecked(options.ShowHints);
  ShowBirdNumbers1->setChecked(options.ShowBirdNumbers);
  UseNumbersforCensusMonths1->setChecked(options.UseNums);
  DisplayLatinNames1->setChecked(options.MainDisplaySci);
  ListCommentsinBlack1->setChecked(options.CommentBlack);
  ListCommentsinNavy1->setChecked(options.CommentNavy);
  NAStartMen->setChecked(options.UseNA);
  NAStartMen->setEnabled(start_checklist_.na_start_enabled);
  CLStartMenu->setChecked(start_checklist_.checked);
  // The caption names the start checklist's place; its letter stays the C
  // of "Checklist Invoked".
  QString start_caption = DisplayText(start_checklist_.caption).replace('&', "&&");
  // The & goes before the last "Checklist Invoked", after the name's own & signs were doubled.
  // "Start with Texas Checklist Invoked" becomes "Start with Texas &Checklist Invoked".
  if (const qsizetype at = start_caption.lastIndexOf("Checklist Invoked"); at >= 0)
    start_caption.insert(at, '&');
  CLStartMenu->setText(start_caption);
  BBSOption->setChecked(state_.BBSMode);
  DateEntryOKFocus1->setChecked(options.DateOKFocus);
  JournalLast->setChecked(options.JournalToBottom);
  WriteRun->setChecked(options.WriteJournalOnClose);
  QuantityFocus->setChecked(options.QTYFocus);
  PeriodChar->setChecked(options.EndemicsCharacter == 0);
  ExclaimChar->setChecked(options.EndemicsCharacter == 1);
  NoneChar->setChecked(options.EndemicsCharacter == 2);
  DotChar->setChecked(options.EndemicsCharacter == 3);
}

void TQloMain::RefreshDocumentItems() {
  // Runs whenever the Utilities or Help menu opens and after each data-set load, so items follow
  // files added or removed while the program runs.
  ViewREADMEInfoTaxonPDFDocuments1->setEnabled(
      !DocumentsFolder(state_, DocumentsItem::kProgramDocuments).empty());
  ViewAnyPDFMen->setEnabled(!DocumentsFolder(state_, DocumentsItem::kUserPdf).empty());
  ViewRTFMen->setEnabled(!DocumentsFolder(state_, DocumentsItem::kUserRtf).empty());
  ViewHTMMen->setEnabled(!DocumentsFolder(state_, DocumentsItem::kUserHtml).empty());
  Contents1->setEnabled(!HelpDocument(state_).empty());
  // Search and How to Use need the HTML guide, while Contents needs the help document.
  SearchforHelpon1->setEnabled(!GuideFile(state_.ProgDir).empty());
  HowtoUseHelp1->setEnabled(SearchforHelpon1->isEnabled());
  // An update file written while Quillo runs is seen when the menu opens.
  UpdateMaster->setEnabled(checklists_.ShowUpdateMaster &&
                           FindFileNoCase(state_.DataDir, file_names::kMasterUpdate).has_value());
}

void TQloMain::LoadEntryTables() {
  // Both tables are cleared before loading, so nothing from the previous data set survives a
  // partial load.
  attributes_ = {};
  key_words_ = {};
  LoadAttributes(state_.DataDir, attributes_);
  LoadKeyWords(state_.DataDir, key_words_);
  // "This year" of the date dialog is the day the data set was opened.
  MakeTodayRec(entry_dates_.WorkDateRec);
  // Document items are refreshed for the new data folder.
  RefreshDocumentItems();
}

FixedEntry TQloMain::CurrentFix() const {
  // What the Fix buttons hold: a trip added from the menu starts from them.
  FixedEntry fixed;
  // The held flags, with the current place, date code and date record they refer to.
  fixed.date = entry_->DateButtonDown();
  fixed.place = entry_->PlaceButtonDown();
  fixed.comment = entry_->CommentButtonDown();
  fixed.place_number = state_.CurPlace;
  fixed.date_code = state_.CurDate;
  fixed.date_rec = state_.SightDateRec;
  return fixed;
}

void TQloMain::CurrentPrintOptionsDefault1Click() {
  PrintOptionsState& options = report_output_->OptionsState();
  TPrintOptForm& form = report_output_->Form();
  // The form's controls are read, converted into state_.PrintOpts, shown again, then saved.
  form.ReadControls();
  PrintPrefsFromControls(options.controls, state_.PrintOpts);
  form.ShowControls();
  SavePrintPrefs(state_, ui_);
}

void TQloMain::SetDefaultPrintOptions1Click() {
  PrintOptionsState& options = report_output_->OptionsState();
  options.controls = DefaultPrintPrefControls();
  // The defaults use page set 0 and are shown before they are converted and saved.
  options.ChoosePageSet(0);
  report_output_->Form().ShowControls();
  PrintPrefsFromControls(options.controls, state_.PrintOpts);
  SavePrintPrefs(state_, ui_);
}

TripLogHooks TQloMain::TripHooks() {
  TripLogHooks hooks;
  hooks.PrintTripLog = [this](const std::string& sort_text) {
    return report_output_->PrintTripLog(sort_text);
  };
  hooks.NoteReports = &report_services_;
  hooks.PickPlace = [this] { return ShowPlacesTable(); };
  hooks.GetDateEntry = [this](DateCodeType& code, DateRecType& rec, int mode) {
    // The end date's ditto repeats the listing's start date as it stands now.
    entry_dates_.FromDateRec = state_.FromDateRec;
    // The listing's current range is copied into entry_dates_ on every call, just before the
    // dialog opens.
    entry_dates_.DateFrom = state_.DateFrom;
    entry_dates_.ToDateRec = state_.ToDateRec;
    entry_dates_.DateTo = state_.DateTo;
    // A fresh date dialog over the main window on each call; the option decides whether OK is the
    // default button.
    QtDateEntry dates(ui_, entry_dates_, state_.Options.DateOKFocus, this);
    return dates.GetDateEntry(code, rec, static_cast<uint8_t>(mode));
  };
  hooks.PickKeyWord = [this] {
    QtKeyWordPicker picker(ui_, state_.DataDir, key_words_, this, KeyWordPurpose::kAskingWindow);
    return picker.PickKeyWord();
  };
  return hooks;
}

ListCriteriaHooks TQloMain::ListingCriteriaHooks() {
  ListCriteriaHooks hooks;
  hooks.GetDateEntry = [this](DateCodeType& code, DateRecType& rec, uint8_t mode) {
    // Builds the whole trip hook set on each call, only to use its date entry.
    return TripHooks().GetDateEntry(code, rec, mode);
  };
  // A place already chosen is where the table opens.
  hooks.PickPlace = [this] {
    const ListCritType& crit = state_.ListCrit;
    // Place 0 is passed when the criteria set none.
    return ShowPlacesTable(crit.place_set ? crit.place : 0);
  };
  hooks.ShowZList = [this] {
    // The Z-LIST opens over the criteria window and picks places through the same table.
    TPListForm form(
        state_, ui_, [this] { ShowPlacesTable(); }, crit_form_);
    form.FormActivate();
    form.exec();
  };
  hooks.PickAttributes = [this] {
    NameAsker ask = [this](const std::string& text, uint8_t mode) {
      return names_.GetNameEntry(text, mode);
    };
    // Shown over the criteria window, with the main window's name entry for new attributes.
    QtAttributePicker picker(ui_, state_.DataDir, attributes_, std::move(ask), crit_form_);
    return picker.PickAttributes();
  };
  hooks.PickKeyWord = [this] {
    QtKeyWordPicker picker(ui_, state_.DataDir, key_words_, crit_form_,
                           KeyWordPurpose::kAskingWindow);
    return picker.PickKeyWord();
  };
  hooks.SelectSubspecies = [this](int16_t species) {
    QtSubspeciesPicker picker(ui_);
    return SelectSubspecies(state_, ui_, picker, species);
  };
  hooks.ShowTripLog = [this](TripRecType& trip) {
    // The trip log's own date entries work on copies: adding a trip leaves
    // the criteria's range as it was.
    return ShowTripLog(state_, ui_, TripHooks(), CurrentFix(), false, trip, nations_.get(),
                       crit_form_);
  };
  hooks.AskSequence = [this](ListSequenceType& sequence) {
    // Made on first use and kept. Its parent is the criteria window if that exists then, else the
    // main window.
    if (!sequence_form_)
      sequence_form_ = new TSequenceForm(crit_form_ ? static_cast<QWidget*>(crit_form_) : this);
    return sequence_form_->Ask(sequence);
  };
  // Asks for a listing name over the criteria window.
  hooks.GetListingName = [this] { return GetReportName(1, crit_form_, ui_); };
  hooks.StoreListing = [this](const StoredListingSetup& setup, bool& replaced) {
    QtStoredListingView view(crit_form_);
    StoredListings stored(state_, ui_, view);
    // A copy is passed, so the caller's setup is not changed by storing.
    StoredListingSetup record = setup;
    const bool ok = stored.SelectStoredListing(StoredListings::kStore, record);
    // Tells the caller whether an existing stored listing was overwritten.
    replaced = stored.Replaced();
    return ok;
  };
  hooks.LoadListing = [this](StoredListingSetup& setup) {
    QtStoredListingView view(crit_form_);
    StoredListings stored(state_, ui_, view);
    return stored.SelectStoredListing(StoredListings::kLoad, setup);
  };
  hooks.StartSpeciesPick = [this] {
    ShowMarkingControls();
    // The World button stays disabled for the whole pick; EndSpeciesPick enables it again.
    WorldButton->setEnabled(false);
    CancelLabel->raise();
    ClickLabel->raise();
    FocusMainList();
  };
  hooks.EndSpeciesPick = [this] {
    ShowMarkingControls();
    WorldButton->setEnabled(true);
  };
  return hooks;
}

void TQloMain::ShowListCriteria() {
  // Made once and reused. A call while it is showing returns at once, so exec never runs twice at
  // the same time.
  if (!crit_form_) crit_form_ = new TListCritform(listings_->Criteria(), large_fonts_, this);
  if (crit_form_->isVisible()) return;
  crit_form_->exec();
  // A listing still open when the criteria close stays open, and keeps the
  // focus unless a species is being picked.
  if (list_form_->isVisible() && !state_.ListPickMode) {
    // The open listing is brought to the front and keeps the focus, unless a species is being
    // picked.
    BringToFront(list_form_.get());
    return;
  }
  if (!state_.ListPickMode) FocusMainList();
}

int TQloMain::ShowPlacesTable(int start_place, std::function<bool(int place_number)> accept) {
  PlacesEditorHooks hooks;
  // New place names are asked with entry mode 0.
  hooks.GetPlaceName = [this](const std::string& initial_text) {
    return names_.GetNameEntry(initial_text, 0);
  };
  hooks.AcceptChoice = std::move(accept);
  TPlacesTable table(state_, ui_, *nations_, std::move(hooks), this);
  table.ShowModal(start_place);
  // Returns state_.CurPlace as the table left it, not a value of its own.
  return state_.CurPlace;
}

bool TQloMain::OpenWithDesktop(const std::filesystem::path& path) {
  // Handed to the desktop as a file address: no command line is made from it.
  const QUrl url = QUrl::fromLocalFile(PathQString(path));
  // When quiet_desktop_failure_ is set, a failure returns false with no message.
  if (QDesktopServices::openUrl(url)) return true;
  if (!quiet_desktop_failure_) ui_.ShowInfo("Could not open " + PathText(path));
  return false;
}

bool TQloMain::OpenDocument(const std::filesystem::path& path, bool* in_reader) {
  if (in_reader) *in_reader = false;
  const bool quiet = quiet_desktop_failure_;
  // The desktop is tried quietly, and the flag is restored afterwards, so only the final failure
  // is reported, once.
  quiet_desktop_failure_ = true;
  const bool opened = OpenLocal && OpenLocal(path);
  quiet_desktop_failure_ = quiet;
  if (opened) return true;
  // No program of the desktop for it (a plain X session, a server): the
  // guide and the text documents are read in the program's own window.
  if (!TDocumentViewer::CanShow(path)) {
    // A file the reader cannot show either is reported here.
    ui_.ShowInfo("Could not open " + PathText(path));
    return false;
  }
  // No owner is given, so this is reader_ or a reader over an open modal window.
  TDocumentViewer* reader = ReaderFor(nullptr);
  // Links to other files in the shown document go back to the desktop opener.
  reader->OpenElsewhere = [this](const std::filesystem::path& file) { return OpenLocal(file); };
  ShowGuideIn(reader, path, {});
  if (in_reader) *in_reader = true;
  return true;
}

TDocumentViewer* TQloMain::ReaderFor(QWidget* over) {
  // A reader asking for itself, e.g. from its own F1, is reused as it is.
  if (auto* reader = qobject_cast<TDocumentViewer*>(over)) return reader;
  // Asked for from a modal window (Palm Operations, a question): a reader of
  // its own over it, or the modal window would keep the user out of ours.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
    return TDocumentViewer::Over(modal);
  // The main reader is made once, owned by the window, and reused.
  if (!reader_) reader_ = new TDocumentViewer(this);
  return reader_;
}

void TQloMain::ShowGuideChapter(QWidget* over, const QString& anchor) {
  const std::filesystem::path guide = GuideFile(state_.ProgDir);
  if (guide.empty()) {
    // A guide kept only as a PDF opens at its start in the desktop's reader.
    if (const std::filesystem::path help = HelpDocument(state_); !help.empty()) {
      // With no HTML guide, the help document opens through OpenDocument, without a chapter.
      OpenDocument(help);
      return;
    }
    // With neither file present, only the missing-guide message is shown.
    ui_.ShowInfo(GuideMissingText(state_.ProgDir));
    return;
  }
  TDocumentViewer* reader = ReaderFor(over);
  reader->OpenElsewhere = [this](const std::filesystem::path& file) { return OpenLocal(file); };
  ShowGuideIn(reader, guide, anchor);
}

void TQloMain::SubSpeciesBtnClick() {
  const int selected = view_.Selected();
  // A selection past the filled slots, i.e. an empty cell, does nothing.
  if (selected >= static_cast<int>(view_.Slots().size())) return;
  SpeciesNode* node = view_.SelectedNode();
  if (!node) return;
  if (node->record.IsFamily()) {
    // Said as plainly as for a species without subspecies.
    GuideWorkScope work(ui_, kSubspeciesChapter);
    // A family is refused with a message while the subspecies chapter is the help chapter.
    ui_.ShowInfo("No subspecies for a family - select one of its species");
    return;
  }
  // PickSubspecies is set only while the picker runs.
  state_.PickSubspecies = true;
  QtSubspeciesPicker picker(ui_);
  SelectSubspecies(state_, ui_, picker, node->record.species_number);
  state_.PickSubspecies = false;
  FocusMainList();
}

void TQloMain::FileAttrMenClick() {
  NameAsker ask = [this](const std::string& text, uint8_t mode) {
    return names_.GetNameEntry(text, mode);
  };
  QtAttributePicker picker(ui_, state_.DataDir, attributes_, std::move(ask), this);
  picker.PickAttributes();  // looked at and kept up; a selection is not used
}

void TQloMain::FileKWMenClick() {
  QtKeyWordPicker picker(ui_, state_.DataDir, key_words_, this);
  picker.PickKeyWord();
}

void TQloMain::PlacesZLISTMenClick() {
  TPListForm form(
      state_, ui_, [this] { ShowPlacesTable(); }, this);
  // Same form as the checklist code's ShowZListWindow callback.
  form.FormActivate();
  form.exec();
}

void TQloMain::ViewContinentsNations1Click() {
  std::string continent = "North America", code, name;
  // Opens on North America; the nation chosen is not used.
  nations_->SelectNation(continent, code, name);
}

void TQloMain::Places1Click() {
  SaveMasterIfChanged(state_, ui_);
  ShowPlacesTable();
  FocusMainList();
}

void TQloMain::Checklists1Click() {
  // Leaves checklist mode first and redraws the world list before the menu opens.
  if (state_.ListMode == kChecklistMode) {
    SetWorldMode(state_);
    view_.SelectCell(0);
    view_.FillMasterGrid();
    SetScrollRange();
    ShowModeTitle();
  }
  SaveMasterIfChanged(state_, ui_);
  // Refused while a checklist is being marked, after any mode change above.
  if (state_.CLMarking) {
    ui_.ShowMess("You are currently marking a checklist");
    return;
  }
  checklists_.ShowChecklistMenu(state_, ui_);
  // The menu may have invoked a checklist or started marking, so the list and controls are shown
  // again.
  ShowChecklistChoice();
}

void TQloMain::ShowChecklistChoice() {
  if (state_.CLMarking) {
    // The labels get their marking texts; ShowMarkingControls resets them once marking ends.
    ClickLabel->setText("Click Red X when done --->");
    CancelLabel->setText("Double-click species to mark them");
  }
  ShowMarkingControls();  // the checklist menu may have started marking
  // An invoked checklist may have changed the list, its marks and counts.
  view_.SelectCell(0);
  // Selection goes back to the first cell before the refill.
  view_.FillMasterGrid();
  SetScrollRange();
  ShowModeTitle();
  // The hint follows whether a checklist list now exists.
  WorldButton->setToolTip(DisplayText(SwitchHint(state_)));
}

void TQloMain::Trips1Click() {
  TripRecType trip;
  // A new trip starts from an empty record and the current Fix values.
  ShowTripLog(state_, ui_, TripHooks(), CurrentFix(), true, trip, nations_.get(), this);
  FocusMainList();
}

void TQloMain::BackUpClick() {
  // The backup runs over the main window.
  BackupDataCommand(state_, ui_, this);
}

void TQloMain::ManageeBirdAssociations1Click() {
  // Refused on a compact screen with large fonts, as the eBird export is.
  if (compact_screen_ && large_fonts_) {
    ui_.ShowInfo(kEBirdNetbookRefusal);
    return;
  }
  // The pick leaves the entry's current place as it was.
  ManageAssociations(
      state_, ui_,
      [this] {
        // The place table sets CurPlace, so the old value is kept and put back.
        const int16_t kept = state_.CurPlace;
        const int chosen = ShowPlacesTable();
        state_.CurPlace = kept;
        return chosen;
      },
      this);
}

void TQloMain::LatLongKeyPress() {
  if (state_.StartingUp) return;
  // Without a place to work for, it lists every hot spot and stores nothing.
  TLatLongForm form(state_, ui_, 0, this);
  // The form runs modally; afterwards the keys go back to the list.
  form.FormActivate();
  form.exec();
  FocusMainList();
}

void TQloMain::EBirdExportKeyPress() {
  if (state_.StartingUp) return;
  // Uses the listing last stored by a listing's eBird export.
  EBirdExport()(state_, ui_, state_.EBirdListing, this);
  FocusMainList();
}

EBirdExportCall TQloMain::EBirdExport() {
  return [this](AppState& state, UiServices& ui, const EBirdListingType& listing, QWidget* parent) {
    // The screen is checked each time the call runs, not when it is made.
    if (compact_screen_ && large_fonts_) {
      ui.ShowInfo(kEBirdNetbookRefusal);
      return;
    }
    ShowEBirdExport(state, ui, listing, parent, compact_screen_);
  };
}

void TQloMain::ASchnurdleClick() {
  // The mark and the hint switch itself are set afterwards by ShowOptionItems.
  ToggleOption(state_, ui_, TickedOption::kShowHints);
}

void TQloMain::UseNumbersforCensusMonths1Click() {
  ToggleOption(state_, ui_, TickedOption::kCensusMonthNumbers);
}

void TQloMain::ListCommentsinBlack1Click() {
  ToggleOption(state_, ui_, TickedOption::kCommentsBlack);
}

void TQloMain::ListCommentsinNavy1Click() {
  ToggleOption(state_, ui_, TickedOption::kCommentsNavy);
}

void TQloMain::NAStartMenClick() {
  ToggleOption(state_, ui_, TickedOption::kStartNorthAmerica);
}

void TQloMain::CLStartMenuClick() {
  // The save is passed as a callback.
  ToggleStartChecklist(state_, ui_, start_checklist_, [this] { SaveOptions(state_, ui_); });
}

void TQloMain::BBSOptionClick() {
  // Flipped in state_ only; nothing here saves it, so the change lasts this run.
  state_.BBSMode = !state_.BBSMode;
}

void TQloMain::DateEntryOKFocus1Click() {
  ToggleOption(state_, ui_, TickedOption::kDateOKFocus);
}

void TQloMain::JournalLastClick() {
  ToggleOption(state_, ui_, TickedOption::kJournalToBottom);
}

void TQloMain::WriteRunClick() {
  const bool on = state_.Options.WriteJournalOnClose;
  // Asks before changing anything; the question says STOP when appending is on and START when it
  // is off.
  if (ui_.Confirm(std::string(on ? "STOP" : "START") +
                  " appending the journal to the Running Journal File?")) {
    // Saved only when confirmed.
    state_.Options.WriteJournalOnClose = !on;
    SaveOptions(state_, ui_);
  }
}

void TQloMain::QuantityFocusClick() {
  bool checked = state_.Options.QTYFocus;
  // A copy of the current option is passed.
  ToggleQuantityFocus(state_, ui_, checked);
}

void TQloMain::EndemicsCharClick(uint8_t endemics_character) {
  state_.Options.EndemicsCharacter = endemics_character;
  SaveOptions(state_, ui_);
  // Saved at once, then the grid is refilled so every endemic mark changes.
  view_.FillMasterGrid();
}

void TQloMain::RebuildFieldNoteIndexes1Click() {
  SaveMasterIfChanged(state_, ui_);
  // A data set that never held a note has no note file yet: rebuilding it
  // then means making the empty one, not a failure that ends the program.
  if (!NoteFileExists(state_.DataDir)) {
    NoteFile notes(ui_, state_.DataDir);
    // Makes the empty note file first, so the rebuild has a file to work on.
    notes.CreateNoteFile();
  }
  // The index rebuild runs whether the file was just made or already there.
  RebuildNoteIndex(state_, ui_);
}

void TQloMain::StartSightingRecordStream1Click() {
  // Each stream command refreshes its items and the label afterwards.
  StartRecordStream(state_, ui_);
  ShowStreamState();
}

void TQloMain::SuspendSightingRecordStream1Click() {
  SuspendRecordStream(state_, ui_);
  ShowStreamState();
}

void TQloMain::ClearSightingRecordStream1Click() {
  ClearRecordStream(state_, ui_);
  ShowStreamState();
}

void TQloMain::ShowStreamState() {
  const StreamItemStates items = StreamItems(state_);
  StartSightingRecordStream1->setEnabled(items.start);
  SuspendSightingRecordStream1->setEnabled(items.suspend);
  // Clear, Write, Import and View all need records in memory.
  ClearSightingRecordStream1->setEnabled(items.has_records);
  WriteStreamtoFile1->setEnabled(items.has_records);
  InsertRecordsfromStream1->setEnabled(items.has_records);
  ViewCurrentStreamInMemory1->setEnabled(items.has_records);
  // The label shows while appending is on, even when the stream is empty.
  Streamlabel->setVisible(state_.Stream.Streaming);
}

std::filesystem::path TQloMain::AskStreamFile(bool save) {
  // A set PickStreamFile replaces the file dialog.
  if (PickStreamFile) return PickStreamFile(save);
  QFileDialog dialog(this, save ? "Save Stream to File" : "Read Record Stream from File",
                     PathQString(state_.DataDir),
                     save ? "Stream Files (*.STR *.str)" : "Stream files (*.STR *.str)");
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Saving adds STR to a name typed without a suffix.
  if (save) dialog.setDefaultSuffix("STR");
  // An empty path means cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

void TQloMain::WriteStreamtoFile1Click() {
  // The file is asked only when WriteStreamToFile calls for it.
  WriteStreamToFile(state_, ui_, [this] { return AskStreamFile(true); });
  ShowStreamState();
}

void TQloMain::ReadStreamfromFile1Click() {
  ReadStreamFromFile(state_, ui_, [this] { return AskStreamFile(false); });
  ShowStreamState();
}

void TQloMain::InsertRecordsfromStream1Click() {
  // An open listing is closed before records are imported into the sighting file.
  CloseListingWindow(session_);
  StreamImportHooks hooks;
  // Each imported record is confirmed through the same dialogs as an entry.
  hooks.confirm = [this](SightingRecType& record, bool lifer) {
    return ConfirmRecord(state_, ui_, sighting_windows_->Dialogs(),
                         sighting_windows_->ConfirmView(), record, lifer);
  };
  hooks.clear_fix_buttons = [this] { entry_->ClearFixButtons(); };
  // The info panel shows the number the import reports.
  hooks.show_number = [this](int number) {
    InfoPanel->setText(QString::fromStdString(WithThousands(number)));
  };
  // The grid, title and panels are redrawn when the import asks for it.
  hooks.refresh = [this] {
    view_.FillMasterGrid();
    ShowModeTitle();
    ShowSelectionInfo();
  };
  InsertRecordsFromStream(state_, ui_, hooks);
  ShowStreamState();
}

void TQloMain::ViewCurrentStreamInMemory1Click() {
  StreamListingViews views;
  // The stream listing window opens over the main window.
  views.show_window = [this](const std::filesystem::path& file, size_t records) {
    ShowStreamListWindow(ui_, file, records, this);
  };
  // Editor requests go to the desktop through OpenLocal.
  views.open_in_editor = [this](const std::filesystem::path& file) { return OpenLocal(file); };
  ShowStreamListing(state_, ui_, views);
}

void TQloMain::ResetMarkingLabels() {
  // The labels' texts for a species pick.
  ClickLabel->setText("Click Red X to cancel ----> ");
  CancelLabel->setText("Double-click a species for listing");
}

void TQloMain::ShowMarkingControls() {
  // Marking and picking share the red X and the labels.
  const bool busy = state_.CLMarking || state_.ListPickMode;
  AbortButton->setEnabled(busy);
  ClickLabel->setVisible(busy);
  CancelLabel->setVisible(busy);
  // Once idle, the labels go back to their pick texts for next time.
  if (!busy) ResetMarkingLabels();
}

void TQloMain::AbortButtonClick() {
  // Read before the abort, so the list is refilled only when marking actually ended here.
  const bool marking = state_.CLMarking;
  edit_commands_->AbortButtonClick();
  ShowMarkingControls();
  if (marking && !state_.CLMarking) {
    // The marks made are the checklist's now: its counts and its marks.
    view_.FillMasterGrid();
    ShowModeTitle();
  }
  // The keys go back to the list whatever was cancelled.
  FocusMainList();
}

void TQloMain::SaveSpeciesforEdit1Click() {
  SaveMasterIfChanged(state_, ui_);
  const SpeciesNode* node = view_.Cursor();
  // Fails with a message when there is no node under the cursor or the save fails.
  if (!node || !saved_species_->SaveSpeciesForEdit(ui_, *node)) ui_.ShowMess("Save species failed");
}

UtilityHooks TQloMain::MakeUtilityHooks() {
  UtilityHooks hooks;
  // Utility commands can release the Fix buttons, redraw the list, open or print files and reach
  // the nation picker.
  hooks.ReleaseFixes = [this] { entry_->ClearFixButtons(); };
  hooks.RedrawList = [this] {
    view_.RedrawList();
    ShowSelectionInfo();
  };
  hooks.OpenLocal = [this](const std::filesystem::path& path) { return OpenLocal(path); };
  hooks.PrintTextFile = [this](const std::string& file, const std::string& title) {
    return report_output_->PrintTextFile(file, title);
  };
  // A plain pointer; nations_ lives as long as the window.
  hooks.Nations = nations_.get();
  return hooks;
}

void TQloMain::RSFMenClick() {
  // An open listing is closed before the indexes are rebuilt.
  CloseListingWindow(session_);
  RebuildIndexesCommand(state_, ui_, opening_->Sightings(), MakeUtilityHooks());
}

void TQloMain::PalmOperations2Click() {
  ShowPalmOperations(state_, ui_, Palm(), this);
}

PalmExchange& TQloMain::Palm() {
  // Made on first use and kept for the life of the window.
  if (!palm_) {
    PalmHooks hooks;
    hooks.sightings = &opening_->Sightings();
    hooks.nations = nations_.get();
    hooks.ShowJournal = [this] { JournalMenuClick(); };
    hooks.RebuildIndexes = [this] { RSFMenClick(); };
    // The Palm exchange can show the Journal and rebuild indexes through the window's own
    // commands.
    palm_ = std::make_unique<PalmExchange>(state_, ui_, std::move(hooks));
  }
  return *palm_;
}

void TQloMain::FindDupMenClick() {
  // The duplicate search uses the opening's sighting file.
  FindDuplicatesCommand(state_, ui_, opening_->Sightings(), MakeUtilityHooks());
}

void TQloMain::CertifyDataSet1Click() {
  // An open listing holds the sighting file that certification may change.
  CloseListingWindow(session_);
  // Certification gets the checklist services as well as the utility hooks.
  CertifyDataSetCommand(state_, ui_, opening_->Sightings(), checklists_, MakeUtilityHooks());
}

void TQloMain::ReindexSubspeciesData1Click() {
  // The subspecies file is open only during one operation, so nothing holds
  // it now; it is built again from its source.
  DeleteSubspeciesFiles(state_, ui_);
  // Rebuilds the subspecies data from its source once the old files are gone.
  SubspeciesData data(state_, ui_);
  data.PrepareSubspeciesData();
}

// The band-code file summary is shown only after a successful build.
void TQloMain::CreateWorldBandcodeFiles1Click() {
  // A failed build has said which file it could not write.
  if (checklists_.BuildBandCodeFiles(state_, ui_)) ui_.ShowMess(WorldBandCodeFilesText(state_));
}

void TQloMain::RenumberMasterChecklist1Click() {
  // These master-list commands work only in world mode; RequireWorldMode gives its own message.
  if (!RequireWorldMode(state_, ui_, WorldOnlyCommand::kRenumberMaster)) return;
  SaveMasterIfChanged(state_, ui_);
  // A run left unfinished gives the Journal the new numbers but not the list.
  const JournalSpeciesNames recorded = JournalNamesNow(state_);
  // Cleared before the run, so a set flag means this run replaced the master.
  state_.MasterUpdated = false;
  checklists_.ShowRenumberMaster(state_, ui_);
  // The subspecies file is keyed by species number: built again on next use.
  DeleteSubspeciesFiles(state_, ui_);
  // A run that could not be finished is finished by the next opening.
  if (state_.MasterUpdated) {
    // A replaced master closes the program with the Journal names recorded before the run.
    CloseAfterMasterReplaced(state_, ui_, opening_->Sightings(), recorded);
    return;
  }
  // Otherwise the list is redrawn with any new numbers.
  view_.FillMasterGrid();
  ShowModeTitle();
}

void TQloMain::CheckWorldRangeData1Click() {
  if (!RequireWorldMode(state_, ui_, WorldOnlyCommand::kCertifyNationData)) return;
  // Both flags are cleared first, so only this run's mismatch files are offered.
  state_.InMasterMismatch = false;
  state_.InRangesMismatch = false;
  const bool matched = checklists_.ShowCertifyNationChecklists(state_, ui_);
  // When both files exist, the user is told so before either is offered.
  if (state_.InMasterMismatch && state_.InRangesMismatch)
    ui_.ShowMess("There are two separate mismatch files.");
  // Each mismatch file is offered on its own and opened through the desktop.
  if (state_.InMasterMismatch &&
      ui_.Confirm("Do you want to View/Print INMASTER.TXT mismatch file?"))
    OpenLocal(state_.DataDir / file_names::kMasterMismatch);
  if (state_.InRangesMismatch &&
      ui_.Confirm("Do you want to View/Print INRANGES.TXT mismatch file?"))
    OpenLocal(state_.DataDir / file_names::kRangesMismatch);
  // Left with Escape or Cancel, stopped, or unable to write its reports, the
  // comparison certified nothing: no flag is set then either.
  if (matched && !state_.InMasterMismatch && !state_.InRangesMismatch)
    ui_.ShowMess("Perfect Match!  No exceptions.");
}

void TQloMain::UpdateMasterClick() {
  if (!RequireWorldMode(state_, ui_, WorldOnlyCommand::kUpdateMaster)) return;
  // The update's checks read the master checklist as saved.
  SaveMasterIfChanged(state_, ui_);
  // The update gives the Journal's entries the new species numbers, which the
  // list in memory does not carry, and may rename species on the way.
  const JournalSpeciesNames recorded = JournalNamesNow(state_);
  // Cleared first, so a set flag means this update replaced the master list.
  state_.MasterUpdated = false;
  checklists_.ShowUpdateMaster(state_, ui_);
  if (state_.MasterUpdated) {
    // Closes the program after the replacement, with the Journal names recorded before the update.
    CloseAfterMasterReplaced(state_, ui_, opening_->Sightings(), recorded);
    return;
  }
  // An update that did not replace the master may leave the update file, so the menu items are
  // refreshed.
  RefreshDocumentItems();
}

void TQloMain::MassPlaceChange1Click() {
  CloseListingWindow(session_);
  // An open listing is closed first, since the change works on the sighting file.
  checklists_.ShowMassPlaceChange(state_, ui_);
}

void TQloMain::ViewDocumentsClick(DocumentsItem item) {
  const std::filesystem::path folder = DocumentsFolder(state_, item);
  // A folder gone since the menu opened disables its item, and nothing opens.
  if (folder.empty()) {
    RefreshDocumentItems();
    return;
  }
  OpenDocument(folder);
}

void TQloMain::RunningJournalMenClick() {
  const auto file = FindFileNoCase(state_.DataDir, file_names::kRunningJournal);
  // The Running Journal file is looked up in any letter case in the data folder.
  if (!file) {
    ui_.ShowMess(
        "You have no Running Journal --- see the User's Guide, Chapter 7: Trips and the "
        "Journal");
    return;
  }
  OpenLocal(*file);
}

void TQloMain::Contents1Click() {
  const std::filesystem::path help = HelpDocument(state_);
  bool in_reader = false;
  // An empty help path opens nothing, and the keys go back to the list.
  if (!help.empty()) OpenDocument(help, &in_reader);
  // The program's own reader keeps the focus, for its keys.
  if (!in_reader) FocusMainList();
}

void TQloMain::AboutQuillo61Click() {
  // The about text is built from state.
  ui_.ShowAttention(AboutText(state_));
}

void TQloMain::MainPopupPopup() {
  // Any running repeat is stopped before the jump table opens.
  StopRepeat();
  JumpButtonClick();
}

void TQloMain::AltMPopClick() {
  // Alt+M only gives the keys back to the list.
  FocusMainList();
}

}  // namespace quillo
