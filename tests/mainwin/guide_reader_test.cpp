// The user guide as the program's own reader lays it out, read off the
// layout of the real window: no blank stretch before a picture, every
// bullet's text on the bullet's line, and pictures no wider than the page.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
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

#include "data/user_guide.h"
#include "mainwin/document_viewer.h"
#include "tests/support/qt_app.h"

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
    EXPECT_EQ(pictures, 9);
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

}  // namespace
}  // namespace quillo
