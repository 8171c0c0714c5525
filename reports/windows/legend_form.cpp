#include "reports/windows/legend_form.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "reports/print_options.h"

namespace quillo {

TLegendForm::TLegendForm(const std::string& legend, QWidget* parent)
    : QDialog(parent), legend_(legend) {
  setObjectName("TLegendForm");
  setWindowTitle("Report Legend");
  LegendEdit = new QLineEdit(this);
  LegendEdit->setObjectName("LegendEdit");
  LegendEdit->setMaxLength(48);
  LegendEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  LegendEdit->setText(FromCp1252(legend));
  LegendEdit->installEventFilter(this);
  // Wide enough for 48 characters of the fixed font.
  LegendEdit->setMinimumWidth(LegendEdit->fontMetrics().horizontalAdvance(QString(50, 'M')));
  DittoBtn = new QPushButton("\"", this);
  DittoBtn->setObjectName("DittoBtn");
  DittoBtn->setToolTip("Put the current legend back (Ctrl+P)");
  DittoBtn->setFixedWidth(32);
  OKBtn = new QPushButton("&OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  auto* row = new QHBoxLayout;
  row->addWidget(LegendEdit, 1);
  row->addWidget(DittoBtn);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  // Room under the edit for the note that names a letter it put in or left
  // out, so that the note never covers the legend being typed.
  layout->addSpacing(fontMetrics().lineSpacing() * 3);
  layout->addLayout(buttons);
  connect(DittoBtn, &QPushButton::clicked, this, [this] { DittoBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TLegendForm::reject);
}

void TLegendForm::reject() {
  // Cancel and Escape alike leave the legend as it was.
  cancelled_ = true;
  QDialog::reject();
}

void TLegendForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TLegendForm::FormActivate() {
  LegendEdit->setFocus();
  if (!LegendEdit->text().isEmpty()) LegendEdit->selectAll();
}

void TLegendForm::DittoBtnClick() {
  LegendEdit->setText(FromCp1252(legend_));
  LegendEdit->setFocus();
}

bool TLegendForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LegendEdit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::ControlModifier) {
      if (key->key() == Qt::Key_P || key->key() == Qt::Key_Apostrophe) {
        DittoBtnClick();
        return true;
      }
      // The editing keys work as in every other field; every other Ctrl
      // combination is swallowed in the edit.
      for (const QKeySequence::StandardKey editing :
           {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
            QKeySequence::Paste, QKeySequence::SelectAll})
        if (key->matches(editing)) return false;
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::string TLegendForm::Result() const {
  return LegendResult(ToCp1252(LegendEdit->text()), cancelled_, legend_);
}

void EditLegend(std::string& legend, QWidget* parent) {
  TLegendForm form(legend, parent);
  form.exec();
  legend = form.Result();
}

}  // namespace quillo
