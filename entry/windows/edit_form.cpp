/*
 * Shows one sighting record as five framed panels, each with its own button. Every button or panel
 * click hands the work to the RecordEditor; ShowTexts then repaints all panels from the editor,
 * and focus returns to Finished. TClickPanel is a sunken, plain-text label that emits clicked on a
 * left press. QtRecordEditWindow runs the form modally and reports whether Finished closed it;
 * QtRecordEditHooks supplies the places table that the editor opens for the place.
 */
#include "entry/windows/edit_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "entry/windows/places_table.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace {

// autoDefault is off so only Finished answers Enter. The fixed size policy lets the constructor
// give all side buttons one common width.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (hint) button->setToolTip(hint);
  return button;
}

TClickPanel* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new TClickPanel(parent);
  panel->setObjectName(name);
  return panel;
}

}  // namespace

// Base background and a pointing cursor mark the panel as clickable. Its minimum height is one
// text line plus 10 pixels for the frame.
TClickPanel::TClickPanel(QWidget* parent) : QLabel(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(fontMetrics().height() + 10);
}

void TClickPanel::mousePressEvent(QMouseEvent* event) {
  // Only a left press emits, and the event still reaches QLabel.
  if (event->button() == Qt::LeftButton) emit clicked();
  QLabel::mousePressEvent(event);
}

TEditForm::TEditForm(RecordEditor& editor, bool large_fonts, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName("EditForm");
  setWindowTitle("Edit a Sighting Record");
  SpeciesPanel = MakePanel(this, "SpeciesPanel");
  DatePanel = MakePanel(this, "DatePanel");
  PlacePanel = MakePanel(this, "PlacePanel");
  CommentPanel = MakePanel(this, "CommentPanel");
  // The label inside the comment panel wraps long comments. It is transparent to the mouse, so
  // clicks fall through to the panel and emit its clicked.
  CommentLabel = new QLabel(CommentPanel);
  CommentLabel->setObjectName("CommentLabel");
  CommentLabel->setTextFormat(Qt::PlainText);
  CommentLabel->setWordWrap(true);
  CommentLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* comment_layout = new QVBoxLayout(CommentPanel);
  comment_layout->setContentsMargins(4, 2, 4, 2);
  comment_layout->addWidget(CommentLabel);
  // Room for two wrapped comment lines.
  CommentPanel->setMinimumHeight(2 * fontMetrics().height() + 12);
  QTYPanel = MakePanel(this, "QTYPanel");
  SpeciesBtn = MakeButton(this, "SpeciesBtn", "&Species", "Edit the species");
  DateBtn = MakeButton(this, "DateBtn", "&Date", "Edit the date");
  PlaceBtn = MakeButton(this, "PlaceBtn", "&Place", "Edit the Place");
  CommentBtn = MakeButton(this, "CommentBtn", "Co&mment", "Edit the comment");
  QTYBtn = MakeButton(this, "QTYBtn", "&Quantity", "Edit the comment");
  FinishedBtn = MakeButton(this, "FinishedBtn", "&Finished", nullptr);
  // Finished is the default, so Enter closes the window as Finished.
  FinishedBtn->setDefault(true);
  FinishedBtn->setAutoDefault(true);
  CancelBtn = MakeButton(this, "CancelBtn", "&Cancel", "Cancel this operation");
  if (large_fonts) ApplyLargeFont(this);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  QPushButton* buttons[] = {SpeciesBtn, DateBtn, PlaceBtn, CommentBtn, QTYBtn};
  QWidget* panels[] = {SpeciesPanel, DatePanel, PlacePanel, CommentPanel, QTYPanel};
  int button_width = 0;
  // All five side buttons take the widest size hint, so the panels line up in column 1.
  for (QPushButton* button : buttons)
    button_width = std::max(button_width, button->sizeHint().width());
  for (QPushButton* button : buttons) button->setFixedWidth(button_width);
  for (int row = 0; row < 5; ++row) {
    grid->addWidget(buttons[row], row, 0, Qt::AlignTop);
    grid->addWidget(panels[row], row, 1);
  }
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(FinishedBtn);
  bottom->addWidget(CancelBtn);
  layout->addLayout(bottom);
  // The quantity panel is kept to six digits' width plus room for the frame.
  QTYPanel->setMaximumWidth(fontMetrics().horizontalAdvance("000000") + 16);
  // Room for a long place line and half a comment on one line.
  SpeciesPanel->setMinimumWidth(fontMetrics().horizontalAdvance(QString(56, 'n')));
  setTabOrder(SpeciesBtn, DateBtn);
  setTabOrder(DateBtn, PlaceBtn);
  setTabOrder(PlaceBtn, CommentBtn);
  setTabOrder(CommentBtn, QTYBtn);
  setTabOrder(QTYBtn, FinishedBtn);
  setTabOrder(FinishedBtn, CancelBtn);

  connect(SpeciesBtn, &QPushButton::clicked, this, [this] { SpeciesBtnClick(); });
  connect(DateBtn, &QPushButton::clicked, this, [this] { DateBtnClick(); });
  connect(PlaceBtn, &QPushButton::clicked, this, [this] { PlaceBtnClick(); });
  // Comment and Quantity share one handler; the flag tells the editor which button was pressed.
  connect(CommentBtn, &QPushButton::clicked, this, [this] { CommentBtnClick(false); });
  connect(QTYBtn, &QPushButton::clicked, this, [this] { CommentBtnClick(true); });
  connect(SpeciesPanel, &TClickPanel::clicked, this, [this] { SpeciesPanelClick(); });
  connect(DatePanel, &TClickPanel::clicked, this, [this] { DatePanelClick(); });
  connect(PlacePanel, &TClickPanel::clicked, this, [this] { PlacePanelClick(); });
  connect(CommentPanel, &TClickPanel::clicked, this, [this] { CommentPanelClick(); });
  connect(QTYPanel, &TClickPanel::clicked, this, [this] { QTYPanelClick(); });
  connect(FinishedBtn, &QPushButton::clicked, this, [this] { FinishedBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  ShowTexts();
}

void TEditForm::ShowTexts() {
  SpeciesPanel->setText(ShownField(editor_.SpeciesText()));
  DatePanel->setText(ShownField(editor_.DateText()));
  PlacePanel->setText(ShownField(editor_.PlaceText()));
  CommentLabel->setText(ShownField(editor_.CommentText()));
  QTYPanel->setText(ShownField(editor_.QuantityText()));
}

void TEditForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus is set only after the window is up, on the next turn of the event loop.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TEditForm::FormActivate() {
  FinishedBtn->setFocus();
}

void TEditForm::FinishedBtnClick() {
  // finished records that this button closed the window; Run checks it together with the dialog
  // result.
  finished = true;
  accept();
}

void TEditForm::CancelBtnClick() {
  finished = false;
  reject();
}

void TEditForm::SpeciesBtnClick() {
  editor_.EditSpecies();
  ShowTexts();
  FinishedBtn->setFocus();
}

void TEditForm::DateBtnClick() {
  editor_.EditDate();
  ShowTexts();
  FinishedBtn->setFocus();
}

void TEditForm::PlaceBtnClick() {
  editor_.EditPlace();
  ShowTexts();
  FinishedBtn->setFocus();
}

void TEditForm::CommentBtnClick(bool quantity_button) {
  // After any edit all five panels are repainted from the editor, and focus goes back to Finished
  // so Enter ends the session.
  editor_.EditCommentAndQuantity(quantity_button);
  ShowTexts();
  FinishedBtn->setFocus();
}

RecordEditHooks QtRecordEditHooks(UiServices& ui, NationPicker& nations) {
  RecordEditHooks hooks;
  // The hook keeps references to ui and nations, so both must outlive it. The places table opens
  // modally over the active window, with no editor hooks of its own.
  hooks.ShowPlacesTable = [&ui, &nations](AppState& state) {
    TPlacesTable table(state, ui, nations, PlacesEditorHooks{}, QApplication::activeWindow());
    table.ShowModal();
  };
  return hooks;
}

bool QtRecordEditWindow::Run(RecordEditor& editor) {
  // The form opens over whichever window is active, with the large font when the user chose it.
  TEditForm form(editor, ui_.LargeFonts, QApplication::activeWindow());
  // The result is Finished only when that button closed the window; the
  // system menu and Escape count as Cancel.
  form.exec();
  return form.finished && form.result() == QDialog::Accepted;
}

}  // namespace quillo
