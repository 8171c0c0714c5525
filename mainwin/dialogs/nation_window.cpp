/*
 * Lets the user pick a continent and then one of its nations. FormActivate fills the continent box
 * and preselects one. ContBoxChange rebuilds the nation list through FillNationList and keeps
 * those lines in lines_. NatBoxDblClick runs on a double click, on Enter in the list or on OK,
 * checks the line with AcceptNationLine and stores its code, name and continent. QtNationPicker
 * runs the form modally for the geography code and copies the choice out, cut to length.
 */
#include "mainwin/dialogs/nation_window.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/text/cp1252.h"
#include "core/ui/ui_services.h"
#include "platform/window_helpers.h"

namespace quillo {

TContSelForm::TContSelForm(UiServices& ui, const std::vector<NationRecType>& nations,
                           bool large_fonts, QWidget* parent)
    : QDialog(parent), ui_(ui), nations_(nations) {
  setObjectName("ContSelForm");
  setWindowTitle("Nation Selection");
  setFixedSize(428, 347);
  Label1 = new QLabel("Select a Con&tinent . . . ", this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel(". . . then Select a &Nation.", this);
  Label2->setObjectName("Label2");
  ContBox = new QComboBox(this);
  ContBox->setObjectName("ContBox");
  ContBox->setMaxVisibleItems(10);
  NatBox = new QListWidget(this);
  NatBox->setObjectName("NatBox");
  Label1->setBuddy(ContBox);
  Label2->setBuddy(NatBox);
  // A fixed-pitch font for the nation list; the style hint picks a typewriter face where the named
  // family is missing.
  QFont fixed(large_fonts ? QStringLiteral("Courier New") : QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  if (large_fonts) {
    fixed.setPointSize(8);
    fixed.setBold(true);
    ApplyLargeFont(this);
  } else {
    fixed.setPixelSize(12);
  }
  NatBox->setFont(fixed);
  NatBox->installEventFilter(this);
  OKBtn = new QPushButton(" &OK", this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton("&Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  connect(ContBox, &QComboBox::currentIndexChanged, this, [this] { ContBoxChange(); });
  connect(NatBox, &QListWidget::itemDoubleClicked, this, [this] { NatBoxDblClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ContBox);
  layout->addWidget(Label2);
  layout->addWidget(NatBox, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addStretch();
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
}

void TContSelForm::FormActivate(const std::string& continent) {
  ok = false;
  // Otherwise filling the box would fire currentIndexChanged at each change; the one refill of the
  // list is done by hand below, after the index is set.
  QSignalBlocker block(ContBox);
  ContBox->clear();
  int selected = -1;
  const std::vector<std::string> continents = SelectableContinents();
  for (size_t i = 0; i < continents.size(); ++i) {
    ContBox->addItem(ShownField(continents[i]));
    if (continents[i] == continent) selected = static_cast<int>(i);
  }
  // Stays -1 when continent is not among them: no continent is shown, and the list is filled for
  // an empty name.
  ContBox->setCurrentIndex(selected);
  ContBoxChange();
}

void TContSelForm::ContBoxChange() {
  std::string continent =
      ContBox->currentIndex() >= 0 ? ToCp1252(ContBox->currentText()) : std::string();
  lines_ = FillNationList(continent, nations_);
  NatBox->clear();
  for (const NationLine& line : lines_) NatBox->addItem(ShownField(line.text));
  NatBox->setFocus();
  // The first nation is current, so Enter or OK chooses it without a click.
  if (!lines_.empty()) NatBox->setCurrentRow(0);
}

void TContSelForm::NatBoxDblClick() {
  int row = NatBox->currentRow();
  if (row < 0 || row >= static_cast<int>(lines_.size())) return;
  const NationLine& line = lines_[static_cast<size_t>(row)];
  // A refused line closes the form as cancelled; it does not just leave it open.
  if (!AcceptNationLine(ui_, line)) {
    ok = false;
    reject();
    return;
  }
  chosen_code = line.code;
  chosen_name = line.name;
  chosen_continent = ToCp1252(ContBox->currentText());
  ok = true;
  accept();
}

void TContSelForm::CancelBtnClick() {
  ok = false;
  reject();
}

bool TContSelForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == NatBox && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      NatBoxDblClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool QtNationPicker::SelectNation(std::string& continent, std::string& code, std::string& name) {
  TContSelForm form(ui_, nations_, ui_.LargeFonts);
  form.FormActivate(continent);
  form.exec();
  // Cancelled or refused: the caller's fields are reset, with the code set to "..".
  if (!form.ok) {
    code = "..";
    continent.clear();
    name.clear();
    return false;
  }
  // Cut to at most 30, 2 and 30 characters; shorter values pass unchanged.
  continent = form.chosen_continent.substr(0, 30);
  code = form.chosen_code.substr(0, 2);
  name = form.chosen_name.substr(0, 30);
  return true;
}

bool QtNationPicker::OpenNotice(const std::string& path) {
  QString file = QString::fromStdString(path);
  // False when the file is missing or the desktop cannot open it.
  return QFileInfo::exists(file) && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace quillo
