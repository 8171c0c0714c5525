#include "platform/text_gate.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/window_trace.h"

namespace quillo {
namespace {

constexpr char kLetterRule[] = "quilloTextGateLetters";
constexpr char kTextUse[] = "quilloTextGateUse";
constexpr char kAllowed[] = "quilloTextGateAllowed";
constexpr char kAllowedIn[] = "quilloTextGateAllowedIn";
constexpr char kPastedName[] = "quilloTextGatePastedName";
constexpr char kNumber[] = "quilloTextGateNumber";
constexpr char kNoticeName[] = "TextGateNotice";
constexpr int kNoticeMinimumWidth = 280;

// Qt's own dialogs keep their fields (paths, fonts, printers), and a spin
// box its own box, which holds a number and checks it itself.
bool LeftAlone(const QWidget* field) {
  for (const QObject* up = field->parent(); up; up = up->parent()) {
    for (const char* name : {"QAbstractSpinBox", "QFileDialog", "QFontDialog", "QColorDialog",
                             "QAbstractPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog"})
      if (up->inherits(name)) return true;
  }
  return false;
}

bool ReadOnly(const QWidget* field) {
  if (auto* line = qobject_cast<const QLineEdit*>(field)) return line->isReadOnly();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(field)) return rich->isReadOnly();
  return true;
}

void Merge(TypedText& into, const TypedText& more) {
  into.text += more.text;
  for (const auto& pair : more.replaced)
    if (std::find(into.replaced.begin(), into.replaced.end(), pair) == into.replaced.end())
      into.replaced.push_back(pair);
  for (const QString& letter : more.refused)
    if (!into.refused.contains(letter)) into.refused << letter;
  for (const QString& letter : more.outside)
    if (!into.outside.contains(letter)) into.outside << letter;
  if (more.cut.left_out > 0) {
    // Keys typed one after another into a full field: the notice counts
    // every one left out, not only the last.
    const bool full_again = into.cut.left_out > 0 && into.cut.kept_end.isEmpty() &&
                            more.cut.kept_end.isEmpty() &&
                            into.cut.field_length == more.cut.field_length;
    if (full_again)
      into.cut.left_out += more.cut.left_out;
    else
      into.cut = more.cut;
  }
  if (!more.not_taken.isEmpty()) {
    into.not_taken = more.not_taken;
    into.cut = more.cut;
  }
}

// What a field's notice says: every letter the gate changed in the latest
// edit, and in the edits just before it while the notice stood and each
// only added text, so that it names what was typed letter by letter. An
// edit that takes text away may take those letters with it: the notice
// then starts afresh, or goes. A key typed after a paste starts afresh
// too: the notice says what became of the key, not the paste again. A
// notice of a paste, or of a number not taken, is about that one edit: it
// goes when the field takes what the user puts in next as it came.
class Teller {
 public:
  // An edit the gate changed `taken` in; `adds_only`: it took nothing away;
  // `pasted`: it was a paste (or a drop), not a key.
  void Tell(QWidget* field, const TypedText& taken, const TextGateRule& rule, bool adds_only,
            bool pasted) {
    // What the gate took as it came is an edit like any other.
    if (taken.replaced.empty() && taken.refused.isEmpty() && taken.outside.isEmpty() &&
        taken.cut.left_out == 0 && taken.not_taken.isEmpty()) {
      Edited(field, adds_only);
      return;
    }
    told_latest_ = true;
    // A number not taken is told alone, and nothing is told with it after.
    if (!adds_only || TextGateNotice(field).isEmpty() || told_pasted_ ||
        !taken.not_taken.isEmpty() || !told_.not_taken.isEmpty())
      told_ = TypedText{};
    told_pasted_ = pasted;
    Merge(told_, taken);
    if (const QString notice = TypedTextNotice(told_, rule.use, rule.allowed_in);
        !notice.isEmpty()) {
      ShowTextGateNotice(field, notice);
      shown_ = notice;
    }
  }
  // An edit the gate changed nothing in.
  void Edited(QWidget* field, bool adds_only) {
    told_latest_ = false;
    if (adds_only) return;
    told_ = TypedText{};
    HideTextGateNotice(field);
  }
  // The user's edit, which the gate took as it came (after Edited).
  void TakenAsItCame(QWidget* field) {
    if (!told_pasted_ && told_.not_taken.isEmpty()) return;
    told_ = TypedText{};
    told_pasted_ = false;
    // A notice the window put up itself since is the window's to take away.
    if (TextGateNotice(field) == shown_) HideTextGateNotice(field);
  }
  // Whether the latest edit was told (Tell) rather than taken as it came.
  bool ToldLatest() const { return told_latest_; }

 private:
  TypedText told_;
  bool told_pasted_ = false;
  bool told_latest_ = false;
  QString shown_;  // the notice told last
};

// Whether the change from `before` to `after` only put text in.
bool AddsOnly(const QString& before, const QString& after) {
  if (after.size() < before.size()) return false;
  qsizetype same = 0;
  while (same < before.size() && before[same] == after[same]) ++same;
  const QStringView tail = QStringView(before).mid(same);
  return QStringView(after).endsWith(tail);
}

// The gate of a field of one line. What the user puts in (typed, pasted,
// dropped, middle-clicked) is taken by the rule before the field has it
// and goes in as the field's own edit, one step of its undo history; the
// field holds what fits, and the notice says where the rest was cut. A
// validator sees every other change (an input method, the program's own
// calls) before the field shows it.
class LineGate : public QValidator {
 public:
  LineGate(QLineEdit* field, QValidator* own)
      : QValidator(field), field_(field), own_(own), last_text_(field->text()) {
    setObjectName("TextGate");
    // A change the validator makes starts the field's history afresh, which
    // clears its modified flag: the user's edit keeps it.
    connect(field, &QLineEdit::textEdited, this, [this] {
      if (changed_) field_->setModified(true);
      if (!teller_.ToldLatest()) teller_.TakenAsItCame(field_);
    });
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
      changed_ = false;
      last_text_ = text;
    });
    field->installEventFilter(this);
  }

  State validate(QString& input, int& position) const override {
    if (!field_->isReadOnly() && input != last_text_) {
      const bool adds_only = AddsOnly(last_text_, input);
      const TextGateRule rule = TextGateRuleOf(field_);
      // What the user types or pastes into a number field is taken before
      // the field has it; other text (the program's own) keeps a sign or a
      // point that leaving it out would make into another number: the
      // field's check says what is wrong with it.
      const QString allowed = rule.number ? QString() : rule.allowed;
      // The caret stays after what was typed, however much that became.
      TypedText taken = OneLineTypedText(input.left(position), rule.letters, allowed);
      const int caret = static_cast<int>(taken.text.size());
      Merge(taken, OneLineTypedText(input.mid(position), rule.letters, allowed));
      if (taken.text != input) {
        input = taken.text;
        position = caret;
        changed_ = true;
        last_text_ = input;
        pending_.reset();
        teller_.Tell(field_, taken, rule, adds_only, pasting_);
      } else if (pending_) {
        teller_.Tell(field_, *pending_, rule, adds_only, pasting_);
        pending_.reset();
      } else {
        teller_.Edited(field_, adds_only);
      }
    }
    return own_ ? own_->validate(input, position) : Acceptable;
  }
  void fixup(QString& input) const override {
    if (own_) own_->fixup(input);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != field_) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::Drop:
      case QEvent::MouseButtonRelease:
      case QEvent::ContextMenu:
        break;
      default:
        return false;
    }
    if (field_->isReadOnly()) return false;
    // What an input method put in has been told, whatever became of it.
    if (pending_ && event->type() != QEvent::InputMethod) TellPending();
    switch (event->type()) {
      case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
      case QEvent::InputMethod:
        InputMethod(static_cast<QInputMethodEvent*>(event));
        return false;
      case QEvent::Drop:
        return Drop(static_cast<QDropEvent*>(event));
      case QEvent::MouseButtonRelease:
        return MiddleClick(static_cast<QMouseEvent*>(event));
      case QEvent::ContextMenu:
        return ContextMenu(static_cast<QContextMenuEvent*>(event));
      default:
        return false;
    }
  }

 private:
  TextGateRule Rule() const { return TextGateRuleOf(field_); }

  TypedText TakeInRoom(const QString& text) const {
    const TextGateRule rule = Rule();
    if (rule.number) return NumberTypedText(text, rule.allowed, Room(), field_->maxLength());
    return OneLineTypedTextInRoom(text, rule.letters, Room(), field_->maxLength(), rule.allowed);
  }

  // What `text` becomes, taken as the field takes it, wherever there is room.
  QString Taken(const QString& text) const {
    const TextGateRule rule = Rule();
    return rule.number ? NumberTypedText(text, rule.allowed).text
                       : OneLineTypedText(text, rule.letters, rule.allowed).text;
  }

  // The characters the field has room for in place of its selection.
  int Room() const {
    return field_->maxLength() -
           static_cast<int>(field_->text().size() - field_->selectedText().size());
  }

  // The field's own paste keys, and a key that types a letter the rule
  // changes; every other key is the field's.
  bool KeyPress(QKeyEvent* key) {
    if (key->matches(QKeySequence::Paste)) {
      // Ctrl+Shift+Insert pastes the selection, as everywhere on X11.
      const bool selection = key->key() == Qt::Key_Insert &&
                             key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
      Paste(selection ? QClipboard::Selection : QClipboard::Clipboard);
      return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || text[0].category() == QChar::Other_Control ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
      return false;
    // A key the rule takes as it is stays the field's (and its window's),
    // unless the field is full: the notice then says so.
    if (Taken(text) == text && Room() >= text.size()) return false;
    Put(TakeInRoom(text), false);
    return true;
  }

  void InputMethod(QInputMethodEvent* input) {
    const QString commit = input->commitString();
    if (commit.isEmpty()) return;
    const TextGateRule rule = Rule();
    TypedText taken = rule.number ? NumberTypedText(commit, rule.allowed)
                                  : OneLineTypedText(commit, rule.letters, rule.allowed);
    if (taken.text == commit) return;
    input->setCommitString(taken.text, input->replacementStart(), input->replacementLength());
    pending_ = taken;
    // A number not taken changes nothing in the field: told at once.
    if (rule.number && taken.text.isEmpty()) TellPending();
  }

  bool Drop(QDropEvent* drop) {
    // A move within the field keeps what the gate has taken already.
    if (drop->source() == field_ || !drop->mimeData()->hasText()) return false;
    const QString text = Pasted(drop->mimeData()->text());
    field_->deselect();
    const TypedText taken = TakeInRoom(text);
    if (taken.text == text) return false;
    // The caret the drag showed goes, as when the field takes the drop.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(field_, &leave);
    field_->setCursorPosition(field_->cursorPositionAt(drop->position().toPoint()));
    // A number not taken is not dropped: a text moved here stays where it was.
    if (Rule().number && taken.text.isEmpty())
      drop->ignore();
    else
      drop->acceptProposedAction();
    Put(taken, true);
    return true;
  }

  bool MiddleClick(QMouseEvent* mouse) {
    if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
      return false;
    field_->deselect();
    Paste(QClipboard::Selection);
    return true;
  }

  // The field's own menu, its Paste the gate's.
  bool ContextMenu(QContextMenuEvent* event) {
    if (field_->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
    QMenu* menu = field_->createStandardContextMenu();
    if (!menu) return false;
    // Its Paste is the one whose key is the paste key.
    const QString paste_key =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
      if (!action->text().endsWith(paste_key)) continue;
      action->setObjectName("edit-paste");
      action->disconnect(field_);
      connect(action, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    return true;
  }

  void Paste(QClipboard::Mode mode) {
    const QString text = Pasted(QGuiApplication::clipboard()->text(mode));
    if (text.isEmpty() && !field_->hasSelectedText()) return;
    Put(TakeInRoom(text), true);
  }

  QString Pasted(const QString& text) const { return Rule().pasted_name ? PastedName(text) : text; }

  // Puts `taken` in place of the selection as the user's own edit; a paste
  // is one step of its own in the field's history.
  void Put(const TypedText& taken, bool own_step) {
    // A number not taken leaves the field as it was, its selection too.
    if (Rule().number && taken.text.isEmpty() &&
        (!taken.outside.isEmpty() || !taken.not_taken.isEmpty() || taken.cut.left_out > 0)) {
      pending_ = taken;
      pasting_ = own_step;
      TellPending();
      pasting_ = false;
      return;
    }
    if (own_step) SeparateStep();
    pending_ = taken;
    pasting_ = own_step;
    field_->insert(taken.text);
    if (own_step) SeparateStep();
    // Nothing changed in the field: the notice is told here.
    if (pending_) {
      TellPending();
      // What it held is what was put in again: taken as it came, too.
      if (!teller_.ToldLatest()) teller_.TakenAsItCame(field_);
    }
    pasting_ = false;
  }

  void TellPending() {
    const TypedText taken = *pending_;
    pending_.reset();
    teller_.Tell(field_, taken, Rule(), true, pasting_);
  }

  // The field's history starts a new step where the caret moves, or where
  // an empty field is cleared (what was deleted just before, say by select
  // all and Backspace, stays an undo step of its own).
  void SeparateStep() {
    if (field_->hasSelectedText()) return;
    if (field_->text().isEmpty()) {
      field_->clear();
      return;
    }
    const int at = field_->cursorPosition();
    field_->setCursorPosition(at > 0 ? at - 1 : at + 1);
    field_->setCursorPosition(at);
  }

  QLineEdit* field_;
  QPointer<QValidator> own_;
  mutable QString last_text_;
  mutable bool changed_ = false;
  // What the gate did to what the user put in, told once the field has it.
  mutable std::optional<TypedText> pending_;
  // What is being put in is a paste or a drop.
  bool pasting_ = false;
  mutable Teller teller_;
};

// The gate of a field of lines: the document says what changed once the
// change is made, and the gate takes the changed stretch by the rule in
// its place. An undo that brings back what the gate changed goes straight
// on to undo the edit it came with, and a redo of that edit redoes the
// gate's change too, so the two are one step for the user (the second step
// waits until the first has placed the caret). An undo is told from a new
// edit by the history it leaves: fewer steps to undo; a redo by more steps
// to undo and fewer to redo, with no step added.
class DocumentGate : public QObject {
 public:
  DocumentGate(QWidget* field, QTextDocument* document)
      : QObject(field), field_(field), document_(document) {
    setObjectName("TextGate");
    connect(document, &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) {
              if (settling_) return;
              from_ = from;
              removed_ = removed;
              added_ = added;
            });
    connect(document, &QTextDocument::undoCommandAdded, this, [this] {
      if (!settling_) step_added_ = true;
    });
    connect(document, &QTextDocument::contentsChanged, this, [this] { Settle(); });
    undo_steps_ = document->availableUndoSteps();
    redo_steps_ = document->availableRedoSteps();
  }

  QTextDocument* document() const { return document_; }

 private:
  enum class Kind { kEdit, kUndo, kRedo };

  // What the change just made was, from the history before and after it.
  Kind KindOfChange() {
    const int undo_before = undo_steps_, redo_before = redo_steps_;
    const bool added = step_added_;
    undo_steps_ = document_->availableUndoSteps();
    redo_steps_ = document_->availableRedoSteps();
    step_added_ = false;
    if (undo_steps_ < undo_before) return Kind::kUndo;
    if (!added && undo_steps_ > undo_before && redo_steps_ < redo_before) return Kind::kRedo;
    return Kind::kEdit;
  }

  void Settle() {
    if (settling_ || from_ < 0) return;
    const int from = from_;
    const int end = std::min(from_ + added_, document_->characterCount() - 1);
    from_ = -1;
    const Kind kind = KindOfChange();
    const bool adds_only = removed_ == 0;
    // The program's own text (put in with the history off) is not typed.
    if (ReadOnly(field_) || !document_->isUndoRedoEnabled() || end <= from) {
      teller_.Edited(field_, adds_only);
      return;
    }
    QTextCursor range(document_);
    range.setPosition(from);
    range.setPosition(end, QTextCursor::KeepAnchor);
    QString typed = range.selectedText();
    typed.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const TextGateRule rule = TextGateRuleOf(field_);
    const int column = from - document_->findBlock(from).position();
    const TypedText taken = LinesTypedText(typed, rule.letters, column);
    if (taken.text == typed) {
      teller_.Edited(field_, adds_only);
      if (kind == Kind::kEdit) teller_.TakenAsItCame(field_);
      return;
    }
    if (kind != Kind::kEdit) {
      teller_.Edited(field_, adds_only);
      // Once the undo or redo under way has placed the caret.
      const bool undo = kind == Kind::kUndo;
      const int expected = redo_steps_;
      QTimer::singleShot(0, this, [this, undo, expected] {
        if (document_->availableRedoSteps() != expected) return;
        settling_ = true;
        if (undo) {
          document_->undo();
        } else {
          document_->redo();
        }
        settling_ = false;
        undo_steps_ = document_->availableUndoSteps();
        redo_steps_ = document_->availableRedoSteps();
      });
      return;
    }
    settling_ = true;
    range.insertText(taken.text);
    settling_ = false;
    undo_steps_ = document_->availableUndoSteps();
    redo_steps_ = document_->availableRedoSteps();
    // A key puts in a letter (two halves of one at most); a paste more.
    teller_.Tell(field_, taken, rule, adds_only, typed.size() > 2);
  }

  QWidget* field_;
  QTextDocument* document_;
  int from_ = -1;
  int removed_ = 0;
  int added_ = 0;
  int undo_steps_ = 0;
  int redo_steps_ = 0;
  bool step_added_ = false;
  bool settling_ = false;
  Teller teller_;
};

const DocumentGate* DocumentGateOf(const QWidget* field, const QTextDocument* document) {
  // The gate's classes carry no meta-object of their own: found by their type.
  for (const QObject* child : field->children())
    if (auto* gate = dynamic_cast<const DocumentGate*>(child); gate && gate->document() == document)
      return gate;
  return nullptr;
}

QTextDocument* DocumentOf(const QWidget* field) {
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->document();
  if (auto* rich = qobject_cast<const QTextEdit*>(field)) return rich->document();
  return nullptr;
}

void PutGateOn(QWidget* widget) {
  if (!IsGatedField(widget) || HasTextGate(widget)) return;
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setValidator(new LineGate(line, const_cast<QValidator*>(line->validator())));
  } else if (QTextDocument* document = DocumentOf(widget)) {
    new DocumentGate(widget, document);
  }
}

class GateFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish && watched->isWidgetType())
      PutGateOn(static_cast<QWidget*>(watched));
    return false;
  }
};

// A control or a label, whole: what the user reads or works. What Qt puts
// inside one (a list's scroll bars, a combo box's button) is part of it.
bool WholeControl(const QWidget* widget) {
  return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
         qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QAbstractScrollArea*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// A widget that draws itself (a calendar's day, a menu bar): one with
// nothing shown inside it, other than a bare panel.
bool DrawnControl(const QWidget* widget) {
  const QByteArray kind = widget->metaObject()->className();
  if (kind == "QWidget" || kind == "QFrame") return false;
  for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && child->isVisibleTo(widget)) return false;
  return true;
}

struct Placed {
  QRect at;  // in the window
  const QWidget* widget;
};

// Where the controls, labels and group titles of `window` stand, which a
// notice may not cover.
std::vector<Placed> Occupied(QWidget* window, const QWidget* notice) {
  std::vector<Placed> occupied;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget == notice || widget->isWindow() || !widget->isVisibleTo(window) ||
        widget->objectName() == QLatin1String(kNoticeName))
      continue;
    bool inside_control = false;
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
      inside_control = inside_control || WholeControl(up);
    if (inside_control) continue;
    QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      if (group->title().isEmpty()) continue;
      area.setHeight(group->fontMetrics().height());
    } else if (!WholeControl(widget) && !DrawnControl(widget)) {
      continue;
    }
    occupied.push_back({area, widget});
  }
  return occupied;
}

bool SetNoticeWindowHeight(QWidget* window, int height) {
  if (window->isMaximized() || window->isFullScreen()) return false;
  QSize size(window->width(), height);
  // A window of fixed size (as the programs keep their dialogs) keeps its
  // size against its layout: it is given the new size as its fixed one.
  // Its layout may have fixed that size already without resizing it.
  if (window->minimumSize() == window->maximumSize())
    window->setFixedSize(size);
  else
    size.setHeight(std::max(height, window->minimumSizeHint().height()));
  window->resize(size);
  return true;
}

// The notice keeps to its field's window: it stays until the field's next
// edit takes it away or the window closes, never on a timer, so nothing moves
// under a pointer aimed at a button; the window's next showing starts
// without it. It stands under the field (or over it) where it covers no
// control, no label and no part of the field. Where there is no such room it
// stands at the foot of the window, as wide as the window and wrapped to
// that width, and the window grows at its foot by it: the window keeps its
// width and every control its place, for a click aimed at one.
class NoticeLabel : public QLabel {
 public:
  NoticeLabel(QWidget* field, QWidget* window) : QLabel(window), field_(field), window_(window) {
    setObjectName(kNoticeName);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(4);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    // Clicks go to the controls beneath, which stay usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    hide();
    TraceNoticeAsItMoves(this);
  }

  const QWidget* field() const { return field_; }

  void Show(const QString& text) {
    setText(text);
    if (at_foot_) {
      PlaceAtFoot(true);
    } else if (!PlaceInFreeRoom()) {
      MakeRoom();
    }
    const bool shown_before = isVisible();
    show();
    // A new text where the notice stood is traced too, once laid out.
    if (shown_before && TracingWindows())
      QTimer::singleShot(0, this, [this] {
        if (isVisible()) TraceNotice(this);
      });
  }

  void Hide() {
    hide();
    LeaveFoot();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_) {
      if (event->type() == QEvent::Hide) Hide();
      // The controls move with the window's size (maximized, restored): a
      // notice placed in free room looks for it again, or goes to the foot;
      // one at the foot wraps to the new width.
      if (event->type() == QEvent::Resize && !isHidden() && !placing_) {
        if (at_foot_) {
          PlaceAtFoot(false);
        } else if (!PlaceInFreeRoom()) {
          MakeRoom();
        }
      }
    }
    return QLabel::eventFilter(watched, event);
  }

 private:
  // Under the field, else over it, where nothing stands; false when
  // neither has room.
  bool PlaceInFreeRoom() {
    const int room = std::max(window_->width() - 8, 40);
    const int width = std::min(std::max(field_->width(), kNoticeMinimumWidth), room);
    const int height = HeightAt(width);
    const std::vector<Placed> occupied = Occupied(window_, this);
    const QPoint field_at = field_->mapTo(window_, QPoint(0, 0));
    const int x = std::clamp(field_at.x(), 4, std::max(4, window_->width() - width - 4));
    for (const int y : {field_at.y() + field_->height() + 2, field_at.y() - height - 2}) {
      const QRect at(x, y, width, height);
      if (!window_->rect().contains(at)) continue;
      if (std::any_of(occupied.begin(), occupied.end(),
                      [&at](const Placed& taken) { return taken.at.intersects(at); }))
        continue;
      if (parentWidget() != window_) setParent(window_);
      setGeometry(at);
      raise();
      return true;
    }
    return false;
  }

  int HeightAt(int width) const {
    const int height = heightForWidth(width);
    return height > 0 ? height : sizeHint().height();
  }

  // Room at the foot of the window, which grows by the notice.
  void MakeRoom() {
    QLayout* layout = window_->layout();
    margins_before_ = layout ? layout->contentsMargins() : QMargins();
    grown_by_ = 0;
    at_foot_ = true;
    PlaceAtFoot(true);
  }

  // The notice at the window's foot, as wide as the window between its
  // margins; the window's layout keeps the room it had above it, so nothing
  // laid out moves or widens. `grow`: the window grows by the notice (a
  // resize by the user or the desktop is not undone, only followed). The
  // window changes by the notice's own share alone: what else grows or
  // shrinks it meanwhile (another notice of the window) keeps its share.
  void PlaceAtFoot(bool grow) {
    placing_ = true;
    QLayout* layout = window_->layout();
    const QMargins around = layout ? margins_before_ : QMargins(4, 4, 4, 4);
    const int gap = layout ? std::max(layout->spacing(), 4) : 0;
    const int width = std::max(window_->width() - around.left() - around.right(), 40);
    const int height = HeightAt(width);
    const int room = height + gap;
    // The layout may grow the window itself for the wider margins.
    const int height_before = window_->height();
    if (layout) {
      QMargins widened = margins_before_;
      widened.setBottom(widened.bottom() + room);
      layout->setContentsMargins(widened);
      layout->activate();
    }
    if (grow) FitNoticeShare(window_, height_before, room, grown_by_);
    if (parentWidget() != window_) setParent(window_);
    setGeometry(around.left(), window_->height() - around.bottom() - height, width, height);
    raise();
    placing_ = false;
  }

  // Gives back the room made: a window that grew for the notice shrinks by
  // what it grew, unless the user has maximized it meanwhile.
  void LeaveFoot() {
    if (!at_foot_) return;
    at_foot_ = false;
    placing_ = true;
    const int height_before = window_->height();
    if (QLayout* layout = window_->layout()) {
      layout->setContentsMargins(margins_before_);
      layout->activate();
    }
    FitNoticeShare(window_, height_before, 0, grown_by_);
    grown_by_ = 0;
    placing_ = false;
  }

  QPointer<QWidget> field_;
  QWidget* window_;
  bool at_foot_ = false;
  // Set while the notice resizes its window, whose resize it then follows
  // by itself.
  bool placing_ = false;
  // What the window grew by for the notice.
  int grown_by_ = 0;
  QMargins margins_before_;
};

NoticeLabel* NoticeOf(const QWidget* field) {
  for (QLabel* label : field->window()->findChildren<QLabel*>(kNoticeName))
    if (auto* notice = dynamic_cast<NoticeLabel*>(label); notice && notice->field() == field)
      return notice;
  return nullptr;
}

}  // namespace

void SetTextGateRule(QWidget* field, LetterRule letters, TextUse use) {
  field->setProperty(kLetterRule, static_cast<int>(letters));
  field->setProperty(kTextUse, static_cast<int>(use));
}

TextGateRule TextGateRuleOf(const QWidget* field) {
  TextGateRule rule;
  if (const QVariant letters = field->property(kLetterRule); letters.isValid())
    rule.letters = static_cast<LetterRule>(letters.toInt());
  if (const QVariant use = field->property(kTextUse); use.isValid())
    rule.use = static_cast<TextUse>(use.toInt());
  rule.allowed = field->property(kAllowed).toString();
  rule.allowed_in = field->property(kAllowedIn).toString();
  rule.pasted_name = field->property(kPastedName).toBool();
  rule.number = field->property(kNumber).toBool();
  return rule;
}

void SetTextGateAllowed(QWidget* field, const QString& allowed, const QString& allowed_in) {
  field->setProperty(kAllowed, allowed);
  field->setProperty(kAllowedIn, allowed_in);
}

void SetTextGatePastedName(QWidget* field) {
  field->setProperty(kPastedName, true);
}

void SetTextGateNumber(QWidget* field, const QString& allowed, const QString& allowed_in) {
  SetTextGateAllowed(field, allowed, allowed_in);
  field->setProperty(kNumber, true);
}

void InstallTextGate() {
  static QPointer<GateFilter> filter;
  QCoreApplication* app = QCoreApplication::instance();
  if (filter || !app) return;
  filter = new GateFilter(app);
  app->installEventFilter(filter);
}

bool IsGatedField(const QWidget* field) {
  const bool text_field = qobject_cast<const QLineEdit*>(field) ||
                          qobject_cast<const QPlainTextEdit*>(field) ||
                          qobject_cast<const QTextEdit*>(field);
  return text_field && !LeftAlone(field);
}

bool HasTextGate(const QWidget* field) {
  if (auto* line = qobject_cast<const QLineEdit*>(field))
    return dynamic_cast<const LineGate*>(line->validator()) != nullptr;
  const QTextDocument* document = DocumentOf(field);
  return document && DocumentGateOf(field, document);
}

void ShowTextGateNotice(QWidget* field, const QString& text) {
  // One notice at a time in a window: the latest edit's.
  for (QLabel* label : field->window()->findChildren<QLabel*>(kNoticeName))
    if (auto* other = dynamic_cast<NoticeLabel*>(label); other && other->field() != field)
      other->Hide();
  NoticeLabel* notice = NoticeOf(field);
  if (!notice) notice = new NoticeLabel(field, field->window());
  notice->Show(text);
}

void FitNoticeShare(QWidget* window, int height_before, int room, int& share) {
  if (room != share && SetNoticeWindowHeight(window, height_before + room - share)) share = room;
}

std::vector<const QWidget*> ControlsUnder(const QWidget* notice) {
  QWidget* window = notice->window();
  const QRect at(notice->mapTo(window, QPoint(0, 0)), notice->size());
  std::vector<const QWidget*> under;
  for (const Placed& placed : Occupied(window, notice))
    if (placed.at.intersects(at) && !notice->isAncestorOf(placed.widget) &&
        !placed.widget->isAncestorOf(notice))
      under.push_back(placed.widget);
  return under;
}

void HideTextGateNotice(QWidget* field) {
  if (NoticeLabel* notice = NoticeOf(field)) notice->Hide();
}

QString TextGateNotice(const QWidget* field) {
  const NoticeLabel* notice = NoticeOf(field);
  return notice && !notice->isHidden() ? notice->text() : QString();
}

}  // namespace quillo

namespace {

// Every application of a program that holds the gate has it from its start.
void InstallTextGateAtStart() {
  quillo::InstallTextGate();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallTextGateAtStart)
