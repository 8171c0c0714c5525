#include "platform/text_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QValidator>
#include <algorithm>

namespace quillo {
namespace {

constexpr char kLetterRule[] = "quilloTextGateLetters";
constexpr char kTextUse[] = "quilloTextGateUse";
constexpr char kNoticeName[] = "TextGateNotice";
// Long enough to read two lines, short enough not to stand over the window.
constexpr int kNoticeMilliseconds = 12000;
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
}

// What a field has been told: a letter put in as another is told once in
// the life of the field, a letter not taken each time.
class Teller {
 public:
  void Tell(QWidget* field, const TypedText& taken, TextUse use) {
    const QString notice = TypedTextNotice(taken, use, !told_replaced_);
    if (!taken.replaced.empty()) told_replaced_ = true;
    if (!notice.isEmpty()) ShowTextGateNotice(field, notice);
  }

 private:
  bool told_replaced_ = false;
};

// The gate of a field of one line: a validator sees every change, typed,
// pasted, dropped or put in by an input method, before the field shows it.
class LineGate : public QValidator {
 public:
  LineGate(QLineEdit* field, QValidator* own) : QValidator(field), field_(field), own_(own) {
    setObjectName("TextGate");
    // A change the validator makes starts the field's history afresh, which
    // clears its modified flag: the user's edit keeps it.
    connect(field, &QLineEdit::textEdited, this, [this] {
      if (changed_) field_->setModified(true);
    });
    connect(field, &QLineEdit::textChanged, this, [this] { changed_ = false; });
  }

  State validate(QString& input, int& position) const override {
    if (!field_->isReadOnly()) {
      const TextGateRule rule = TextGateRuleOf(field_);
      // The caret stays after what was typed, however much that became.
      TypedText taken = OneLineTypedText(input.left(position), rule.letters);
      const int caret = static_cast<int>(taken.text.size());
      Merge(taken, OneLineTypedText(input.mid(position), rule.letters));
      if (taken.text != input) {
        input = taken.text;
        position = caret;
        changed_ = true;
        teller_.Tell(field_, taken, rule.use);
      }
    }
    return own_ ? own_->validate(input, position) : Acceptable;
  }
  void fixup(QString& input) const override {
    if (own_) own_->fixup(input);
  }

 private:
  QLineEdit* field_;
  QPointer<QValidator> own_;
  mutable bool changed_ = false;
  mutable Teller teller_;
};

// The gate of a field of lines: the document says what changed once the
// change is made, and the gate takes the changed stretch by the rule in
// its place. An undo that brings back what the gate changed goes straight
// on to undo the edit it came with, and a redo of that edit redoes the
// gate's change too, so the two are one step for the user (the second step
// waits until the first has placed the caret).
class DocumentGate : public QObject {
 public:
  DocumentGate(QWidget* field, QTextDocument* document)
      : QObject(field), field_(field), document_(document) {
    setObjectName("TextGate");
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
      if (settling_) return;
      from_ = from;
      added_ = added;
    });
    connect(document, &QTextDocument::contentsChanged, this, [this] { Settle(); });
    redo_steps_ = document->availableRedoSteps();
  }

  QTextDocument* document() const { return document_; }

 private:
  void Settle() {
    if (settling_ || from_ < 0) return;
    const int from = from_;
    const int end = std::min(from_ + added_, document_->characterCount() - 1);
    from_ = -1;
    const int redo_steps_before = redo_steps_;
    redo_steps_ = document_->availableRedoSteps();
    // The program's own text (put in with the history off) is not typed.
    if (ReadOnly(field_) || !document_->isUndoRedoEnabled() || end <= from) return;
    QTextCursor range(document_);
    range.setPosition(from);
    range.setPosition(end, QTextCursor::KeepAnchor);
    QString typed = range.selectedText();
    typed.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const TextGateRule rule = TextGateRuleOf(field_);
    const int column = from - document_->findBlock(from).position();
    const TypedText taken = LinesTypedText(typed, rule.letters, column);
    if (taken.text == typed) return;
    if (redo_steps_ != redo_steps_before) {
      // Once the undo or redo under way has placed the caret.
      const bool undo = redo_steps_ > redo_steps_before;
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
        redo_steps_ = document_->availableRedoSteps();
      });
      return;
    }
    settling_ = true;
    range.insertText(taken.text);
    settling_ = false;
    redo_steps_ = document_->availableRedoSteps();
    teller_.Tell(field_, taken, rule.use);
  }

  QWidget* field_;
  QTextDocument* document_;
  int from_ = -1;
  int added_ = 0;
  int redo_steps_ = 0;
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

// The notice keeps to its field's window: it goes when the window closes,
// and the window's next showing starts without it.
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
    timer_.setSingleShot(true);
    timer_.setInterval(kNoticeMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
  }

  const QWidget* field() const { return field_; }

  void Show(const QString& text) {
    setText(text);
    const int room = std::max(window_->width() - 8, 40);
    const int width = std::min(std::max(field_->width(), kNoticeMinimumWidth), room);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    QPoint at = field_->mapTo(window_, QPoint(0, field_->height() + 2));
    // Above the field when there is no room below it.
    if (at.y() + height > window_->height()) at = field_->mapTo(window_, QPoint(0, -height - 2));
    at.setX(std::clamp(at.x(), 4, std::max(4, window_->width() - width - 4)));
    at.setY(std::max(at.y(), 0));
    setGeometry(QRect(at, QSize(width, height)));
    raise();
    show();
    timer_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Hide) {
      timer_.stop();
      hide();
    }
    return QLabel::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> field_;
  QWidget* window_;
  QTimer timer_;
};

NoticeLabel* NoticeOf(const QWidget* field) {
  for (QObject* child : field->window()->children())
    if (auto* notice = dynamic_cast<NoticeLabel*>(child); notice && notice->field() == field)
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
  return rule;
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
  NoticeLabel* notice = NoticeOf(field);
  if (!notice) notice = new NoticeLabel(field, field->window());
  notice->Show(text);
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
