// The user guide as the program's own reader lays it out, read off the
// layout of the real window: no blank stretch before a picture, every
// bullet's text on the bullet's line, and pictures no wider than the page.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/io/safe_replace.h"
#include "data/user_guide.h"
#include "mainwin/document_viewer.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// What is painted of one line of the document, top to bottom.
struct PaintedLine {
  qreal top = 0, bottom = 0;  // document coordinates
  qreal height = 0;           // of the line as laid out
  qreal text_height = 0;      // the line spacing of its font, 0 for a picture alone
  qreal picture_height = 0;   // the tallest picture on the line
  qreal picture_right = 0;    // where the pictures on the line end
  qreal picture_width = 0, picture_own_width = 0;  // drawn and in its file
  QString text;                                    // what the line says, pictures left out
  bool first_of_item = false;  // the first line of a list item (a bullet's line)
};

QSizeF OwnSize(QTextDocument& document, const QTextImageFormat& image) {
  const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
  QImage own = resource.value<QImage>();
  if (own.isNull() && resource.typeId() == QMetaType::QByteArray)
    own = QImage::fromData(resource.toByteArray());
  return own.size();
}

// The size a picture is drawn at: the size it is given, else its own
// scaled to the width it is given.
QSizeF PictureSize(QTextDocument& document, const QTextImageFormat& image) {
  if (image.width() > 0 && image.height() > 0) return {image.width(), image.height()};
  const QSizeF own = OwnSize(document, image);
  if (own.isEmpty()) return {};
  if (image.width() > 0) return {image.width(), own.height() * image.width() / own.width()};
  return own;
}

std::vector<PaintedLine> PaintedLines(QTextDocument& document) {
  std::vector<PaintedLine> lines;
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QRectF rect = layout->blockBoundingRect(block);
    QTextLayout* text = block.layout();
    for (int i = 0; i < text->lineCount(); ++i) {
      const QTextLine line = text->lineAt(i);
      PaintedLine painted;
      painted.height = line.height();
      painted.first_of_item = i == 0 && block.textList();
      const int from = block.position() + line.textStart();
      const int to = from + line.textLength();
      for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() >= to || fragment.position() + fragment.length() <= from) continue;
        if (fragment.charFormat().isImageFormat()) {
          const QTextImageFormat image = fragment.charFormat().toImageFormat();
          const QSizeF size = PictureSize(document, image);
          painted.picture_height = std::max(painted.picture_height, size.height());
          painted.picture_width = size.width();
          painted.picture_own_width = OwnSize(document, image).width();
          const qreal x = line.cursorToX(fragment.position() - block.position());
          painted.picture_right = std::max(painted.picture_right, rect.left() + x + size.width());
          continue;
        }
        const int start = std::max(from, fragment.position());
        const int end = std::min(to, fragment.position() + fragment.length());
        const QString part = fragment.text().mid(start - fragment.position(), end - start);
        painted.text += part;
        if (!part.trimmed().isEmpty())
          painted.text_height = std::max(painted.text_height,
                                         QFontMetricsF(fragment.charFormat().font()).lineSpacing());
      }
      painted.text = painted.text.trimmed();
      // A line's text sits on its baseline at the line's foot; a picture
      // fills the line from its foot up.
      const qreal foot = rect.top() + line.y() + line.height();
      const qreal drawn = std::max(painted.picture_height, painted.text_height);
      painted.top = foot - drawn;
      painted.bottom = foot;
      if (drawn > 0) lines.push_back(painted);
    }
  }
  return lines;
}

class GuideReader : public ::testing::Test {
 protected:
  void SetUp() override {
    reader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));
    ASSERT_TRUE(reader.ShowDocument(fs::path(QUILLO_SAMPLE_DIR) / "guide" / data::kUserGuideFile));
    QApplication::processEvents();
  }

  // Each picture of the guide, by its caption text, as the window shows it.
  std::vector<PaintedLine> ExpectReadsWithoutGaps(const char* size) {
    SCOPED_TRACE(size);
    const std::vector<PaintedLine> lines = PaintedLines(*reader.Browser->document());
    EXPECT_GT(lines.size(), 50u);
    qreal above = 0;
    int pictures = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const PaintedLine& line = lines[i];
      const std::string what = line.text.isEmpty() ? "a picture" : line.text.left(60).toStdString();
      // No blank stretch: the most space the guide leaves is the room
      // above a chapter's heading.
      if (i > 0) {
        EXPECT_LT(line.top - above, 60) << "blank space above " << what;
      }
      above = std::max(above, line.bottom);
      if (line.picture_height > 0) {
        ++pictures;
        EXPECT_TRUE(line.text.isEmpty()) << "a picture shares its line with " << what;
        EXPECT_LT(line.height, line.picture_height + 4) << "room above the picture by " << what;
      } else {
        EXPECT_LT(line.height, 2 * line.text_height) << "a line as tall as a picture: " << what;
      }
      if (line.first_of_item) {
        EXPECT_FALSE(line.text.isEmpty()) << "a bullet without its text before " << what;
      }
    }
    // Every picture the page shows, each on its own line.
    std::string html;
    EXPECT_TRUE(ReadWholeFile(fs::path(QUILLO_SAMPLE_DIR) / "guide" / data::kUserGuideFile, html));
    int shown = 0;
    for (size_t at = html.find("<img "); at != std::string::npos; at = html.find("<img ", at + 1))
      ++shown;
    EXPECT_GE(shown, 13);
    EXPECT_EQ(pictures, shown);
    // The pictures fit the page: nothing of them to scroll to sideways.
    for (const PaintedLine& line : lines)
      EXPECT_LE(line.picture_right, reader.Browser->viewport()->width());
    return lines;
  }

  void Snapshot(const QString& name) {
    const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR");
    if (!folder) return;
    QScrollBar* bar = reader.Browser->verticalScrollBar();
    const int step = reader.Browser->viewport()->height() * 9 / 10;
    int page = 0;
    for (int at = 0; at < bar->maximum() + step; at += step) {
      bar->setValue(std::min(at, bar->maximum()));
      QApplication::processEvents();
      reader.grab().save(QString("%1/%2_%3.png").arg(folder, name).arg(page++, 2, 10, QChar('0')));
    }
    bar->setValue(0);
  }

  QApplication& app = test::EnsureQtApp();
  TDocumentViewer reader;
};

// Pictures small enough for the page are drawn at their own size.
void ExpectSmallPicturesAtTheirSize(const std::vector<PaintedLine>& lines) {
  for (const PaintedLine& line : lines)
    if (line.picture_own_width > 0 && line.picture_own_width <= 800) {
      EXPECT_NEAR(line.picture_width, line.picture_own_width, 0.5);
    }
}

TEST_F(GuideReader, EveryChapterReadsWithoutGapsBeforeItsPictures) {
  ExpectSmallPicturesAtTheirSize(ExpectReadsWithoutGaps("as it opens"));
  EXPECT_EQ(reader.Browser->horizontalScrollBar()->maximum(), 0);
  Snapshot("guide_reader");
  // A narrow window draws the wide pictures narrower; a wide one at their
  // own size again.
  reader.resize(640, reader.height());
  QApplication::processEvents();
  int narrower = 0;
  for (const PaintedLine& line : ExpectReadsWithoutGaps("narrow"))
    if (line.picture_width < line.picture_own_width - 0.5) ++narrower;
  EXPECT_GT(narrower, 0);
  Snapshot("guide_reader_narrow");
  reader.resize(1200, reader.height());
  QApplication::processEvents();
  ExpectSmallPicturesAtTheirSize(ExpectReadsWithoutGaps("wide"));
}

// Back and Forward retrace the links followed, by their buttons and by
// Alt+Left and Alt+Right; each button is greyed while there is nowhere to
// go. Forward stands beside Back, and the row of buttons fits the window
// (its Alt letter is checked with every window's, alt_letters_test.cpp).
TEST_F(GuideReader, BackAndForwardRetraceTheLinksFollowed) {
  const fs::path guide = fs::path(QUILLO_SAMPLE_DIR) / "guide" / data::kUserGuideFile;
  ASSERT_TRUE(reader.ShowDocument(guide, "contents"));
  reader.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&reader));
  auto at = [this] { return reader.Browser->source().fragment(); };
  auto buttons = [this] {
    return std::pair{reader.BackBtn->isEnabled(), reader.ForwardBtn->isEnabled()};
  };
  EXPECT_EQ(buttons(), std::pair(false, false));
  reader.FollowLink(QUrl("#trips"));
  reader.FollowLink(QUrl("#backup"));
  EXPECT_EQ(at(), "backup");
  EXPECT_EQ(buttons(), std::pair(true, false));

  QTest::mouseClick(reader.BackBtn, Qt::LeftButton);
  EXPECT_EQ(at(), "trips");
  EXPECT_EQ(buttons(), std::pair(true, true));
  QTest::mouseClick(reader.ForwardBtn, Qt::LeftButton);
  EXPECT_EQ(at(), "backup");
  EXPECT_EQ(buttons(), std::pair(true, false));
  // The keys the buttons' hints name do the same.
  EXPECT_NE(reader.ForwardBtn->toolTip().indexOf("Alt+Right"), -1);
  QTest::keyClick(reader.Browser, Qt::Key_Left, Qt::AltModifier);
  QTest::keyClick(reader.Browser, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(at(), "contents");
  EXPECT_EQ(buttons(), std::pair(false, true));
  QTest::keyClick(reader.Browser, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(at(), "trips");

  // Beside Back, on the button row, whole.
  EXPECT_EQ(reader.ForwardBtn->y(), reader.BackBtn->y());
  EXPECT_GT(reader.ForwardBtn->x(), reader.BackBtn->x() + reader.BackBtn->width() - 1);
  EXPECT_LT(reader.ForwardBtn->x(), reader.HomeBtn->x());
  for (QPushButton* button : reader.findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    EXPECT_LE(button->geometry().right(), reader.width()) << button->text().toStdString();
  }
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    reader.grab().save(QString(folder) + "/guide_reader_buttons.png");
}

// Ctrl+F opens the find bar; typing finds the first match from the page
// read, Enter the next one, round the end of the guide; Shift+Enter the one
// before; Esc closes the bar and leaves the reader open.
TEST_F(GuideReader, CtrlFFindsAWordAndEnterGoesToTheNextMatch) {
  reader.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&reader));
  EXPECT_FALSE(reader.FindBar->isVisible());
  QTest::keyClick(reader.Browser, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(reader.FindBar->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), reader.FindEdit);

  const QString word = "Nunavut";
  const QString text = reader.Browser->toPlainText();
  const int matches = text.count(word, Qt::CaseInsensitive);
  ASSERT_GE(matches, 3);
  auto at = [this] { return reader.Browser->textCursor().selectionStart(); };
  auto in_sight = [this] {
    const QRect match = reader.Browser->cursorRect(reader.Browser->textCursor());
    return match.top() >= 0 && match.bottom() <= reader.Browser->viewport()->height();
  };
  QTest::keyClicks(reader.FindEdit, word);
  EXPECT_EQ(reader.Browser->textCursor().selectedText(), word);
  EXPECT_EQ(at(), text.indexOf(word, 0, Qt::CaseInsensitive));
  EXPECT_TRUE(in_sight());
  std::vector<int> seen = {at()};
  for (int i = 1; i < matches; ++i) {
    QTest::keyClick(reader.FindEdit, Qt::Key_Return);
    EXPECT_GT(at(), seen.back());
    EXPECT_TRUE(in_sight());
    EXPECT_TRUE(reader.FindStatus->text().isEmpty()) << reader.FindStatus->text().toStdString();
    seen.push_back(at());
  }
  // Round the end: the first match again, and the bar says so.
  QTest::keyClick(reader.FindEdit, Qt::Key_Return);
  EXPECT_EQ(at(), seen.front());
  EXPECT_EQ(reader.FindStatus->text(), "Went on from the top");
  QTest::keyClick(reader.FindEdit, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(at(), seen.back());
  // F3 works from the page as well.
  reader.Browser->setFocus();
  QTest::keyClick(reader.Browser, Qt::Key_F3);
  EXPECT_EQ(at(), seen.front());

  reader.FindEdit->setFocus();
  reader.FindEdit->selectAll();
  QTest::keyClicks(reader.FindEdit, "zzqqxx");
  EXPECT_EQ(reader.FindStatus->text(), "Not found");
  QTest::keyClick(reader.FindEdit, Qt::Key_Escape);
  EXPECT_FALSE(reader.FindBar->isVisible());
  EXPECT_TRUE(reader.isVisible());
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR")) {
    reader.ShowFindBar();
    reader.FindEdit->setText(word);
    reader.FindNext();
    reader.grab().save(QString(folder) + "/guide_reader_find.png");
  }
}

// A search from a chapter the reader opened at starts in that chapter.
TEST_F(GuideReader, FindStartsOnThePageOpened) {
  ASSERT_TRUE(
      reader.ShowDocument(fs::path(QUILLO_SAMPLE_DIR) / "guide" / data::kUserGuideFile, "ebird"));
  QApplication::processEvents();
  reader.ShowFindBar();
  QTest::keyClicks(reader.FindEdit, "Name CSV File");
  const int chapter = reader.Browser->toPlainText().indexOf("Chapter 14: The eBird export");
  ASSERT_GT(chapter, 0);
  EXPECT_GT(reader.Browser->textCursor().selectionStart(), chapter);
}

// Print goes to the printer chosen; without one it says so and points to
// the PDF. Save as PDF writes the guide whole, its pictures on the page.
TEST_F(GuideReader, PrintsTheGuideAndSavesItAsAPdf) {
  test::TempDir dir;
  std::vector<QString> told;
  reader.Tell = [&told](const QString& text) { told.push_back(text); };
  reader.HasPrinter = [] { return false; };
  bool asked = false;
  reader.AskPrinter = [&asked](QPrinter&) { return asked = true; };
  QTest::mouseClick(reader.PrintBtn, Qt::LeftButton);
  EXPECT_FALSE(asked);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains("No printer")) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains("Save as PDF")) << told[0].toStdString();

  // A printer: here one that prints into a file.
  reader.HasPrinter = [] { return true; };
  const fs::path printed = dir / "printed.pdf";
  reader.AskPrinter = [&printed](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed.string()));
    return true;
  };
  QTest::mouseClick(reader.PrintBtn, Qt::LeftButton);
  std::string pdf;
  ASSERT_TRUE(ReadWholeFile(printed, pdf));
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);

  // Save as PDF, under a name typed without its extension.
  told.clear();
  QString suggested;
  reader.AskPdfFile = [&](const QString& offered) {
    suggested = offered;
    return QString::fromStdString((dir / "guide").string());
  };
  QTest::mouseClick(reader.PdfBtn, Qt::LeftButton);
  EXPECT_TRUE(suggested.endsWith("/QUILLO6.pdf")) << suggested.toStdString();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].toStdString(), "Saved as " + (dir / "guide.pdf").string());
  ASSERT_TRUE(ReadWholeFile(dir / "guide.pdf", pdf));
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  auto count = [&pdf](const std::string& what) {
    int n = 0;
    for (size_t at = pdf.find(what); at != std::string::npos; at = pdf.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_GT(count("/Type /Page\n") + count("/Type /Page\r") + count("/Type /Page "), 20);
  EXPECT_GE(count("/Subtype /Image"), 9);
  // On paper every picture fits between the margins.
  const std::unique_ptr<QTextDocument> copy = reader.PrintableDocument(600);
  int pictures = 0;
  for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        ++pictures;
        const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
        EXPECT_GT(image.width(), 0);
        EXPECT_LE(image.width(), 600.5);
      }
  EXPECT_GE(pictures, 9);

  // A folder that is not there: said, nothing written.
  told.clear();
  reader.AskPdfFile = [&dir](const QString&) {
    return QString::fromStdString((dir / "nowhere" / "guide.pdf").string());
  };
  QTest::mouseClick(reader.PdfBtn, Qt::LeftButton);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].startsWith("The PDF file was not saved: ")) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains("nowhere")) << told[0].toStdString();
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

// The text of a PDF, as a reader searches it: pdftotext's.
QString PdfText(const fs::path& pdf) {
  QProcess extract;
  extract.start("pdftotext", {"-enc", "UTF-8", QString::fromStdString(pdf.string()), "-"});
  EXPECT_TRUE(extract.waitForFinished(60000)) << "pdftotext (poppler-utils) did not run";
  EXPECT_EQ(extract.exitCode(), 0) << extract.readAllStandardError().toStdString();
  return QString::fromUtf8(extract.readAllStandardOutput());
}

// Both the PDF saved and the one printed hold the words as they are spelled:
// no letters joined into one ligature character, so a search finds them.
TEST_F(GuideReader, PdfTextHasNoLigaturesSoItsWordsAreFound) {
  test::TempDir dir;
  reader.Tell = [](const QString&) {};
  reader.AskPdfFile = [&dir](const QString&) {
    return QString::fromStdString((dir / "saved.pdf").string());
  };
  QTest::mouseClick(reader.PdfBtn, Qt::LeftButton);
  reader.HasPrinter = [] { return true; };
  reader.AskPrinter = [&dir](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "printed.pdf").string()));
    return true;
  };
  QTest::mouseClick(reader.PrintBtn, Qt::LeftButton);
  for (const char* name : {"saved.pdf", "printed.pdf"}) {
    SCOPED_TRACE(name);
    const QString text = PdfText(dir / name);
    ASSERT_GT(text.size(), 10000);
    int ligatures = 0;
    for (const QChar c : text)
      if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06) ++ligatures;
    EXPECT_EQ(ligatures, 0);
    // Words of the guide with fi, ff and fl in them.
    for (const char* word : {"file", "first", "effort", "offers", "flycatchers", "Reflect"}) {
      EXPECT_TRUE(text.contains(word)) << word;
    }
    // As often as the page itself has it, give or take a word broken at a line's end.
    const int on_page = reader.Browser->toPlainText().count("file");
    EXPECT_GT(text.count("file"), on_page * 9 / 10);
  }
}

}  // namespace
}  // namespace quillo
