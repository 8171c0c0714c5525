#include "entry/windows/field_note_window.h"

#include <QApplication>
#include <QClipboard>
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
#include <algorithm>

#include "core/app_state.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/text/typed_text.h"
#include "core/ui/ui_services.h"
#include "entry/ssdata_file.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"

namespace quillo {

namespace {

// The most characters and lines a note holds, as its notices say them.
QString FullBecause(bool by_lines) {
  return by_lines ? QString(
                        "This Field Note is full: a note holds at most %1 lines of %2 "
                        "characters, a longer line counting as the lines it fills. ")
                        .arg(kNoteLines)
                        .arg(kNoteLineMax)
                  : QStringLiteral(
                        "This Field Note is full: a note holds at most 7,625 characters, a line "
                        "break counting two. ");
}

QString Count(int count, const QString& one, const QString& several) {
  return count == 1
             ? one
             : QString::fromStdString(WithThousands(static_cast<long>(count))) + " " + several;
}

// The characters a note's text takes of its 7,625: a line break two.
int StoredLengthOf(const QString& text) {
  return static_cast<int>(text.size() + text.count(QChar('\n')));
}

// What a note takes of a paste, one character (a CR LF one) at a time: the
// pasted text and what the note's rule makes of it.
struct PastedPiece {
  qsizetype end;  // in the pasted text, after this piece
  QString taken;
  bool mark;  // an accent alone, which belongs to the letter before it
};

// The size of the character (a CR LF one) at `at`.
qsizetype CharacterSize(QStringView text, qsizetype at) {
  if (at + 1 < text.size() && ((text[at].isHighSurrogate() && text[at + 1].isLowSurrogate()) ||
                               (text[at] == QChar('\r') && text[at + 1] == QChar('\n'))))
    return 2;
  return 1;
}

bool LineBreak(QStringView character) {
  const char16_t first = character[0].unicode();
  return first == '\n' || first == '\r' || first == 0x0085 || first == 0x2028 || first == 0x2029;
}

// The pieces of `pasted` up to the first that does not fit in `room`
// characters of the note (that one included): what is past it is only
// counted, however long the paste.
std::vector<PastedPiece> PastedPieces(const QString& pasted, LetterRule letters, int column,
                                      int room) {
  std::vector<PastedPiece> pieces;
  int length = 0;
  for (qsizetype at = 0; at < pasted.size() && length <= room;) {
    const qsizetype size = CharacterSize(pasted, at);
    const QString one = pasted.mid(at, size);
    QString taken = LinesTypedText(one, letters, column).text;
    const int line_start = static_cast<int>(taken.lastIndexOf(QChar('\n')));
    column = line_start >= 0 ? static_cast<int>(taken.size()) - line_start - 1
                             : column + static_cast<int>(taken.size());
    length += StoredLengthOf(taken);
    const bool mark = QChar::isMark(QStringView(one).toUcs4().value(0));
    at += size;
    pieces.push_back({at, std::move(taken), mark});
  }
  return pieces;
}

// How many characters (a CR LF one) and line breaks `text` holds, and
// whether it ends in a line break.
struct CharacterCount {
  int characters = 0;
  int breaks = 0;
  bool ends_in_break = false;
};

CharacterCount CountCharacters(QStringView text) {
  CharacterCount count;
  for (qsizetype at = 0; at < text.size();) {
    const qsizetype size = CharacterSize(text, at);
    count.ends_in_break = LineBreak(text.mid(at, size));
    if (count.ends_in_break) ++count.breaks;
    ++count.characters;
    at += size;
  }
  return count;
}

}  // namespace

int StoredNoteLines(const QString& memo_text) {
  if (memo_text.isEmpty()) return 0;  // an empty memo holds no line
  std::vector<std::string> lines;
  for (const QString& line : memo_text.split(QChar('\n'))) lines.push_back(ToCp1252(line));
  return static_cast<int>(NoteLinesOfMemo(lines).size());
}

TNoteMemo::TNoteMemo(QWidget* parent) : QPlainTextEdit(parent) {}

int TNoteMemo::StoredLength() const {
  // The stored text ends its lines in CR LF: a break counts two.
  return static_cast<int>(toPlainText().size()) + blockCount() - 1;
}

int TNoteMemo::StoredLines() const {
  return StoredNoteLines(toPlainText());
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
  const QString text = event->text();
  const bool inserts =
      is_break || (!text.isEmpty() && (text[0].isPrint() || text[0] == QChar('\t')) &&
                   !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
  // A break past the last line would push a line of the note out of it.
  const int breaks_replaced =
      static_cast<int>(textCursor().selectedText().count(QChar::ParagraphSeparator));
  if (is_break && blockCount() - breaks_replaced >= kNoteLines) {
    emit LinesFull();
    return;
  }
  if (inserts) {
    // As the note takes it: a tab as the blanks to the next tab stop.
    const QTextCursor caret = textCursor();
    const QString typed =
        is_break ? QStringLiteral("\n")
                 : LinesTypedText(text, TextGateRuleOf(this).letters,
                                  caret.selectionStart() -
                                      document()->findBlock(caret.selectionStart()).position())
                       .text;
    if (Room() < StoredLengthOf(typed)) {
      emit Full(false);
      return;
    }
    const QString all = toPlainText();
    const int lines =
        StoredNoteLines(all.left(caret.selectionStart()) + typed + all.mid(caret.selectionEnd()));
    if (lines > kNoteLines && lines > StoredNoteLines(all)) {
      emit Full(true);
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TNoteMemo::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  const QString pasted = source->text().normalized(QString::NormalizationForm_C);
  if (pasted.isEmpty()) return;
  const QTextCursor caret = textCursor();
  const int from = caret.selectionStart();
  const QTextBlock first_block = document()->findBlock(from);
  // Taken now: the paste may take the block's place.
  const int first_line = first_block.blockNumber() + 1;
  const QString all = toPlainText();
  const QString before = all.left(from);
  const QString after = all.mid(caret.selectionEnd());
  // As much as fits the note's characters, then as much of that as fits
  // its lines as stored: what the note holds can always be stored.
  const int room = kMaxLength - StoredLengthOf(before) - StoredLengthOf(after);
  const std::vector<PastedPiece> pieces =
      PastedPieces(pasted, TextGateRuleOf(this).letters, from - first_block.position(), room);
  const CharacterCount unread =
      CountCharacters(QStringView(pasted).mid(pieces.empty() ? 0 : pieces.back().end));
  size_t by_characters = 0;
  for (int length = 0; by_characters < pieces.size(); ++by_characters) {
    length += StoredLengthOf(pieces[by_characters].taken);
    if (length > room) break;
  }
  auto taken_of = [&pieces](size_t count) {
    QString taken;
    for (size_t i = 0; i < count; ++i) taken += pieces[i].taken;
    return taken;
  };
  auto lines_fit = [&](size_t count) {
    return StoredNoteLines(before + taken_of(count) + after) <= kNoteLines;
  };
  size_t count = by_characters;
  if (count > 0 && !lines_fit(count)) {
    size_t low = 0, high = count - 1;
    while (low < high) {
      const size_t middle = low + (high - low + 1) / 2;
      if (lines_fit(middle)) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    count = low;
  }
  // An accent stays with its letter.
  while (count > 0 && count < pieces.size() && pieces[count].mark) --count;

  if (count > 0) {
    textCursor().insertText(pasted.left(pieces[count - 1].end));
    ensureCursorVisible();
  }
  if (count == pieces.size() && unread.characters == 0) return;
  NotePasteCut cut;
  cut.by_lines = count < by_characters || !lines_fit(count + 1);
  cut.none_taken = count == 0;
  const QString taken = taken_of(count);
  cut.line = first_line + static_cast<int>(taken.count(QChar('\n')));
  cut.kept_end = KeptEnd(taken.mid(taken.lastIndexOf(QChar('\n')) + 1));
  cut.at_line_end = !cut.none_taken && pieces[count].taken == QStringLiteral("\n");
  const size_t rest_from = cut.at_line_end ? count + 1 : count;
  cut.left_out = static_cast<int>(pieces.size() - rest_from) + unread.characters;
  if (cut.at_line_end && cut.left_out > 0) {
    // A line for each break in what was left out, but a break at its end.
    int breaks = unread.breaks;
    bool ends_in_break = unread.ends_in_break;
    for (size_t i = rest_from; i < pieces.size(); ++i) {
      ends_in_break = pieces[i].taken == QStringLiteral("\n");
      if (ends_in_break) ++breaks;
    }
    if (unread.characters > 0) ends_in_break = unread.ends_in_break;
    cut.lines_left_out = 1 + breaks - (ends_in_break ? 1 : 0);
  }
  emit PasteCut(cut);
}

QString NoteFullNotice(bool by_lines) {
  return FullBecause(by_lines) + "What did not fit was not taken.";
}

QString PasteCutNotice(const NotePasteCut& cut) {
  const QString full = FullBecause(cut.by_lines);
  const bool one = cut.left_out == 1;
  const QString were = one ? QStringLiteral("was") : QStringLiteral("were");
  const QString what =
      one ? QStringLiteral("the character") : "the " + Count(cut.left_out, "", "characters");
  if (cut.none_taken)
    return full + "Nothing of the paste was taken: " + what + " pasted " + were + " left out.";
  const QString line = QString::number(cut.line);
  if (cut.at_line_end) {
    const QString said = "What was pasted was cut after line " + line + ", and ";
    if (cut.lines_left_out == 0) return full + said + "the line break at its end was left out.";
    return full + said +
           (cut.lines_left_out == 1 ? QStringLiteral("the line after it")
                                    : "the " + Count(cut.lines_left_out, "", "lines after it")) +
           " (" + Count(cut.left_out, "1 character", "characters") + ") " +
           (cut.lines_left_out == 1 ? "was" : "were") + " left out.";
  }
  const QString where = cut.kept_end.isEmpty()
                            ? "at the start of line " + line
                            : "in line " + line + " after \"" + cut.kept_end + "\"";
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
  // The notice stands at the window's foot, below every button, and the
  // window grows by it: the note keeps its lines and each button its place.
  layout->addWidget(NoticeLabel);
  resize(QSize(554, 434).expandedTo(minimumSizeHint()));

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
  connect(FieldNote, &TNoteMemo::Full, this,
          [this](bool by_lines) { ShowNotice(NoteFullNotice(by_lines), false); });
  connect(FieldNote, &TNoteMemo::PasteCut, this,
          [this](const NotePasteCut& cut) { ShowNotice(PasteCutNotice(cut), false); });
  connect(FieldNote, &TNoteMemo::LinesFull, this, [this] {
    ShowNotice(QString("This Field Note holds at most %1 lines: the line break was not taken.")
                   .arg(kNoteLines),
               true);
  });
  connect(FieldNote, &QPlainTextEdit::textChanged, this, [this] {
    // The notice goes once the note has room again for what it refused, or
    // an undo brings back what was there before.
    if (!NoticeLabel->isHidden() &&
        (FieldNote->StoredLength() < notice_length_ || FieldNote->blockCount() < notice_lines_ ||
         FieldNote->document()->availableUndoSteps() < notice_undo_steps_))
      HideNotice();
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
  notice_undo_steps_ = FieldNote->document()->availableUndoSteps();
  // The layout may grow the window itself for the notice it now holds.
  const int height_before = height();
  NoticeLabel->setText(text);
  NoticeLabel->show();
  FitNotice(height_before);
}

void TFieldNoteForm::HideNotice() {
  const int height_before = height();
  NoticeLabel->hide();
  FitNotice(height_before);
}

// The window grows or shrinks at its foot by what the notice takes now, so
// the note and the buttons keep their places; a window the user maximized
// keeps its size (and the notice takes its room from the note). Other
// notices at the window's foot (the text gate's) keep theirs: only the
// notice's own share changes.
void TFieldNoteForm::FitNotice(int height_before) {
  QLayout* around = layout();
  // The least size of the window follows the notice first.
  around->activate();
  int room = 0;
  if (!NoticeLabel->isHidden()) {
    const QMargins margins = around->contentsMargins();
    const int width = std::max(this->width() - margins.left() - margins.right(), 40);
    room = NoticeLabel->heightForWidth(width) + around->spacing();
  }
  FitNoticeShare(this, height_before, room, notice_room_);
  around->activate();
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
