/*
 * Shows one record in the Record Confirmation window over a RecordConfirm model. The constructor
 * lays out labels for species, date, places, regions, comment, quantity and three markers, plus
 * seven buttons. Each button, and the plain D, M and P keys, forwards to the matching method on
 * confirm_; ShowRecord then redraws every label from the model and BackToOK returns to OK. OK and
 * Cancel tell the model first and then close with accept or reject, and QtRecordConfirmView runs
 * the window modally over the active window.
 */
#include "entry/windows/rec_confirm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/window_helpers.h"

namespace quillo {
namespace {

// A field note goes with the record; listings mark such records "@".
constexpr char kNoteAttached[] = "@ Field Note attached";

// Each line is converted with DisplayText and joined with newlines; an empty vector gives an empty
// string.
QString Lines(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const std::string& line : lines) shown << DisplayText(line);
  return shown.join(QChar('\n'));
}

// Builds a sunken frame holding one plain-text, top-left label, returns the frame and hands the
// label back through `label`, so the caller keeps both.
QFrame* Panel(QWidget* parent, const char* name, QLabel*& label, const char* label_name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label = new QLabel(panel);
  label->setObjectName(label_name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(label);
  return panel;
}

}  // namespace

TRecConfirm::TRecConfirm(RecordConfirm& confirm, UiServices& ui, QWidget* parent)
    : QDialog(parent), confirm_(confirm), ui_(ui) {
  setObjectName("RecConfirm");
  setWindowTitle("Record Confirmation");
  // Only a title bar, system menu and close button; closing leads to reject and so to the rejected
  // hook at the end of the constructor.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  QFont font = this->font();
  // Pixel sizes rather than point sizes, so text heights in pixels stay fixed; the larger fonts
  // below are copies of this one.
  font.setPixelSize(13);
  setFont(font);

  SpeciesPanel = new QLabel(this);
  SpeciesPanel->setObjectName("SpeciesPanel");
  QFont big = font;
  big.setPixelSize(18);
  big.setBold(true);
  SpeciesPanel->setFont(big);
  DatePanel = new QLabel(this);
  DatePanel->setObjectName("DatePanel");
  QFont bold = font;
  bold.setBold(true);
  bold.setPixelSize(15);
  DatePanel->setFont(bold);
  for (QLabel* panel : {SpeciesPanel, DatePanel}) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumHeight(34);
    panel->setTextFormat(Qt::PlainText);
  }

  PlacePanel1 = Panel(this, "PlacePanel1", PlaceLabel1, "PlaceLabel1");
  // The level captions are right-aligned so they sit against the names in PlacePanel2 beside them.
  PlaceLabel1->setAlignment(Qt::AlignRight | Qt::AlignTop);
  PlacePanel2 = Panel(this, "PlacePanel2", PlaceLabel2, "PlaceLabel2");
  PlaceLabel2->setToolTip("Places updated by this record");
  // The names line up with the level captions beside them.
  QFont bold_line = font;
  bold_line.setBold(true);
  PlaceLabel2->setFont(bold_line);
  RegionPanel = Panel(this, "RegionPanel", RegionLabel, "RegionLabel");
  RegionLabel->setToolTip("ABA Regions and Areas updated by this record");
  CommentPanel = Panel(this, "CommentPanel", CommentLabel, "CommentLabel");
  CommentLabel->setWordWrap(true);
  CommentLabel->setFont(bold);
  QTYPanel = Panel(this, "QTYPanel", QuantityLabel, "QuantityLabel");
  QuantityLabel->setAlignment(Qt::AlignCenter);
  QuantityLabel->setFont(bold);
  // Six lines of place names and up to nineteen region names.
  const int line = fontMetrics().lineSpacing();
  PlacePanel1->setMinimumWidth(96);
  PlacePanel2->setMinimumWidth(250);
  RegionPanel->setMinimumWidth(170);
  // The place names use the bold font's line spacing, since that font is the one they are drawn
  // in.
  PlaceLabel2->setMinimumHeight(6 * QFontMetrics(bold_line).lineSpacing());
  RegionLabel->setMinimumHeight(6 * line);
  // Three lines plus 12 pixels for the 6-pixel top and bottom margins that Panel gives its label.
  CommentPanel->setMinimumHeight(3 * line + 12);

  DupeLabel = new QLabel(this);
  DupeLabel->setObjectName("DupeLabel");
  StreamLabel = new QLabel(this);
  StreamLabel->setObjectName("StreamLabel");
  NoteLabel = new QLabel(this);
  NoteLabel->setObjectName("NoteLabel");
  NoteLabel->setTextFormat(Qt::PlainText);
  NoteLabel->setFont(bold);
  // Room for the words from the start, so the row does not move when they come.
  NoteLabel->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(kNoteAttached) + 12);
  NoteLabel->setToolTip("A Field Note goes with this record (marked @ in listings)");
  for (QLabel* label : {DupeLabel, StreamLabel}) {
    label->setFont(bold);
    // Auto-fill is needed for the Window colour that ShowRecord puts in the palette to be painted
    // at all.
    label->setAutoFillBackground(true);
    label->setMinimumWidth(110);
    label->setFixedHeight(26);
    label->setAlignment(Qt::AlignCenter);
  }

  auto button = [this](const char* name, const char* text, const char* hint) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    // With auto-default off, a focused button does not take Enter, so OK stays the one default
    // button.
    b->setAutoDefault(false);
    b->setMinimumWidth(86);
    return b;
  };
  OKBtn = button("OKBtn", "  &OK", "Accept this record - write it to disk");
  OKBtn->setDefault(true);
  NoteBtn = button("NoteBtn", "  &Field Note", "Attach a Field Note to this record");
  CancelBtn = button("CancelBtn", " &Cancel", "Cancel this record");
  DateEditBtn = button("DateEditBtn", "  &Date", "Change the date");
  PlaceEditBtn = button("PlaceEditBtn", "  &Place", "Change the Place");
  CommentBtn = button("CommentBtn", " Co&mment", "Change the comments");
  QuantityBtn = button("QuantityBtn", "&Quantity", "Change the comments");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 12);
  layout->addWidget(SpeciesPanel);
  layout->addWidget(DatePanel);
  auto* places = new QHBoxLayout;
  places->setSpacing(4);
  places->addWidget(PlacePanel1);
  places->addWidget(PlacePanel2, 1);
  places->addWidget(RegionPanel);
  layout->addLayout(places);
  auto* comment = new QHBoxLayout;
  comment->addWidget(CommentPanel, 1);
  comment->addWidget(QTYPanel);
  QTYPanel->setMinimumWidth(80);
  layout->addLayout(comment);
  auto* markers = new QHBoxLayout;
  markers->addWidget(DupeLabel);
  markers->addWidget(NoteLabel);
  markers->addStretch();
  markers->addWidget(StreamLabel);
  layout->addLayout(markers);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(OKBtn);
  row1->addWidget(NoteBtn);
  row1->addWidget(CancelBtn);
  row1->addStretch();
  auto* row2 = new QHBoxLayout;
  row2->addWidget(DateEditBtn);
  row2->addWidget(PlaceEditBtn);
  row2->addWidget(CommentBtn);
  row2->addWidget(QuantityBtn);
  row2->addStretch();
  layout->addLayout(row1);
  layout->addLayout(row2);
  resize(600, 430);

  // Tab runs along the top row of buttons, then along the second.
  setTabOrder(OKBtn, NoteBtn);
  setTabOrder(NoteBtn, CancelBtn);
  setTabOrder(CancelBtn, DateEditBtn);
  setTabOrder(DateEditBtn, PlaceEditBtn);
  setTabOrder(PlaceEditBtn, CommentBtn);
  setTabOrder(CommentBtn, QuantityBtn);

  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(NoteBtn, &QPushButton::clicked, this, [this] { NoteBtnClick(); });
  connect(CommentBtn, &QPushButton::clicked, this, [this] { CommentBtnClick(false); });
  // Quantity uses the comment path with `quantity` set.
  connect(QuantityBtn, &QPushButton::clicked, this, [this] { CommentBtnClick(true); });
  connect(DateEditBtn, &QPushButton::clicked, this, [this] { DateEditBtnClick(); });
  connect(PlaceEditBtn, &QPushButton::clicked, this, [this] { PlaceEditBtnClick(); });
  // Closing from the system menu counts as Cancel.
  connect(this, &QDialog::rejected, this, [this] { confirm_.CancelBtnClick(); });
}

void TRecConfirm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs after the base show, on every showing of the window.
  FormActivate();
}

void TRecConfirm::FormActivate() {
  // Large fonts grow the whole window, but PlacePanel1 is given an 8-point face again afterwards.
  if (ui_.LargeFonts) {
    ApplyLargeFont(this);
    QFont regular(QStringLiteral("MS Sans Serif"), 8);
    PlacePanel1->setFont(regular);
  }
  // The level captions are set once per showing; the record's own texts come from ShowRecord,
  // which runs again after every change.
  PlaceLabel1->setText(Lines(ConfirmLevelLines()));
  ShowRecord();
  BackToOK();
}

void TRecConfirm::ShowRecord() {
  SpeciesPanel->setText(DisplayText(confirm_.SpeciesText()));
  DatePanel->setText(DisplayText(confirm_.DateText()));
  PlaceLabel2->setText(Lines(confirm_.PlaceLines()));
  RegionLabel->setText(Lines(confirm_.RegionLines()));
  // Ampersands are shown as typed (a plain-text label).
  CommentLabel->setText(DisplayText(confirm_.CommentText()));
  // The quantity text goes through fromStdString (UTF-8) instead of DisplayText.
  QuantityLabel->setText(QString::fromStdString(confirm_.QuantityText()));

  // The palette is copied, changed and set back, because the Window role is what the auto-filled
  // background paints; kNone gives the dialog's button colour, so the label looks empty.
  QPalette dupe = DupeLabel->palette();
  switch (confirm_.DupeMarker()) {
    case RecordConfirm::Marker::kLifer:
      DupeLabel->setText("      Lifer! ");
      dupe.setColor(QPalette::Window, Qt::yellow);
      break;
    case RecordConfirm::Marker::kDuplicate:
      DupeLabel->setText("  Duplicate?");
      dupe.setColor(QPalette::Window, Qt::red);
      break;
    case RecordConfirm::Marker::kNone:
      DupeLabel->setText(QString());
      dupe.setColor(QPalette::Window, palette().color(QPalette::Button));
      break;
  }
  DupeLabel->setPalette(dupe);
  QPalette stream = StreamLabel->palette();
  // The streaming marker uses the same yellow-or-button-colour scheme as the duplicate marker.
  StreamLabel->setText(confirm_.StreamMarker() ? "Streaming" : "");
  stream.setColor(QPalette::Window,
                  confirm_.StreamMarker() ? QColor(Qt::yellow) : palette().color(QPalette::Button));
  StreamLabel->setPalette(stream);
  // A nonzero working note number is taken to mean a note goes with the record.
  NoteLabel->setText(confirm_.WorkingNote() != 0 ? kNoteAttached : "");
}

void TRecConfirm::BackToOK() {
  OKBtn->setFocus();
  PointAt(OKBtn);
}

void TRecConfirm::OKBtnClick() {
  confirm_.OKBtnClick();
  // The model acts before accept, so its work is done by the time exec returns to ShowModal.
  accept();
}

void TRecConfirm::CancelBtnClick() {
  confirm_.CancelBtnClick();
  reject();
}

void TRecConfirm::NoteBtnClick() {
  confirm_.NoteBtnClick();
  // A change may alter any text or marker, so the whole record is redrawn rather than one label.
  ShowRecord();
  BackToOK();
}

void TRecConfirm::CommentBtnClick(bool quantity) {
  confirm_.CommentBtnClick(quantity);
  ShowRecord();
  BackToOK();
}

void TRecConfirm::DateEditBtnClick() {
  confirm_.DateEditBtnClick();
  ShowRecord();
  BackToOK();
}

void TRecConfirm::PlaceEditBtnClick() {
  confirm_.PlaceEditBtnClick();
  ShowRecord();
  BackToOK();
}

void TRecConfirm::keyPressEvent(QKeyEvent* event) {
  // Keys with Ctrl or Alt go to QDialog, so only plain letters act as the shortcuts below.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    QDialog::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    // Plain D, M and P act like their buttons; Note and Quantity have no plain-letter key here.
    case Qt::Key_D:
      DateEditBtnClick();
      return;
    case Qt::Key_M:
      CommentBtnClick(false);
      return;
    case Qt::Key_P:
      PlaceEditBtnClick();
      return;
    // Return and Enter always mean OK, whichever button has focus.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OKBtnClick();
      return;
    case Qt::Key_Escape:
      // Escape goes through CancelBtnClick, so the model is told before the window closes.
      CancelBtnClick();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void QtRecordConfirmView::ShowModal(RecordConfirm& confirm) {
  // The form lives on the stack for one call; exec blocks until OK, Cancel or a close.
  TRecConfirm form(confirm, ui_, QApplication::activeWindow());
  form.exec();
}

}  // namespace quillo
