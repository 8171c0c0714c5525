/*
 * Builds the read-only "Stream Listing" dialog. The listing file is read whole as bytes, converted
 * from code page 1252, stripped of carriage returns and shown in a fixed-width text box without
 * wrapping. ShowStreamListWindow keeps the form on its own stack and runs it through
 * ExecAfterWork, so the window is gone once that call returns.
 */
#include "exchange/windows/stream_list_form.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "platform/after_work.h"

namespace quillo {

TStreamListForm::TStreamListForm(UiServices& ui, const std::filesystem::path& listing,
                                 size_t records, QWidget* parent)
    : QDialog(parent) {
  setObjectName("StreamListForm");
  setWindowTitle(QStringLiteral("Stream Listing - %1 records")
                     .arg(QString::fromStdString(WithThousands(static_cast<long>(records)))));
  QFont font = this->font();
  if (ui.LargeFonts) {
    font.setPointSize(8);
    font.setBold(true);
    setFont(font);
  }

  Panel1 = new QLabel("Listing of current stream in memory - this listing can't be edited.", this);
  Panel1->setObjectName("Panel1");
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setMinimumHeight(28);

  StreamMemo = new QPlainTextEdit(this);
  StreamMemo->setObjectName("StreamMemo");
  StreamMemo->setReadOnly(true);
  StreamMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  StreamMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The fixed font comes from the system apart from the dialog's font, so the large-font size and
  // weight must be set on it again.
  if (ui.LargeFonts) {
    fixed.setPointSize(8);
    fixed.setBold(true);
  }
  StreamMemo->setFont(fixed);
  // Binary mode hands over the bytes unchanged. A file that cannot be opened yields an empty text
  // and an empty box, with no message.
  std::ifstream in(listing, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QString shown = FromCp1252(text);
  // Binary reading keeps each CRLF line end whole, so the '\r' is dropped here to leave a single
  // line break.
  shown.remove(QChar('\r'));
  StreamMemo->setPlainText(shown);

  QuitButton = new QPushButton(" &Quit", this);
  QuitButton->setObjectName("QuitButton");
  QuitButton->setDefault(true);
  QuitButton->setAutoDefault(true);
  connect(QuitButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(QuitButton);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(StreamMemo, 1);
  layout->addLayout(buttons);

  // Wide enough for a whole 80-character line.
  const int width = QFontMetrics(fixed).horizontalAdvance(QString(82, 'M')) + 40;
  // 82 'M' widths cover an 80-character line and a little more; the 40 pixels add room for the
  // frame and the always-shown scroll bar.
  resize(std::max(width, 640), 520);
  QuitButton->setFocus();
}

void ShowStreamListWindow(UiServices& ui, const std::filesystem::path& listing, size_t records,
                          QWidget* parent) {
  TStreamListForm form(ui, listing, records, parent);
  ExecAfterWork(&form);
}

}  // namespace quillo
