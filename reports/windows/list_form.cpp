#include "reports/windows/list_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/files/options.h"
#include "core/rules/stream_list.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "platform/after_work.h"
#include "platform/context_help.h"
#include "platform/window_helpers.h"
#include "platform/window_system_focus.h"
#include "platform/window_trace.h"
#include "reports/report_file_names.h"

namespace quillo {

ListingGrid::ListingGrid(TListForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("RecGrid");
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(900, RowHeight() * ListingWindowLogic::kRows);
}

void ListingGrid::SetCellSize(int width, int row_height) {
  row_height_ = row_height;
  setFixedSize(width, row_height_ * ListingWindowLogic::kRows);
  update();
}

void ListingGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  ListingWindowLogic& logic = form_.logic_;
  const AppState& state = form_.state_;
  const bool qty = form_.QTYBox->isChecked();
  const QFont font = form_.listing_font_;
  const TListForm::Columns& x = form_.columns_;
  const int h = RowHeight();
  for (int row = 0; row < ListingWindowLogic::kRows; ++row) {
    const QRect cell(0, row * h, width(), h);
    const bool highlighted = row == logic.Row();
    if (highlighted) p.fillRect(cell, palette().highlight());
    const int k = row / 2;
    if (k >= logic.ListingCount()) continue;
    const auto texts = logic.Texts(k, qty);
    p.setFont(font);
    const int base = cell.top() + 1;
    auto draw = [&](int x, const std::string& text) {
      p.drawText(QRect(cell.left() + x, base, width() - x, h - 1), Qt::AlignLeft | Qt::AlignVCenter,
                 DisplayText(text));
    };
    if (row % 2 == 0) {
      p.setPen(highlighted ? palette().highlightedText().color() : QColor(Qt::black));
      draw(x.species, texts.species);
      draw(x.place, texts.place);
      draw(x.state, texts.state);
      draw(x.nation, texts.nation);
      draw(x.date, texts.date);
    } else {
      QColor colour = state.Options.CommentBlack  ? QColor(Qt::black)
                      : state.Options.CommentNavy ? QColor(0, 0, 128)
                                                  : QColor(128, 128, 128);
      p.setPen(highlighted ? palette().highlightedText().color() : colour);
      p.setClipRect(QRect(0, cell.top(), x.latin - 5, h));
      draw(0, texts.comment);
      p.setClipping(false);
      draw(x.latin, texts.latin);
    }
  }
}

void ListingGrid::mousePressEvent(QMouseEvent* event) {
  setFocus();
  form_.logic_.HighlightRow(static_cast<int>(event->position().y()) / RowHeight());
  // The right button opens the highlighted record's field note.
  if (event->button() == Qt::RightButton) {
    form_.logic_.Note();
    form_.KeepFront();
  }
}

void ListingGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  form_.logic_.HighlightRow(static_cast<int>(event->position().y()) / RowHeight());
  form_.logic_.Edit(false);
  form_.KeepFront();
}

void ListingGrid::wheelEvent(QWheelEvent* event) {
  setFocus();
  form_.Wheel(event);
}

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::TabFocus);
  // Enter edits the highlighted record from the rows; no button is drawn as
  // the one it presses, which looks like the focus while the rows have it.
  button->setAutoDefault(false);
  return button;
}

QLabel* Panel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

TListForm::TListForm(AppState& state, UiServices& ui, Listings& listings, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), logic_(state, ui, listings) {
  setObjectName("ListForm");
  setWindowTitle("Selected Sighting Records");
  setModal(false);
  RecGrid = new ListingGrid(*this, this);
  ListScroll = new QScrollBar(Qt::Vertical, this);
  ListScroll->setObjectName("ListScroll");
  EditBtn = Button(this, "EditBtn", "&Edit", "Edit the highlighted record");
  DeleteBtn = Button(this, "DeleteBtn", "&Delete", "Delete the highlighted record");
  NoteBtn = Button(this, "NoteBtn", "&Note", "Add a Field Note to the highlighted record");
  PrintButton = Button(this, "PrintButton", "&Print", "Print all the listed records");
  ExportBtn = Button(this, "ExportBtn", "E&xport", "Export all the listed records");
  KillBtn = Button(this, "KillBtn", "&Quit", "Quit this operation");
  ScrollUpBtn =
      Button(this, "ScrollUpBtn", QString::fromUtf8("\u25B2"), "Scroll up through the list");
  ScrollDnBtn =
      Button(this, "ScrollDnBtn", QString::fromUtf8("\u25BC"), "Scroll down through the list");
  PgUpBtn = Button(this, "PgUpBtn", QString::fromUtf8("\u25B2\u25B2"), "Page up through the list");
  PgDnBtn =
      Button(this, "PgDnBtn", QString::fromUtf8("\u25BC\u25BC"), "Page down through the list");
  for (QPushButton* repeat : {ScrollUpBtn, ScrollDnBtn, PgUpBtn, PgDnBtn})
    repeat->setAutoRepeat(true);
  // The arrows have no letter: the rows' own keys work them (Up and Down
  // move a whole record, the single arrows one line).
  GiveKey(ScrollUpBtn, Qt::CTRL | Qt::Key_Up);
  GiveKey(ScrollDnBtn, Qt::CTRL | Qt::Key_Down);
  GiveKey(PgUpBtn, Qt::Key_PageUp);
  GiveKey(PgDnBtn, Qt::Key_PageDown);
  FontButton = Button(this, "FontButton", "&A", "Rotate through font choices");
  FontButton->setFont(QFont("Times New Roman", -1, QFont::Bold));
  {
    QFont f = FontButton->font();
    f.setPixelSize(27);
    FontButton->setFont(f);
  }
  QTYBox = new QCheckBox("Q&TY", this);
  QTYBox->setObjectName("QTYBox");
  QTYBox->setToolTip("Display Quantity");
  CountPanel = Panel(this, "CountPanel");
  CountPanel->setText("Record number");
  CountPanel->installEventFilter(this);
  RecNumPanel = Panel(this, "RecNumPanel");
  SelectedNumPanel = Panel(this, "SelectedNumPanel");
  TotalNumPanel = Panel(this, "TotalNumPanel");
  CriteriaPanel = Panel(this, "CriteriaPanel");
  PlacePanel = Panel(this, "PlacePanel");

  auto* status = new QHBoxLayout;
  status->addWidget(CountPanel);
  status->addWidget(RecNumPanel, 1);
  status->addWidget(new QLabel("of", this));
  status->addWidget(SelectedNumPanel, 1);
  status->addWidget(new QLabel("selected from", this));
  status->addWidget(TotalNumPanel, 1);
  status->addWidget(new QLabel("total records in file", this));
  auto* grid_row = new QHBoxLayout;
  grid_row->addWidget(RecGrid, 0, Qt::AlignTop);
  grid_row->addWidget(ListScroll);
  auto* side = new QVBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(ScrollUpBtn), static_cast<QWidget*>(PgUpBtn)})
    side->addWidget(w);
  side->addStretch();
  side->addWidget(FontButton);
  side->addWidget(QTYBox);
  side->addStretch();
  side->addWidget(PgDnBtn);
  side->addWidget(ScrollDnBtn);
  grid_row->addLayout(side);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {EditBtn, DeleteBtn, NoteBtn, PrintButton, ExportBtn, KillBtn})
    buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CriteriaPanel);
  layout->addLayout(grid_row);
  layout->addWidget(PlacePanel);
  layout->addLayout(status);
  layout->addLayout(buttons);
  resize(999, 639);
  SetMainControl(this, RecGrid);

  listing_font_ = QFont(QString::fromStdString(state_.Options.ListFontName));
  listing_font_.setPixelSize(16);
  listing_font_.setBold(state_.Options.ListBold);

  logic_.Hooks().Refresh = [this] {
    SyncScrollBar();
    ShowStatus();
    RecGrid->update();
  };
  logic_.Hooks().Hide = [this] { hide(); };

  // Each of these may open dialogs; the listing stays in front of them all.
  connect(EditBtn, &QPushButton::clicked, this, [this] {
    logic_.Edit(true);
    KeepFront();
  });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    logic_.Delete();
    KeepFront();
  });
  connect(NoteBtn, &QPushButton::clicked, this, [this] {
    logic_.Note();
    KeepFront();
  });
  connect(PrintButton, &QPushButton::clicked, this, [this] {
    PrintButtonClick();
    KeepFront();
  });
  connect(ExportBtn, &QPushButton::clicked, this, [this] {
    ExportBtnClick();
    KeepFront();
  });
  connect(KillBtn, &QPushButton::clicked, this, [this] { CloseListing(); });
  connect(ScrollUpBtn, &QPushButton::clicked, this, [this] { logic_.ScrollUp(); });
  connect(ScrollDnBtn, &QPushButton::clicked, this, [this] { logic_.ScrollDown(); });
  connect(PgUpBtn, &QPushButton::clicked, this, [this] { logic_.PageUp(); });
  connect(PgDnBtn, &QPushButton::clicked, this, [this] { logic_.PageDown(); });
  connect(FontButton, &QPushButton::clicked, this, [this] { FontButtonClick(); });
  connect(QTYBox, &QCheckBox::toggled, this, [this](bool on) {
    // A setting the user ticked is kept at once; the box set to the
    // setting as the window opens changes nothing.
    if (state_.Options.ShowQty != on) {
      state_.Options.ShowQty = on;
      SaveOptions(state_, ui_);
    }
    RecGrid->update();
  });
  connect(ListScroll, &QScrollBar::valueChanged, this, [this](int value) {
    if (scrolling_) return;
    logic_.MoveTo(static_cast<size_t>(value));
  });
}

void TListForm::SyncScrollBar() {
  scrolling_ = true;
  ListScroll->setRange(0, static_cast<int>(logic_.ScrollMaximum()));
  ListScroll->setPageStep(ListingWindowLogic::kSlots);
  ListScroll->setSingleStep(1);
  ListScroll->setValue(static_cast<int>(logic_.First()));
  scrolling_ = false;
}

void TListForm::ShowStatus() {
  auto counted = [](int64_t count) { return QString::fromStdString(WithThousands(count)); };
  RecNumPanel->setText(counted(logic_.HighlightedPosition()));
  SelectedNumPanel->setText(counted(logic_.SelectedCount()));
  TotalNumPanel->setText(counted(logic_.FileRecordCount()));
  CriteriaPanel->setText(DisplayText(logic_.Result().title));
  const int k = logic_.HighlightedSlot();
  if (k >= logic_.ListingCount()) {
    PlacePanel->clear();
    return;
  }
  std::string chain = logic_.PlaceChainText(logic_.Slot(k).place);
  PlacePanel->setAlignment(chain.size() <= 90 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
  if (chain.size() > 90 && chain.size() < 98) chain = "  " + chain;
  PlacePanel->setText(DisplayText(chain));
}

void TListForm::ShowListing(ListingResult result) {
  QTYBox->setChecked(state_.Options.ShowQty);
  // F1 over the Journal opens the guide on the Journal, not on listings.
  SetGuideChapter(this, result.journal ? "journal" : "");
  logic_.Show(std::move(result));
  if (!logic_.IsOpen()) return;
  TraceWindowEvent("LISTING", QStringLiteral("%1 records").arg(logic_.SelectedCount()));
  // The listing takes the keys as it opens, unless the user has gone to
  // another program's window while it was made: they stay there.
  const bool in_front = ShowAfterWork(this);
  RecGrid->setFocus();
  if (in_front) HoldFront(true);
}

void TListForm::HoldFront(bool hold) {
  if (hold == holding_front_) return;
  holding_front_ = hold;
  if (hold)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

void TListForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // A window shown again is active at once; the window system then hands
  // the focus back to the criteria for the dialog that closed just before
  // (the Sequence question, an earlier listing), and would leave this
  // listing behind them. Until the user acts, the listing takes it back.
  // Keys the user took to another program's window end the hold: the
  // listing never takes them back from there.
  if (event->type() == QEvent::ActivationChange && holding_front_ && isVisible() &&
      !isActiveWindow())
    QTimer::singleShot(0, this, [this] {
      if (!holding_front_ || isActiveWindow()) return;
      if (KeysWithAnotherProgram())
        HoldFront(false);
      else
        KeepFront();
    });
}

void TListForm::hideEvent(QHideEvent* event) {
  HoldFront(false);
  QDialog::hideEvent(event);
}

void TListForm::CloseListing() {
  if (!logic_.IsOpen()) {
    hide();
    return;
  }
  state_.Options.ListFontName = listing_font_.family().toStdString().substr(0, 20);
  state_.Options.ListBold = listing_font_.bold();
  hide();
  ReturnToOwner();
  logic_.Close();
  if (state_.PalmImportDone && hooks_.FinishPalmImport) {
    state_.PalmListing = false;
    hooks_.FinishPalmImport();
  }
}

void TListForm::ReturnToOwner() {
  // The window the listing was made from (its criteria, or the main window
  // once they are gone) takes the focus back, unless a modal window other
  // than it is up.
  QWidget* owner = parentWidget();
  while (owner && !owner->isVisible()) owner = owner->parentWidget();
  if (!owner) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != owner->window()) return;
  // In front as well: the window that takes the keys is the one the user sees.
  BringToFront(owner->window());
}

void TListForm::KeepFront() {
  // The shared dialogs have no owner: when one closes, the window system
  // may give the front to the criteria behind the listing. The listing
  // takes it back, unless it closed meanwhile or another window holds the
  // program (one modal window that is not its owner).
  if (!isVisible()) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != this) {
    QWidget* owner = parentWidget();
    while (owner && owner->window() != modal) owner = owner->parentWidget();
    if (!owner) return;
  }
  BringToFront(this);
}

void TListForm::reject() {
  CloseListing();
}

void TListForm::closeEvent(QCloseEvent* event) {
  CloseListing();
  event->accept();
}

void TListForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  notes_only_ = false;
  QTYBox->setChecked(state_.Options.ShowQty);
  if (dots_per_inch_ != 96) setFont(QFont("MS Sans Serif", 8, QFont::Bold));
  if (compact_screen_ && !scaled_) ScaleListForm();
}

void TListForm::SetScreen(bool compact_screen, int dots_per_inch) {
  compact_screen_ = compact_screen;
  dots_per_inch_ = dots_per_inch;
}

void TListForm::ScaleListForm() {
  scaled_ = true;
  // Four fifths of the window, with the rows' drawing moved in to match:
  // the date and Latin name where the smaller column puts them, and the
  // state and nation at four fifths too, so they stay inside the column.
  setFont(QFont("Arial", 8, QFont::Bold));
  listing_font_.setPointSize(9);
  RecGrid->SetCellSize(720, 19);
  columns_.latin = 540;
  columns_.date = 635;
  columns_.state = 576;
  columns_.nation = 604;
  QFont font_button = FontButton->font();
  font_button.setPixelSize(27 * 80 / 100);
  FontButton->setFont(font_button);
  // The smaller grid's minimum must be known before the window shrinks to it.
  layout()->activate();
  resize(999 * 80 / 100, 560);
}

void TListForm::FontButtonClick() {
  if (listing_font_.bold()) {
    const QString name = listing_font_.family() == "Arial" ? "Times New Roman" : "Arial";
    listing_font_.setFamily(name);
    listing_font_.setBold(false);
    // The compact layout's rows hold no more than its own size.
    listing_font_.setPointSize(scaled_ ? 9 : dots_per_inch_ != 96 ? 10 : 12);
  } else {
    listing_font_.setBold(true);
  }
  // Kept at once, as every setting the user changes.
  KeepListingFont();
  RecGrid->update();
}

void TListForm::KeepListingFont() {
  state_.Options.ListFontName = listing_font_.family().toStdString().substr(0, 20);
  state_.Options.ListBold = listing_font_.bold();
  SaveOptions(state_, ui_);
}

void TListForm::PrintButtonClick() {
  if (!hooks_.Print) return;
  if (!hooks_.Print(logic_.Records(), logic_.Result().title, QTYBox->isChecked() ? "QTY" : "",
                    notes_only_))
    ui_.ShowMess("Report run canceled");
}

void TListForm::CountPanelDblClick() {
  logic_.ScanFieldNotes();
  KeepFront();
}

bool TListForm::eventFilter(QObject* watched, QEvent* event) {
  // The user's first press anywhere ends the hold: a window the user then
  // picks keeps the front.
  if (holding_front_ && (event->type() == QEvent::MouseButtonPress ||
                         event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel))
    HoldFront(false);
  if (watched == CountPanel && event->type() == QEvent::MouseButtonDblClick) {
    CountPanelDblClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TListForm::ExportBtnClick() {
  // Its choice and questions are the guide's section on exporting a listing.
  GuideWorkScope work(ui_, "listing-export");
  // Opened by Export: Alt+S and Enter typed on at once choose in it.
  const int choice =
      ui_.ShowChoice("Select Export Mode", "Comma Delimited ASCII File",
                     "Sighting Record Stream File", "eBird Export File", "", "", true);
  auto ask = [this](const QString& title, const QString& filter, const QString& suffix) {
    if (hooks_.SaveName) return hooks_.SaveName(title, filter, suffix);
    QFileDialog dialog(this, title, PathQString(state_.DataDir), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return std::string();
    return dialog.selectedFiles().front().toStdString();
  };
  switch (choice) {
    case 1: {
      // A name that does not end in .CSV or .TXT gets .CSV: a period inside
      // it ("Mr. Smith list") is no extension.
      const std::string name =
          ChooseReportFile(
              ui_,
              [&] {
                return std::filesystem::path(
                    ask("Create Export File", "Export Files (*.CSV *.TXT *.csv *.txt)", "CSV"));
              },
              {".CSV", ".TXT"})
              .string();
      if (name.empty()) {
        ui_.ShowMess("Export cancelled");
        return;
      }
      // The whole name goes on: a shortened one would name another file.
      if (!hooks_.ExportText || !hooks_.ExportText(logic_.Records(), name))
        ui_.ShowMess("Export failed");
      return;
    }
    case 2: {
      std::string name =
          ask("Create Sighting Stream Record File", "Export Files (*.STR *.str)", "STR");
      if (name.empty()) {
        ui_.ShowMess("Export cancelled");
        return;
      }
      const std::filesystem::path path(name);
      std::string ext = path.extension().string();
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (ext != ".STR") {
        if (!ui_.Confirm(StrExtensionQuestion(name))) {
          ui_.ShowMess("Exiting Save operation");
          return;
        }
        name = AddStrExtension(name);
      }
      if (!hooks_.ExportStream || !hooks_.ExportStream(logic_.Records(), name))
        ui_.ShowMess("Stream Export failed");
      return;
    }
    case 3:
      if (!hooks_.ExportEBird) {
        ui_.ShowMess("eBird export is not available yet");
        return;
      }
      hooks_.ExportEBird(logic_.Records());
      return;
    default:
      ui_.ShowMess("Export Canceled");
  }
}

void TListForm::Wheel(QWheelEvent* event) {
  const bool down = event->angleDelta().y() < 0;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (down)
    ctrl ? logic_.ScrollDown() : logic_.PageDown();
  else
    ctrl ? logic_.ScrollUp() : logic_.PageUp();
  RecGrid->setFocus();
  event->accept();
}

void TListForm::wheelEvent(QWheelEvent* event) {
  Wheel(event);
}

void TListForm::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Down:
      ctrl ? logic_.ScrollDown() : logic_.NextRecord();
      break;
    case Qt::Key_Up:
      ctrl ? logic_.ScrollUp() : logic_.PreviousRecord();
      break;
    case Qt::Key_PageDown:
      ctrl ? logic_.EndOfWindow() : logic_.PageDown();
      break;
    case Qt::Key_PageUp:
      ctrl ? logic_.StartOfWindow() : logic_.PageUp();
      break;
    case Qt::Key_End:
      ctrl ? logic_.LastPage() : logic_.EndOfWindow();
      break;
    case Qt::Key_Home:
      ctrl ? logic_.FirstPage() : logic_.StartOfWindow();
      break;
    case Qt::Key_F12:
      notes_only_ = true;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A button reached by Tab does its own work.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
        break;
      }
      logic_.Edit(false);
      KeepFront();
      break;
    case Qt::Key_Escape:
      CloseListing();
      break;
    // As the Delete button: the question names the record, No is its default.
    case Qt::Key_Delete:
      logic_.Delete();
      KeepFront();
      break;
    default:
      QDialog::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace quillo
