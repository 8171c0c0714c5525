#include "mainwin/document_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/text/typed_text.h"
#include "platform/text_gate.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

QString FileName(const fs::path& path) {
  return PathQString(path.filename());
}

QUrl FileUrl(const fs::path& path) {
  return QUrl::fromLocalFile(PathQString(path));
}

std::string Extension(const fs::path& file) {
  return AsciiLower(file.extension().string());
}

bool IsHtml(const fs::path& file) {
  const std::string extension = Extension(file);
  return extension == ".html" || extension == ".htm";
}

bool IsMarkdown(const fs::path& file) {
  return Extension(file) == ".md";
}

// Settings files are read when asked for by name, never offered among a
// folder's documents.
bool IsSettings(const fs::path& file) {
  return Extension(file) == ".ini";
}

bool IsPlainText(const fs::path& file) {
  const std::string extension = Extension(file);
  if (extension == ".txt" || IsSettings(file)) return true;
  return extension.empty() && AsciiLower(file.filename().string()).starts_with("readme");
}

// Plain text files come in UTF-8 or, when written by the program or on
// Windows, in Windows-1252 (with the letters of paths as messages mark
// them). Control characters other than tabs and line ends show as blanks:
// an escape code or a stray CR of a record never reaches the page.
QString DecodeText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = MessageQString(bytes.toStdString());
  for (qsizetype at = 0; at < text.size(); ++at) {
    const char16_t code = text[at].unicode();
    const bool line_end =
        code == '\n' || (code == '\r' && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n'));
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    if (control && code != '\t' && !line_end) text[at] = QLatin1Char(' ');
  }
  return text;
}

// Shows plain text files as they are (no markup guessed from their content)
// and resolves everything else as the text browser does.
class DocumentBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
      const fs::path file = QFile::encodeName(name.toLocalFile()).toStdString();
      if (IsPlainText(file)) {
        // Through the checked reader: a pipe or device under a document's
        // name is refused, never waited on.
        std::string bytes;
        if (!ReadWholeFile(file, bytes, nullptr)) return {};
        return QString("<pre>" + DecodeText(QByteArray::fromStdString(bytes)).toHtmlEscaped() +
                       "</pre>");
      }
    }
    return QTextBrowser::loadResource(type, name);
  }
};

// The size a picture asks for: the width and height its page gives it, else
// its own.
constexpr int kAskedWidth = QTextFormat::UserProperty + 1;
constexpr int kAskedHeight = QTextFormat::UserProperty + 2;

QSizeF PictureSize(QTextDocument& document, const QTextImageFormat& image) {
  const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
  QSizeF own;
  if (resource.canConvert<QImage>() && !resource.value<QImage>().isNull())
    own = resource.value<QImage>().size();
  else if (resource.canConvert<QPixmap>() && !resource.value<QPixmap>().isNull())
    own = resource.value<QPixmap>().size();
  else if (resource.typeId() == QMetaType::QByteArray)
    own = QImage::fromData(resource.toByteArray()).size();
  const qreal width = image.doubleProperty(kAskedWidth);
  const qreal height = image.doubleProperty(kAskedHeight);
  if (width > 0 && height > 0) return {width, height};
  if (own.isEmpty()) return {};
  if (width > 0) return {width, own.height() * width / own.width()};
  if (height > 0) return {own.width() * height / own.height(), height};
  return own;
}

// A word of the phrase as a pattern: its apostrophes and quotes, plain or
// typographic, each match any of their kind on the page, as a page and what
// is pasted from a mail seldom agree on them.
QString WordPattern(const QString& word) {
  static const QString kApostrophes = QStringLiteral("'\u2018\u2019\u201a\u201b\u2032\u02bc\uff07");
  static const QString kQuotes = QStringLiteral("\"\u201c\u201d\u201e\u201f\u2033\uff02");
  QString pattern;
  for (const uint character : word.toUcs4()) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1);
    if (kApostrophes.contains(one))
      pattern += "[" + kApostrophes + "]";
    else if (kQuotes.contains(one))
      pattern += "[" + kQuotes + "]";
    else
      pattern += QRegularExpression::escape(one);
  }
  return pattern;
}

// What a search of the document looks for: the phrase without the blanks
// and quotes around it, each blank in it (or a run of them, a fixed one
// among them) matching any blank or run of blanks of the page, whatever
// the case. None when nothing is left to look for.
std::optional<QRegularExpression> SearchedPhrase(const QString& typed) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  QStringList words = PastedName(typed).split(blanks, Qt::SkipEmptyParts);
  if (words.isEmpty()) return std::nullopt;
  for (QString& word : words) word = WordPattern(word);
  return QRegularExpression(
      words.join(QStringLiteral("\\s+")),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

TDocumentViewer::TDocumentViewer(QWidget* parent) : QDialog(parent) {
  setObjectName("DocumentViewer");
  setWindowTitle("Quillo");
  // A reading window: the user sizes it.
  setProperty("sizeable", true);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  Browser = new DocumentBrowser(this);
  Browser->setObjectName("Browser");
  Browser->setOpenLinks(false);
  // A match found from the find bar stands out while the bar has the keys.
  QPalette palette = Browser->palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  Browser->setPalette(palette);
  BackBtn = new QPushButton("&Back", this);
  BackBtn->setObjectName("BackBtn");
  BackBtn->setToolTip("Back to the page shown before (Alt+Left)");
  BackBtn->setEnabled(false);
  ForwardBtn = new QPushButton("Fo&rward", this);
  ForwardBtn->setObjectName("ForwardBtn");
  ForwardBtn->setToolTip("Forward to the page left with Back (Alt+Right)");
  ForwardBtn->setEnabled(false);
  HomeBtn = new QPushButton("&Home", this);
  HomeBtn->setObjectName("HomeBtn");
  HomeBtn->setToolTip("Back to the start of the document");
  FindBtn = new QPushButton("&Find", this);
  FindBtn->setObjectName("FindBtn");
  FindBtn->setToolTip("Find a word in this document (Ctrl+F; then Enter or F3 for the next)");
  PrintBtn = new QPushButton("&Print", this);
  PrintBtn->setObjectName("PrintBtn");
  PrintBtn->setToolTip("Print this document");
  PdfBtn = new QPushButton("Save as P&DF", this);
  PdfBtn->setObjectName("PdfBtn");
  PdfBtn->setToolTip("Save this document as a PDF file, to read or print elsewhere");
  CloseBtn = new QPushButton("&Close", this);
  CloseBtn->setObjectName("CloseBtn");
  CloseBtn->setToolTip("Close this window (Esc)");

  FindBar = new QWidget(this);
  FindBar->setObjectName("FindBar");
  FindEdit = new QLineEdit(FindBar);
  FindEdit->setObjectName("FindEdit");
  FindEdit->setPlaceholderText("a word or words of the document");
  FindEdit->setClearButtonEnabled(true);
  // The guide is written in every letter: a search of it takes them all.
  SetTextGateRule(FindEdit, LetterRule::kKept, TextUse::kSearched);
  // A phrase pasted from a page or a mail comes without what surrounds it there.
  SetTextGatePastedName(FindEdit);
  FindNextBtn = new QPushButton("&Next", FindBar);
  FindNextBtn->setObjectName("FindNextBtn");
  FindNextBtn->setToolTip("The next match (Enter or F3)");
  FindPrevBtn = new QPushButton("Pre&vious", FindBar);
  FindPrevBtn->setObjectName("FindPrevBtn");
  FindPrevBtn->setToolTip("The match before (Shift+Enter or Shift+F3)");
  FindStatus = new QLabel(FindBar);
  FindStatus->setObjectName("FindStatus");
  auto* find = new QHBoxLayout(FindBar);
  find->setContentsMargins(0, 0, 0, 0);
  find->addWidget(new QLabel("Find:", FindBar));
  find->addWidget(FindEdit, 1);
  find->addWidget(FindNextBtn);
  find->addWidget(FindPrevBtn);
  find->addWidget(FindStatus, 1);
  FindBar->hide();
  // Enter belongs to the links of the page, never to a button.
  for (QPushButton* button : {BackBtn, ForwardBtn, HomeBtn, FindBtn, PrintBtn, PdfBtn, CloseBtn,
                              FindNextBtn, FindPrevBtn})
    button->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BackBtn);
  buttons->addWidget(ForwardBtn);
  buttons->addWidget(HomeBtn);
  buttons->addWidget(FindBtn);
  buttons->addStretch();
  buttons->addWidget(PrintBtn);
  buttons->addWidget(PdfBtn);
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Browser, 1);
  layout->addWidget(FindBar);
  layout->addLayout(buttons);

  connect(Browser, &QTextBrowser::anchorClicked, this, &TDocumentViewer::FollowLink);
  connect(Browser, &QTextBrowser::backwardAvailable, BackBtn, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ForwardBtn, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
    ShowTitle();
    fitted_width_ = -1;
    FitPictures();
  });
  for (QObject* watched :
       {static_cast<QObject*>(Browser), static_cast<QObject*>(Browser->viewport()),
        static_cast<QObject*>(Browser->verticalScrollBar())})
    watched->installEventFilter(this);
  connect(Browser, &QTextBrowser::historyChanged, this, [this] { ShowTitle(); });
  connect(BackBtn, &QPushButton::clicked, this, [this] {
    held_anchor_.clear();  // the page comes back where it was left
    Browser->backward();
  });
  connect(ForwardBtn, &QPushButton::clicked, this, [this] {
    held_anchor_.clear();
    Browser->forward();
  });
  connect(HomeBtn, &QPushButton::clicked, this, [this] {
    if (home_.isEmpty()) {
      held_anchor_.clear();
      Browser->setHtml(folder_page_);
      ShowTitle();
    } else {
      held_anchor_ = home_.fragment();
      Browser->setSource(home_);
      KeepAnchor();
    }
  });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(FindBtn, &QPushButton::clicked, this, &TDocumentViewer::ShowFindBar);
  connect(FindNextBtn, &QPushButton::clicked, this, &TDocumentViewer::FindNext);
  connect(FindPrevBtn, &QPushButton::clicked, this, &TDocumentViewer::FindPrevious);
  // Typing finds at once, from where the match shown starts.
  connect(FindEdit, &QLineEdit::textEdited, this, [this] { Find(false, true); });
  connect(PrintBtn, &QPushButton::clicked, this, &TDocumentViewer::PrintBtnClick);
  connect(PdfBtn, &QPushButton::clicked, this, &TDocumentViewer::PdfBtnClick);
  FindEdit->installEventFilter(this);
  auto* find_key = new QShortcut(QKeySequence::Find, this);
  connect(find_key, &QShortcut::activated, this, &TDocumentViewer::ShowFindBar);
  auto* next_key = new QShortcut(QKeySequence::FindNext, this);
  connect(next_key, &QShortcut::activated, this, &TDocumentViewer::FindNext);
  auto* previous_key = new QShortcut(QKeySequence::FindPrevious, this);
  connect(previous_key, &QShortcut::activated, this, &TDocumentViewer::FindPrevious);

  HasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
  AskPrinter = [this](QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle("Print " + windowTitle());
    return dialog.exec() == QDialog::Accepted;
  };
  AskPdfFile = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(this, "Save as a PDF file", suggested, "PDF files (*.pdf)");
  };
  Tell = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };

  // Wide enough for the guide's pictures of whole windows.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  resize(std::min(1120, area.width() * 9 / 10), std::min(800, area.height() * 9 / 10));
}

namespace {

// The frame the window system draws around `window`: its own once it has
// been framed, else that of the window it belongs to, else room for a title
// bar as window systems draw it. Before a window is first shown its frame is
// not known, and a place asked for its frame would be taken for its inside.
QMargins FrameOf(const QWidget* window) {
  for (const QWidget* framed = window; framed;
       framed = framed->parentWidget() ? framed->parentWidget()->window() : nullptr) {
    const QRect outside = framed->frameGeometry();
    const QRect inside = framed->geometry();
    if (inside.top() > outside.top())
      return QMargins(inside.left() - outside.left(), inside.top() - outside.top(),
                      outside.right() - inside.right(), outside.bottom() - inside.bottom());
  }
  return QMargins(10, 40, 10, 10);
}

}  // namespace

void TDocumentViewer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);  // centred over the window it belongs to
  if (!event->spontaneous()) KeepOnScreen();
}

void TDocumentViewer::KeepOnScreen() {
  const QScreen* screen = parentWidget() ? parentWidget()->window()->screen() : this->screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry().marginsRemoved(FrameOf(this));
  QRect place = geometry();
  place.setSize(place.size().boundedTo(room.size()));
  place.moveLeft(std::clamp(place.left(), room.left(), room.right() - place.width() + 1));
  place.moveTop(std::clamp(place.top(), room.top(), room.bottom() - place.height() + 1));
  // The inside's place: the window system puts the frame around it.
  if (place != geometry()) setGeometry(place);
}

bool TDocumentViewer::CanRead(const fs::path& file) {
  return IsHtml(file) || IsMarkdown(file) || IsPlainText(file);
}

std::vector<fs::path> TDocumentViewer::ReadableDocuments(const fs::path& folder) {
  std::vector<fs::path> documents;
  std::error_code code;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->is_regular_file(code) && CanRead(it->path()) && !IsSettings(it->path()))
      documents.push_back(it->path());
  }
  std::sort(documents.begin(), documents.end(), [](const fs::path& a, const fs::path& b) {
    return AsciiLower(a.filename().string()) < AsciiLower(b.filename().string());
  });
  return documents;
}

bool TDocumentViewer::CanShow(const fs::path& path) {
  std::error_code code;
  if (fs::is_directory(path, code)) return !ReadableDocuments(path).empty();
  return fs::is_regular_file(path, code) && CanRead(path);
}

bool TDocumentViewer::ShowDocument(const fs::path& path, const QString& anchor) {
  if (!CanShow(path)) return false;
  Browser->clearHistory();
  std::error_code code;
  if (fs::is_directory(path, code)) {
    ShowFolder(path);
  } else {
    home_ = FileUrl(path);
    if (!anchor.isEmpty()) home_.setFragment(anchor);
    FollowLink(home_);
    Browser->clearHistory();
  }
  Browser->setFocus();
  return true;
}

void TDocumentViewer::FollowLink(const QUrl& url) {
  const QUrl target = Browser->source().isEmpty() ? url : Browser->source().resolved(url);
  if (!target.isLocalFile()) {
    QDesktopServices::openUrl(target);
    return;
  }
  const fs::path file = QFile::encodeName(target.toLocalFile()).toStdString();
  if (!CanRead(file)) {
    if (OpenElsewhere) OpenElsewhere(file);
    return;
  }
  // Held from the start: the new page's pictures are fitted as it loads.
  held_anchor_ = target.fragment();
  Browser->setSource(
      target, IsMarkdown(file) ? QTextDocument::MarkdownResource : QTextDocument::HtmlResource);
  KeepAnchor();
  ShowTitle();
}

void TDocumentViewer::KeepAnchor() {
  if (!held_anchor_.isEmpty()) Browser->scrollToAnchor(held_anchor_);
}

void TDocumentViewer::ShowFolder(const fs::path& folder) {
  home_.clear();
  const QString name = PathQString(folder).toHtmlEscaped();
  QString page = "<html><head><title>Documents in " + name +
                 "</title></head><body><h2>Documents in " + name +
                 "</h2><p>The desktop has no program to open this folder. These documents can be "
                 "read here; choose one.</p><ul>";
  for (const fs::path& document : ReadableDocuments(folder))
    page += "<li><a href=\"" + FileUrl(document).toString(QUrl::FullyEncoded) + "\">" +
            FileName(document).toHtmlEscaped() + "</a></li>";
  page += "</ul></body></html>";
  folder_page_ = page;
  held_anchor_.clear();
  Browser->setHtml(folder_page_);
  ShowTitle();
}

void TDocumentViewer::FitPictures() {
  QTextDocument& document = *Browser->document();
  const int page_width = Browser->viewport()->width();
  if (page_width == fitted_width_) return;
  fitted_width_ = page_width;
  document.setUndoRedoEnabled(false);
  struct Picture {
    int position, length;
    QTextImageFormat image;
    QSizeF size;  // as the page asks for it
  };
  std::vector<Picture> pictures;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      if (!image.hasProperty(kAskedWidth)) {
        image.setProperty(kAskedWidth, image.width());
        image.setProperty(kAskedHeight, image.height());
      }
      const QSizeF size = PictureSize(document, image);
      if (!size.isEmpty())
        pictures.push_back({fragment.position(), fragment.length(), image, size});
    }
  }
  auto apply = [&document](const Picture& picture, qreal width, qreal height) {
    QTextImageFormat image = picture.image;
    image.setWidth(width);
    image.setHeight(height);
    QTextCursor cursor(&document);
    cursor.setPosition(picture.position);
    cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(image);
  };
  // Qt leaves blocks after a changed picture without lines unless the
  // whole text is laid out again.
  auto lay_out_again = [&document] { document.markContentsDirty(0, document.characterCount()); };
  // A line holding a picture wider than the room is widened to it; with
  // the pictures a point wide, each line is as wide as the room it has.
  for (const Picture& picture : pictures) apply(picture, 1, 1);
  lay_out_again();
  for (const Picture& picture : pictures) {
    const QTextBlock block = document.findBlock(picture.position);
    document.documentLayout()->blockBoundingRect(block);  // laid out up to here
    const QTextLine line = block.layout()->lineForTextPosition(picture.position - block.position());
    qreal room = picture.size.width();
    if (line.isValid()) {
      const qreal start = line.cursorToX(picture.position - block.position()) - line.x();
      room = std::max<qreal>(64, line.width() - start - 2);
    }
    const qreal width = std::min(picture.size.width(), room);
    apply(picture, width, picture.size.height() * width / picture.size.width());
  }
  lay_out_again();
  KeepAnchor();
}

bool TDocumentViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FindEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Esc closes the bar, not the window.
    if (key->key() == Qt::Key_Escape) {
      HideFindBar();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (key->modifiers() & Qt::ShiftModifier)
        FindPrevious();
      else
        FindNext();
      return true;
    }
  }
  // After the browser has set its pages to the new width.
  if (watched == Browser->viewport() && event->type() == QEvent::Resize)
    QTimer::singleShot(0, this, [this] {
      FitPictures();
      KeepAnchor();
    });
  // The user has moved the page: it stays where the user takes it.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
      held_anchor_.clear();
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

TDocumentViewer* TDocumentViewer::Over(QWidget* window) {
  if (auto* reader = qobject_cast<TDocumentViewer*>(window)) return reader;
  if (window) {
    for (QObject* child : window->children())
      if (auto* reader = qobject_cast<TDocumentViewer*>(child)) return reader;
  }
  auto* reader = new TDocumentViewer(window);
  reader->setAttribute(Qt::WA_DeleteOnClose);
  return reader;
}

void TDocumentViewer::ShowFindBar() {
  FindBar->show();
  FindEdit->setFocus();
  FindEdit->selectAll();
}

void TDocumentViewer::HideFindBar() {
  FindBar->hide();
  FindStatus->clear();
  Browser->setFocus();
}

bool TDocumentViewer::FindNext() {
  return FindAgain(false);
}

bool TDocumentViewer::FindPrevious() {
  return FindAgain(true);
}

bool TDocumentViewer::FindAgain(bool backward) {
  // With nothing to find yet, the bar is where the user types it.
  if (!FindBar->isVisible() || FindEdit->text().isEmpty()) {
    ShowFindBar();
    if (FindEdit->text().isEmpty()) return false;
  }
  return Find(backward, false);
}

bool TDocumentViewer::Find(bool backward, bool from_match_start) {
  held_anchor_.clear();  // the page goes to the match
  const std::optional<QRegularExpression> phrase = SearchedPhrase(FindEdit->text());
  FindEdit->setStyleSheet({});
  FindStatus->clear();
  QTextCursor cursor = Browser->textCursor();
  if (!phrase) {
    cursor.clearSelection();
    Browser->setTextCursor(cursor);
    return false;
  }
  if (!cursor.hasSelection()) {
    // Nothing found yet: from the page the user is reading.
    cursor = Browser->cursorForPosition(QPoint(0, 0));
  } else if (from_match_start) {
    cursor.setPosition(cursor.selectionStart());
  }
  QTextDocument& document = *Browser->document();
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  QTextCursor found = document.find(*phrase, cursor, flags);
  if (found.isNull()) {
    QTextCursor round(&document);
    round.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    found = document.find(*phrase, round, flags);
    if (!found.isNull())
      FindStatus->setText(backward ? "Went on from the end" : "Went on from the top");
  }
  if (found.isNull()) {
    FindStatus->setText("Not found");
    FindEdit->setStyleSheet("background: #ffdcdc");
    return false;
  }
  Browser->setTextCursor(found);
  // The match a third down the page, unless it is in sight already with a
  // line of the page around it.
  const QRect match = Browser->cursorRect(found);
  const int height = Browser->viewport()->height();
  if (match.top() < match.height() || match.bottom() > height - match.height()) {
    QScrollBar* bar = Browser->verticalScrollBar();
    bar->setValue(bar->value() + match.top() - height / 3);
  }
  return true;
}

std::unique_ptr<QTextDocument> TDocumentViewer::PrintableDocument(qreal page_width) const {
  // Its pictures are loaded through the browser, as the page's are.
  std::unique_ptr<QTextDocument> copy(Browser->document()->clone(Browser));
  struct Picture {
    int position, length;
    QTextImageFormat image;
  };
  std::vector<Picture> pictures;
  for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isImageFormat())
        pictures.push_back(
            {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    }
  }
  for (Picture& picture : pictures) {
    // The size the page asks for, not the one fitted to the window.
    QTextImageFormat asked = picture.image;
    if (asked.hasProperty(kAskedWidth)) {
      asked.setWidth(asked.doubleProperty(kAskedWidth));
      asked.setHeight(asked.doubleProperty(kAskedHeight));
    }
    const QSizeF size = PictureSize(*Browser->document(), asked);
    if (size.isEmpty()) continue;
    const qreal width = std::min(size.width(), page_width);
    picture.image.setWidth(width);
    picture.image.setHeight(size.height() * width / size.width());
    QTextCursor cursor(copy.get());
    cursor.setPosition(picture.position);
    cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(picture.image);
  }
  // No ligatures: a PDF's text would hold one "fi" character where the page
  // says "file", and a search for the word fail. Text shaped with a letter
  // spacing is not joined, and a spacing of a fiftieth of a pixel shows nowhere.
  QTextCursor all(copy.get());
  all.select(QTextCursor::Document);
  QTextCharFormat unjoined;
  unjoined.setFontLetterSpacingType(QFont::AbsoluteSpacing);
  unjoined.setFontLetterSpacing(0.02);
  all.mergeCharFormat(unjoined);
  return copy;
}

void TDocumentViewer::PrintOn(QPagedPaintDevice& device) {
  // The document keeps margins of 2 cm inside the page's printable part.
  const qreal inches = device.pageLayout().paintRect(QPageLayout::Inch).width() - 2 * 2 / 2.54;
  std::unique_ptr<QTextDocument> copy = PrintableDocument(std::max<qreal>(inches * 96, 96));
  copy->print(&device);
}

void TDocumentViewer::PrintBtnClick() {
  if (HasPrinter && !HasPrinter()) {
    if (Tell)
      Tell(
          "No printer is set up on this computer.\nSave as PDF makes a PDF file of this "
          "document, to print where there is one.");
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  if (!AskPrinter || !AskPrinter(printer)) return;
  PrintOn(printer);
}

bool TDocumentViewer::WritePdf(const fs::path& file, std::string* error) {
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&pdf);
    writer.setTitle(windowTitle());
    writer.setCreator("Quillo");
    writer.setResolution(300);
    writer.setPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem
                           ? QPageSize(QPageSize::Letter)
                           : QPageSize(QPageSize::A4));
    PrintOn(writer);
  }
  pdf.close();
  ReplaceOptions options;
  options.keep_backup = false;
  return ReplaceFileSafely(file, std::string_view(pdf.data().constData(), pdf.data().size()), error,
                           options);
}

void TDocumentViewer::PdfBtnClick() {
  QString stem = "Documents";
  if (Browser->source().isLocalFile())
    stem = QFileInfo(Browser->source().toLocalFile()).completeBaseName();
  QString name = AskPdfFile ? AskPdfFile(QDir::home().filePath(stem + ".pdf")) : QString();
  if (name.isEmpty()) return;
  if (!name.endsWith(".pdf", Qt::CaseInsensitive)) name += ".pdf";
  std::string error;
  const bool written = WritePdf(QFile::encodeName(name).toStdString(), &error);
  if (!Tell) return;
  if (written)
    Tell("Saved as " + name);
  else
    Tell("The PDF file was not saved: " + QString::fromStdString(error));
}

void TDocumentViewer::ShowTitle() {
  QString title = Browser->documentTitle();
  if (title.isEmpty() && Browser->source().isLocalFile())
    title = FileName(QFile::encodeName(Browser->source().toLocalFile()).toStdString());
  setWindowTitle(title.isEmpty() ? QString("Quillo") : title);
}

}  // namespace quillo
