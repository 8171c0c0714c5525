/*
 * Shows a plain-text notice in a scrollable panel with one OK button. Show sets the text, fits the
 * window to it and runs it modally, without reading how it closed.
 */
#include "mainwin/dialogs/attention_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "mainwin/dialogs/fit_to_content.h"
#include "platform/after_work.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {
constexpr QSize kSmallest(427, 273);
}  // namespace

TAttention::TAttention(QWidget* parent) : QDialog(parent) {
  setObjectName("Attention");
  setWindowTitle("Attention");
  setMinimumSize(kSmallest);
  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName("MessageLabel");
  MessageLabel->setTextFormat(Qt::PlainText);
  MessageLabel->setAlignment(Qt::AlignCenter);
  MessageLabel->setWordWrap(true);
  MessageLabel->setMinimumSize(397, 197);
  MessageLabel->setAutoFillBackground(true);
  MessageLabel->setStyleSheet("background-color: #FFFFE1; color: black;");
  OKBtn = new QPushButton("  &OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  // The label goes inside the scroll area, so the area, not the label, is what joins the layout
  // below.
  TextArea = MakeTextArea(this, MessageLabel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TextArea);
  layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
}

void TAttention::Show(const QString& text, bool large_fonts) {
  // Only keys typed once it is up close it.
  OpenAsMessage(this);
  if (large_fonts) ApplyLargeFont(this);
  MessageLabel->setText(text);
  OKBtn->setFocus();
  FitToContent(this, kSmallest, TextArea);
  PointAt(OKBtn);
  ExecAfterWork(this);
}

void TAttention::keyPressEvent(QKeyEvent* event) {
  // Page keys scroll the text; the rest go to QDialog, where Esc rejects and Enter presses the
  // default OK.
  if (!ScrollTextByKey(TextArea, event)) QDialog::keyPressEvent(event);
}

}  // namespace quillo
