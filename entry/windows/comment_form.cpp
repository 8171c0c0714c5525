/*
 * Runs the "Enter Comments" dialog over a CommentEntry that holds the quantity text, the comment
 * and the two insert panels, and mirrors those fields into the widgets. Each handler that changes
 * the comment first copies the edit into entry_.comment with PullComment. It then lets the entry
 * make the change and writes the comment back with ShowComment, so the text is always edited
 * through the entry. Attribute, key word and subspecies inserts come from optional pickers, and
 * the button for a missing picker is disabled. QtCommentEntry::GetComment builds the entry, runs
 * the form modally and passes the outcome to Settle, whichever button closed the form.
 */
#include "entry/windows/comment_form.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "core/ui/ui_services.h"
#include "entry/attribute_table.h"
#include "entry/key_words.h"
#include "entry/windows/entry_grid.h"
#include "entry/windows/up_down_button.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// Creates a sunken label at least 180 pixels wide. It shows the attribute codes or key word last
// inserted.
QLabel* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setMinimumWidth(180);
  return panel;
}

}  // namespace

// entry is the model that every handler edits. qty_focus is handed to entry_.QuantityFocus
// whenever focus is placed.
TCommentForm::TCommentForm(UiServices& ui, CommentEntry& entry, const CommentEntryState& state,
                           const CommentPickers& pickers, const std::filesystem::path& prog_dir,
                           bool qty_focus, QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      entry_(entry),
      state_(state),
      pickers_(pickers),
      prog_dir_(prog_dir),
      qty_focus_(qty_focus) {
  setObjectName("CommentForm");
  setWindowTitle("Enter Comments");

  QTYEdit = new QLineEdit(this);
  QTYEdit->setObjectName("QTYEdit");
  QTYEdit->setFixedWidth(70);
  // A number, taken whole or not at all; its sign is taken so that the
  // check can say a quantity below 1 is not one.
  SetTextGateRule(QTYEdit, LetterRule::kRefused);
  SetTextGateNumber(QTYEdit, kSignedNumberCharacters, "a whole number");
  auto* qty_label = new QLabel("&Quantity", this);
  qty_label->setBuddy(QTYEdit);
  SpinButton1 = new UpDownButton("SpinButton1", this);
  SpinButton1->setToolTip("Increment/decrement quantity");
  DittoBtn = MakeDialogButton(this, "DittoBtn", "\"", "Repeat the prior comment");
  DittoBtn->setFocusPolicy(Qt::NoFocus);
  DittoBtn->setFixedWidth(32);
  auto* ditto_label = new QLabel("Ditto", this);
  CommentEdit = new QLineEdit(this);
  CommentEdit->setObjectName("CommentEdit");
  CommentEdit->setMaxLength(static_cast<int>(kCommentLength));
  // The font has fixed-width letters, so a width of 81 'M's plus 12 pixels is enough for the 80
  // characters the label promises in any mix of letters.
  QFont fixed(ui.LargeFonts ? QStringLiteral("Courier New") : QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPixelSize(13);
  if (ui.LargeFonts) fixed.setBold(true);
  CommentEdit->setFont(fixed);
  CommentEdit->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(81, 'M')) + 12);
  auto* comment_label = new QLabel("Co&mments  ---  80 characters max.", this);
  comment_label->setBuddy(CommentEdit);
  CharBox = new QComboBox(this);
  CharBox->setObjectName("CharBox");
  CharBox->setMinimumWidth(50);
  SSBtn = MakeDialogButton(this, "SSBtn", "&SS", "Insert subspecies");
  AttributeButton = MakeDialogButton(this, "AttributeButton", "&Attributes", "Insert Attributes");
  AttributePanel = MakePanel(this, "AttributePanel");
  KeyWordButton = MakeDialogButton(this, "KeyWordButton", "&Key Word", "Insert Key Words");
  KeyWordPanel = MakePanel(this, "KeyWordPanel");
  OKButton = MakeDialogButton(this, "OKButton", " &OK", "");
  OKButton->setDefault(true);
  CancelButton = MakeDialogButton(this, "CancelButton", "&Cancel", "Cancel this comment");
  SSBtn->setEnabled(static_cast<bool>(pickers_.subspecies));
  AttributeButton->setEnabled(pickers_.attributes != nullptr);
  KeyWordButton->setEnabled(pickers_.key_words != nullptr);

  // Filtering these three widgets lets Enter and Escape in any of them act as OK and Cancel. It
  // also gives the comment edit its ditto and quantity shortcuts.
  for (QWidget* widget : {static_cast<QWidget*>(QTYEdit), static_cast<QWidget*>(CommentEdit),
                          static_cast<QWidget*>(CharBox)}) {
    widget->installEventFilter(this);
  }
  connect(QTYEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    // ShowQuantity's own setText sets this flag, so a programmatic update is not fed back into
    // QTYEditChange.
    if (showing_quantity_) return;
    entry_.QTYEditChange(ui_, ToCp1252(text));
    ShowQuantity();
  });
  connect(SpinButton1, &UpDownButton::clicked, this, [this](bool up) {
    SpinButton1->setToolTip(QString());  // the hint has served once it was used
    entry_.SpinButton1Click(ui_, up);
    ShowQuantity();
  });
  connect(DittoBtn, &QPushButton::clicked, this, [this] { DittoBtnClick(); });
  // activated fires on a user's choice even when the same item is chosen again, so the same
  // character can be inserted twice in a row.
  connect(CharBox, &QComboBox::activated, this, [this](int index) { CharBoxSelect(index); });
  connect(SSBtn, &QPushButton::clicked, this, [this] { SSBtnClick(); });
  connect(AttributeButton, &QPushButton::clicked, this, [this] { AttributeButtonClick(); });
  connect(KeyWordButton, &QPushButton::clicked, this, [this] { KeyWordButtonClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

  auto* top = new QGridLayout;
  top->addWidget(qty_label, 0, 0);
  top->addWidget(ditto_label, 0, 3, Qt::AlignHCenter);
  top->addWidget(QTYEdit, 1, 0);
  top->addWidget(SpinButton1, 1, 1);
  top->setColumnStretch(2, 1);
  top->addWidget(DittoBtn, 1, 3);
  auto* comment_row = new QHBoxLayout;
  comment_row->addWidget(CommentEdit, 1);
  comment_row->addWidget(CharBox);
  auto* inserts = new QGridLayout;
  inserts->addWidget(AttributeButton, 0, 0);
  inserts->addWidget(AttributePanel, 0, 1);
  inserts->addWidget(SSBtn, 0, 2);
  inserts->addWidget(KeyWordButton, 1, 0);
  inserts->addWidget(KeyWordPanel, 1, 1);
  inserts->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(comment_label);
  layout->addLayout(comment_row);
  layout->addLayout(inserts);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(QTYEdit, CommentEdit);
  setTabOrder(CommentEdit, CharBox);
  setTabOrder(CharBox, AttributeButton);
  setTabOrder(AttributeButton, KeyWordButton);
  setTabOrder(KeyWordButton, SSBtn);
  setTabOrder(SSBtn, OKButton);
  setTabOrder(OKButton, CancelButton);

  // The quantity and comment are shown before FormActivate. FormActivate then empties both insert
  // panels.
  ShowQuantity();
  ShowComment();
  FormActivate();
}

// The special characters are re-read from prog_dir each time. Showing as many items as the box
// holds lists them all without scrolling; the floor of 1 covers an empty file.
void TCommentForm::FormActivate() {
  if (ui_.LargeFonts) ApplyLargeFont(this);
  CharBox->clear();
  for (const std::string& character : ReadSpecialCharacters(prog_dir_)) {
    CharBox->addItem(FromCp1252(character));
  }
  CharBox->setMaxVisibleItems(std::max(1, CharBox->count()));
  if (CharBox->count() > 0) CharBox->setCurrentIndex(0);
  entry_.attribute_panel.clear();
  entry_.key_word_panel.clear();
  AttributePanel->clear();
  KeyWordPanel->clear();
  DittoBtn->setVisible(true);
}

void TCommentForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SetCommentFocus();
}

// entry_.QuantityFocus decides, given qty_focus_, whether the quantity box gets focus with its
// text selected so that typing replaces it. Otherwise the caret goes to the end of the comment
// with nothing selected.
void TCommentForm::SetCommentFocus() {
  PointAt(OKButton);
  CommentEdit->end(false);
  if (entry_.QuantityFocus(qty_focus_)) {
    FocusQuantityBox();
  } else {
    CommentEdit->setFocus();
    CommentEdit->deselect();
    CommentEdit->end(false);
  }
}

void TCommentForm::FocusQuantityBox() {
  QTYEdit->setFocus();
  QTYEdit->selectAll();
}

// When the box already shows the entry's text, nothing is set. This leaves the caret and selection
// alone and fires no textChanged. For example, an entry holding "3" with the box showing "3" does
// nothing.
void TCommentForm::ShowQuantity() {
  QString text = FromCp1252(entry_.quantity_text);
  if (QTYEdit->text() == text) return;
  showing_quantity_ = true;
  QTYEdit->setText(text);
  showing_quantity_ = false;
}

void TCommentForm::PullComment() {
  entry_.comment = ToCp1252(CommentEdit->text());
}

void TCommentForm::ShowComment() {
  CommentEdit->setText(FromCp1252(entry_.comment));
  CommentEdit->end(false);
}

// The button cannot take focus, so focus is put back in the comment after the ditto.
void TCommentForm::DittoBtnClick() {
  entry_.DittoBtnClick();
  ShowComment();
  CommentEdit->setFocus();
}

// The tooltip is cleared after first use. The comment is pulled only after the picker closes. An
// empty result leaves the comment and panel unchanged, but focus is placed again either way.
void TCommentForm::AttributeButtonClick() {
  AttributeButton->setToolTip(QString());
  if (!pickers_.attributes) return;
  std::string codes = pickers_.attributes->PickAttributes();
  PullComment();
  if (!codes.empty()) {
    entry_.AttributeButtonClick(ui_, codes);
    AttributePanel->setText(ShownField(entry_.attribute_panel));
    ShowComment();
  }
  SetCommentFocus();
}

// An empty key word is still passed to the entry. The panel, comment and focus are refreshed only
// when the key word is empty or the comment actually changed.
void TCommentForm::KeyWordButtonClick() {
  KeyWordButton->setToolTip(QString());
  if (!pickers_.key_words) return;
  std::string key_word = pickers_.key_words->PickKeyWord();
  PullComment();
  std::string before = entry_.comment;
  entry_.KeyWordButtonClick(ui_, key_word);
  if (key_word.empty() || entry_.comment != before) {
    KeyWordPanel->setText(ShownField(entry_.key_word_panel));
    ShowComment();
    SetCommentFocus();
  }
}

// The picker is given state_.NoteSpecies, and its result goes to the entry even when empty.
void TCommentForm::SSBtnClick() {
  if (!pickers_.subspecies) return;
  std::string subspecies = pickers_.subspecies(state_.NoteSpecies);
  PullComment();
  entry_.SSBtnClick(ui_, subspecies);
  ShowComment();
  CommentEdit->setFocus();
}

// An index of -1 is ignored. The item text is converted back to cp1252 before insertion.
void TCommentForm::CharBoxSelect(int index) {
  if (index < 0) return;
  PullComment();
  entry_.CharBoxSelect(ToCp1252(CharBox->itemText(index)));
  ShowComment();
  CommentEdit->setFocus();
}

// The entry's final handling of the comment is shown in the edit before the dialog closes.
void TCommentForm::OKButtonClick() {
  PullComment();
  entry_.OKButtonClick();
  ShowComment();
  accept();
}

// Nothing is pulled here, so text typed since the last PullComment never reaches entry_.comment.
void TCommentForm::CancelButtonClick() {
  QDialog::reject();
}

bool TCommentForm::eventFilter(QObject* watched, QEvent* event) {
  // The caret is moved by a zero-delay timer so it runs after the line edit has finished its own
  // focus-in handling, which would otherwise decide the selection.
  if (watched == CommentEdit && event->type() == QEvent::FocusIn) {
    // Unless tabbed into, the comment is continued: the caret after its end.
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
      QTimer::singleShot(0, CommentEdit, [this] {
        CommentEdit->deselect();
        CommentEdit->end(false);
      });
    }
  }
  // Return, Enter and Escape in any filtered widget act as OK and Cancel, and the key is consumed.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        OKButtonClick();
        return true;
      case Qt::Key_Escape:
        CancelButtonClick();
        return true;
      default:
        break;
    }
    if (watched == CommentEdit) {
      // Ctrl+P or Ctrl+' in the comment repeats the prior comment.
      if (control && (key->key() == Qt::Key_P || key->key() == Qt::Key_Apostrophe)) {
        DittoBtnClick();
        return true;
      }
      // Up, Down or Alt+Q move from the comment to the quantity box with its text selected.
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
          (key->key() == Qt::Key_Q && (key->modifiers() & Qt::AltModifier))) {
        FocusQuantityBox();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The result of exec() is not used. Settle alone decides the return value and what is written to
// comment and quantity, cut to `capacity`.
bool QtCommentEntry::GetComment(std::string& comment, size_t capacity, uint16_t& quantity) {
  CommentEntry entry(state_, comment, capacity, quantity);
  TCommentForm form(ui_, entry, state_, pickers_, prog_dir_, qty_focus_, parent_);
  form.exec();
  return entry.Settle(ui_, comment, capacity, quantity);
}

}  // namespace quillo
