#include "entry/windows/field_note_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/text/typed_text.h"
#include "core/ui/ui_services.h"
#include "entry/ssdata_file.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"

namespace quillo {

TNoteMemo::TNoteMemo(QWidget* parent) : QPlainTextEdit(parent) {}

int TNoteMemo::StoredLength() const {
  // The stored text ends its lines in CR LF: a break counts two.
  return static_cast<int>(toPlainText().size()) + blockCount() - 1;
}

int TNoteMemo::Room() const {
  const QTextCursor cursor = textCursor();
  const auto selected = cursor.selectedText();
  const int selected_length = static_cast<int>(selected.size()) +
                              static_cast<int>(selected.count(QChar::ParagraphSeparator));
  return kMaxLength - StoredLength() + selected_length;
}

void TNoteMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit EscapePressed();
    return;
  }
  const bool is_break = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool inserts = is_break || (!event->text().isEmpty() && event->text()[0].isPrint() &&
                                    !(event->modifiers() & Qt::ControlModifier));
  // A break past the last line would push a line of the note out of it.
  const int breaks_replaced =
      static_cast<int>(textCursor().selectedText().count(QChar::ParagraphSeparator));
  if (is_break && blockCount() - breaks_replaced >= kNoteLines) {
    emit LinesFull();
    return;
  }
  if (inserts && Room() < (is_break ? 2 : 1)) {
    emit Full();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TNoteMemo::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  QString text = source->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  // What does not fit is left out, as the memo always refused it.
  int room = Room();
  int taken = 0;
  int length = 0;
  while (taken < text.size()) {
    int cost = text[taken] == QChar('\n') ? 2 : 1;
    if (length + cost > room) break;
    length += cost;
    ++taken;
  }
  textCursor().insertText(text.left(taken));
  ensureCursorVisible();
  if (taken < text.size()) {
    // The end shown is that of the line the paste was cut in.
    const QString kept = text.left(taken);
    emit PasteCut(KeptEnd(kept.mid(kept.lastIndexOf(QChar('\n')) + 1)),
                  textCursor().blockNumber() + 1, static_cast<int>(text.size() - taken),
                  taken == 0);
  }
}

QString PasteCutNotice(const QString& kept_end, int line, int left_out, bool none_taken) {
  const bool one = left_out == 1;
  const QString count = QString::fromStdString(WithThousands(static_cast<long>(left_out)));
  const QString what = one ? QStringLiteral("the character") : "the " + count + " characters";
  const QString were = one ? QStringLiteral("was") : QStringLiteral("were");
  const QString full = QStringLiteral(
      "This Field Note is full: a note holds at most 7,625 characters, a line break "
      "counting two. ");
  if (none_taken) return full + "Nothing of the paste was taken: " + what + " pasted " + were +
                         " left out.";
  const QString where = kept_end.isEmpty()
                            ? "at the start of line " + QString::number(line)
                            : "in line " + QString::number(line) + " after \"" + kept_end + "\"";
  return full + "What was pasted was cut " + where + ", and " + what + " after that " + were +
         " left out.";
}

TFieldNoteForm::TFieldNoteForm(FieldNoteEditor& editor, AppState& state, UiServices& ui,
                               SubspeciesPicker* picker, QWidget* parent)
    : QDialog(parent), editor_(editor), state_(state), ui_(ui), picker_(picker) {
  setObjectName("FieldNoteForm");
  setWindowTitle("Field Note");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  QFont font = this->font();
  font.setPixelSize(13);
  setFont(font);

  auto* menu_bar = new QMenuBar(this);
  QMenu* file_menu = menu_bar->addMenu("&File");
  file_menu->setObjectName("File1");
  Save1 = file_menu->addAction("&Save");
  Save1->setObjectName("Save1");
  Edit1 = menu_bar->addMenu("&Edit");
  Edit1->setObjectName("Edit1");
  Cut1 = Edit1->addAction("Cu&t");
  Cut1->setObjectName("Cut1");
  Cut1->setShortcut(QKeySequence("Ctrl+X"));
  Copy1 = Edit1->addAction("&Copy");
  Copy1->setObjectName("Copy1");
  Copy1->setShortcut(QKeySequence("Ctrl+C"));
  Delete1 = Edit1->addAction("&Delete");
  Delete1->setObjectName("Delete1");
  Delete1->setShortcut(QKeySequence("Ctrl+D"));
  Paste1 = Edit1->addAction("&Paste");
  Paste1->setObjectName("Paste1");
  Paste1->setShortcut(QKeySequence("Ctrl+V"));
  for (QAction* action : {Cut1, Copy1, Delete1, Paste1})
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  FieldNote = new TNoteMemo(this);
  FieldNote->setObjectName("FieldNote");
  QFont memo_font = font;
  memo_font.setBold(true);
  FieldNote->setFont(memo_font);
  QPalette palette = FieldNote->palette();
  palette.setColor(QPalette::Text, Qt::black);
  FieldNote->setPalette(palette);
  FieldNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FieldNote->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FieldNote->setMinimumSize(521, 381);

  CancelBtn = new QPushButton(" &Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  OKBtn = new QPushButton("  &OK", this);
  OKBtn->setObjectName("OKBtn");
  DeleteBtn = new QPushButton(" &Delete", this);
  DeleteBtn->setObjectName("DeleteBtn");
  PrintBtn = new QPushButton("  &Print", this);
  PrintBtn->setObjectName("PrintBtn");
  SSBtn = new QPushButton("&SS", this);
  SSBtn->setObjectName("SSBtn");
  SSBtn->setToolTip("Insert subspecies at cursor");
  for (QPushButton* button : {CancelBtn, OKBtn, DeleteBtn, PrintBtn, SSBtn}) {
    button->setAutoDefault(false);
    button->setMinimumWidth(72);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  }
  RowPanel = new QLabel(this);
  RowPanel->setObjectName("RowPanel");
  NumPanel = new QLabel(this);
  NumPanel->setObjectName("NumPanel");
  for (QLabel* panel : {RowPanel, NumPanel}) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumWidth(56);
  }
  NoticeLabel = new QLabel(this);
  NoticeLabel->setObjectName("NoticeLabel");
  NoticeLabel->setWordWrap(true);
  QPalette notice_palette = NoticeLabel->palette();
  notice_palette.setColor(QPalette::WindowText, QColor(0xA0, 0, 0));
  NoticeLabel->setPalette(notice_palette);
  NoticeLabel->hide();
  TraceNoticeAsItMoves(NoticeLabel);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menu_bar);
  layout->setContentsMargins(12, 8, 12, 10);
  layout->addWidget(FieldNote, 1);
  layout->addWidget(NoticeLabel);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(DeleteBtn);
  buttons->addWidget(PrintBtn);
  buttons->addWidget(CancelBtn);
  buttons->addSpacing(8);
  buttons->addWidget(SSBtn);
  buttons->addStretch();
  buttons->addWidget(RowPanel);
  buttons->addWidget(NumPanel);
  layout->addLayout(buttons);
  resize(QSize(554, 434).expandedTo(minimumSizeHint()));
  // The notice takes its lines (three at most: a cut paste's) from the memo,
  // so the window keeps its size.
  FieldNote->setMinimumHeight(381 - 3 * QFontMetrics(font).lineSpacing() - layout->spacing());

  // Cancel comes first in the tab order.
  setTabOrder(CancelBtn, FieldNote);
  setTabOrder(FieldNote, OKBtn);
  setTabOrder(OKBtn, DeleteBtn);
  setTabOrder(DeleteBtn, PrintBtn);
  setTabOrder(PrintBtn, SSBtn);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(SSBtn, &QPushButton::clicked, this, [this] { SSBtnClick(); });
  connect(FieldNote, &TNoteMemo::EscapePressed, this, [this] { reject(); });
  // Said in the window, not in a message that the next key typed would close.
  connect(FieldNote, &TNoteMemo::Full, this, [this] {
    ShowNotice(
        "This Field Note is full: a note holds at most 7,625 characters, a line break "
        "counting two. What did not fit was not taken.",
        false);
  });
  connect(FieldNote, &TNoteMemo::PasteCut, this,
          [this](const QString& kept_end, int line, int left_out, bool none_taken) {
            ShowNotice(PasteCutNotice(kept_end, line, left_out, none_taken), false);
          });
  connect(FieldNote, &TNoteMemo::LinesFull, this, [this] {
    ShowNotice(QString("This Field Note holds at most %1 lines: the line break was not taken.")
                   .arg(kNoteLines),
               true);
  });
  connect(FieldNote, &QPlainTextEdit::textChanged, this, [this] {
    if (!NoticeLabel->isHidden() &&
        (FieldNote->StoredLength() < notice_length_ || FieldNote->blockCount() < notice_lines_))
      NoticeLabel->hide();
  });
  connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
  connect(Edit1, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
  connect(Cut1, &QAction::triggered, FieldNote, &QPlainTextEdit::cut);
  connect(Copy1, &QAction::triggered, FieldNote, &QPlainTextEdit::copy);
  connect(Delete1, &QAction::triggered, this,
          [this] { FieldNote->textCursor().removeSelectedText(); });
  connect(Paste1, &QAction::triggered, FieldNote, &QPlainTextEdit::paste);
}

void TFieldNoteForm::ShowNotice(const QString& text, bool lines) {
  notice_length_ = lines ? 0 : FieldNote->StoredLength();
  notice_lines_ = lines ? FieldNote->blockCount() : 0;
  NoticeLabel->setText(text);
  NoticeLabel->show();
}

void TFieldNoteForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

void TFieldNoteForm::FormActivate() {
  if (ui_.LargeFonts) ApplyLargeFont(this);
  setWindowTitle(QString::fromStdString(editor_.Caption()));
  SSBtn->setEnabled(editor_.SSEnabled() && picker_ != nullptr);
  // Printing goes through the reports, which say whether they exist.
  PrintBtn->setEnabled(editor_.PrintEnabled());
  FieldNote->setUpdatesEnabled(false);
  QStringList lines;
  for (const auto& line : editor_.ShownLines()) lines << FromCp1252(line);
  FieldNote->setPlainText(lines.join(QChar('\n')));
  // A full note opens at its top; any other after its last line, ready to type.
  FieldNote->moveCursor(editor_.NoteLines() >= kNoteLines ? QTextCursor::Start : QTextCursor::End);
  FieldNote->setUpdatesEnabled(true);
  FieldNote->document()->setModified(false);
  CursorRow = 1;
  CursorCol = 1;
  RowPanel->setText("1:1");
  PointAt(editor_.PointAtCancel() ? CancelBtn : OKBtn);
  NumPanel->setText(QString::fromStdString(editor_.NumPanelText()));
  FieldNote->setFocus();
  Timer1->start();
}

void TFieldNoteForm::Timer1Timer() {
  if (FieldNote->blockCount() > kNoteLines) {
    QTextCursor cursor(FieldNote->document()->findBlockByNumber(kNoteLines - 1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    ui_.ShowMess("Too many lines - deleted some lines");
  }
  const QTextCursor caret = FieldNote->textCursor();
  const int row = caret.blockNumber() + 1;
  const int col = caret.positionInBlock() + 1;
  if (row != CursorRow || col != CursorCol) {
    CursorRow = row;
    CursorCol = col;
    RowPanel->setText(QString::number(row) + ":" + QString::number(col));
  }
}

std::vector<std::string> TFieldNoteForm::MemoLines() const {
  std::vector<std::string> lines;
  for (QTextBlock block = FieldNote->document()->begin(); block.isValid(); block = block.next())
    lines.push_back(ToCp1252(block.text()));
  // An empty memo holds one empty block, which is no line.
  if (lines.size() == 1 && lines[0].empty()) lines.clear();
  return lines;
}

void TFieldNoteForm::OKBtnClick() {
  Timer1->stop();
  Timer1Timer();
  if (!editor_.Save(MemoLines(), FieldNote->document()->isModified())) {
    // Too long to store, or no room on the disk: the text stays for the
    // user to shorten or to save again.
    Timer1->start();
    FieldNote->setFocus();
    return;
  }
  accept();
}

void TFieldNoteForm::CancelBtnClick() {
  editor_.Cancel();
  QDialog::reject();
}

void TFieldNoteForm::reject() {
  // Esc in the memo or on a button, and the window's close.
  if (editor_.Escape(FieldNote->document()->isModified())) {
    QDialog::reject();
  } else {
    FieldNote->setFocus();
  }
}

void TFieldNoteForm::DeleteBtnClick() {
  if (editor_.Delete()) accept();
}

void TFieldNoteForm::PrintBtnClick() {
  editor_.Print(MemoLines());
}

void TFieldNoteForm::SSBtnClick() {
  if (!picker_) return;
  const std::string text = SelectSubspecies(state_, ui_, *picker_, state_.NotePlace);
  // Inserted straight at the caret; the clipboard keeps what the user put there.
  if (!text.empty()) FieldNote->textCursor().insertText(FromCp1252(text));
  FieldNote->setFocus();
}

void TFieldNoteForm::Edit1Click() {
  const QClipboard* clipboard = QApplication::clipboard();
  Paste1->setEnabled(clipboard->mimeData() && clipboard->mimeData()->hasText());
  const bool selected = FieldNote->textCursor().hasSelection();
  Cut1->setEnabled(selected);
  Copy1->setEnabled(selected);
  Delete1->setEnabled(selected);
}

void QtFieldNoteView::ShowModal(FieldNoteEditor& editor) {
  TFieldNoteForm form(editor, state_, ui_, picker_, QApplication::activeWindow());
  form.exec();
}

}  // namespace quillo
