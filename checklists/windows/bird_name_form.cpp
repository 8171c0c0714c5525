/*
 * A Qt dialog for entering an English name and a Latin genus and species, laid out per mode by
 * BirdNameSetupFor and checked by CheckBirdNames. InstallBirdNameWindow places a handler in
 * ChecklistServices::EditBirdName. The handler creates the form, calls Prepare, runs it modally
 * and, on OK, hands the checked texts to ReturnBirdNames. The event filter on the three boxes
 * shows the n-tilde button only while the English box has focus, and selects a box's text when it
 * is tabbed into, until the tilde button turns that off.
 */
#include "checklists/windows/bird_name_form.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "checklists/bird_name.h"
#include "core/text/cp1252.h"
#include "core/ui/checklist_services.h"
#include "core/ui/ui_services.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"

namespace quillo {
namespace {

// `limit` caps the characters; the minimum width is three quarters of the width of `limit` letters
// "m".
QLineEdit* MakeEdit(QWidget* parent, const char* name, int limit) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(limit);
  // Names the lists and searches match exactly: a letter the master
  // checklist cannot hold is refused as it is typed, and named.
  SetTextGateRule(edit, LetterRule::kRefused);
  // A name pasted from a page or a mail comes without what surrounds it there.
  SetTextGatePastedName(edit);
  // Room for the longest name the box takes.
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(limit, 'm')) * 3 / 4);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // Not auto-default, so Enter does not go to whichever button last had focus; only OK is made
  // default below.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TBNameForm::TBNameForm(UiServices& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setObjectName("BNameForm");
  setWindowTitle("Enter Bird Name");
  NameLabel = new QLabel(this);
  NameLabel->setObjectName("NameLabel");
  EnglishEdit = MakeEdit(this, "EnglishEdit", kEnglishBoxLimit);
  GenusEdit = MakeEdit(this, "GenusEdit", kLatinBoxLimit);
  SpeciesEdit = MakeEdit(this, "SpeciesEdit", kLatinBoxLimit);
  EnglishBtn = MakeButton(this, "EnglishBtn", "&English Name");
  GenusBtn = MakeButton(this, "GenusBtn", "Latin &Genus");
  SpeciesBtn = MakeButton(this, "SpeciesBtn", "Latin &Species");
  // The label buttons only move focus to their box and never keep it themselves.
  for (QPushButton* button : {EnglishBtn, GenusBtn, SpeciesBtn})
    button->setFocusPolicy(Qt::NoFocus);
  NBtn = MakeButton(this, "NBtn", "");
  // The button's face is "ñ" (U+00F1).
  NBtn->setText(QString(QChar(0x00F1)));
  NBtn->setFocusPolicy(Qt::NoFocus);
  NBtn->setToolTip("Add an n with tilde to the English name");
  OKBtn = MakeButton(this, "OKBtn", "  &OK");
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  BitBtn2 = MakeButton(this, "BitBtn2", "&Cancel");
  // Applied before the layout, so the tilde button's size hint below reflects the larger font.
  if (ui_.LargeFonts) ApplyLargeFont(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NameLabel);
  auto* grid = new QGridLayout;
  grid->addWidget(EnglishBtn, 0, 0);
  grid->addWidget(EnglishEdit, 0, 1);
  grid->addWidget(NBtn, 0, 2);
  grid->addWidget(GenusBtn, 1, 0);
  grid->addWidget(GenusEdit, 1, 1);
  grid->addWidget(SpeciesBtn, 2, 0);
  grid->addWidget(SpeciesEdit, 2, 1);
  grid->setColumnStretch(1, 1);
  // The tilde button's column keeps its width while the button is hidden.
  grid->setColumnMinimumWidth(2, NBtn->sizeHint().height() + 4);
  // Width taken from the button's height plus 4, so the button is about square.
  NBtn->setFixedWidth(NBtn->sizeHint().height() + 4);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(BitBtn2);
  layout->addLayout(buttons);
  setTabOrder(EnglishEdit, GenusEdit);
  setTabOrder(GenusEdit, SpeciesEdit);
  setTabOrder(SpeciesEdit, OKBtn);
  setTabOrder(OKBtn, BitBtn2);
  for (QLineEdit* edit : {EnglishEdit, GenusEdit, SpeciesEdit}) edit->installEventFilter(this);

  connect(EnglishBtn, &QPushButton::clicked, this, [this] { EnglishEdit->setFocus(); });
  connect(GenusBtn, &QPushButton::clicked, this, [this] { GenusEdit->setFocus(); });
  connect(SpeciesBtn, &QPushButton::clicked, this, [this] { SpeciesEdit->setFocus(); });
  connect(NBtn, &QPushButton::clicked, this, [this] { NBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TBNameForm::Prepare(int mode, const std::string& english, const std::string& genus,
                         const std::string& species) {
  // The mode is kept for the check made at OK.
  mode_ = mode;
  const BirdNameSetup setup = BirdNameSetupFor(mode);
  setWindowTitle(QString::fromLatin1(setup.caption.c_str()));
  NameLabel->setText(DisplayText(setup.explanation));
  EnglishBtn->setText(QString::fromStdString(setup.buttons[0]));
  GenusBtn->setText(QString::fromStdString(setup.buttons[1]));
  SpeciesBtn->setText(QString::fromStdString(setup.buttons[2]));
  // The given names are shown only when the mode's setup asks for it; otherwise the boxes start
  // empty.
  const bool keep = setup.start_with_given_texts;
  EnglishEdit->setText(keep ? FromCp1252(english) : QString());
  GenusEdit->setText(keep ? FromCp1252(genus) : QString());
  SpeciesEdit->setText(keep ? FromCp1252(species) : QString());
  select_all_on_focus_ = true;
  // The results are cleared, so a form that is cancelled returns no stale names.
  english_text.clear();
  genus_text.clear();
  species_text.clear();
}

void TBNameForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Deferred to the event loop, so the focus and selection are set after the show has been
  // handled.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TBNameForm::FormActivate() {
  EnglishEdit->setFocus();
  EnglishEdit->selectAll();
  NBtn->setVisible(true);
}

void TBNameForm::NBtnClick() {
  // AppendNTilde is given the box limit, so the name stays within kEnglishBoxLimit.
  EnglishEdit->setText(AppendNTilde(EnglishEdit->text(), kEnglishBoxLimit));
  // After a tilde is added, tabbing back must not select the name and so invite overtyping it.
  select_all_on_focus_ = false;
  EnglishEdit->setFocus();
  EnglishEdit->deselect();
  EnglishEdit->setCursorPosition(EnglishEdit->text().size());
}

void TBNameForm::OKBtnClick() {
  const BirdNameCheck check =
      CheckBirdNames(mode_, EnglishEdit->text(), GenusEdit->text(), SpeciesEdit->text());
  if (!check.passed) {
    ui_.ShowMess(check.message);
    QLineEdit* boxes[] = {EnglishEdit, GenusEdit, SpeciesEdit};
    // failed_box indexes the array: 0 English, 1 genus, 2 species. The dialog stays open for a
    // correction.
    boxes[check.failed_box]->setFocus();
    return;
  }
  // The results are set only after the check has passed.
  english_text = check.texts[0];
  genus_text = check.texts[1];
  species_text = check.texts[2];
  accept();
}

void TBNameForm::BitBtn2Click() {
  reject();
}

bool TBNameForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    NBtn->setVisible(watched == EnglishEdit);
    // The filter is installed only on the three QLineEdits, so `watched` is one of them.
    auto* edit = static_cast<QLineEdit*>(watched);
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Only focus by Tab selects the text, and not focus by a click; the selection is deferred
    // until the line edit has handled its own focus-in.
    if (select_all_on_focus_ && reason == Qt::TabFocusReason)
      QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
  }
  return QDialog::eventFilter(watched, event);
}

void InstallBirdNameWindow(ChecklistServices& services, UiServices& ui) {
  // `ui` is captured by reference and must outlive the handler.
  services.EditBirdName = [&ui](std::string& english, int english_max, std::string& genus,
                                int genus_max, std::string& epithet, int epithet_max, int mode) {
    TBNameForm form(ui, QApplication::activeWindow());
    form.Prepare(mode, english, genus, epithet);
    PointAt(form.OKBtn);
    // On cancel the caller's strings are left unchanged.
    if (form.exec() != QDialog::Accepted) return false;
    BirdNameCheck confirmed;
    // Only the texts of the check are filled; ReturnBirdNames fits them to the caller's maximum
    // lengths.
    confirmed.texts = {form.english_text, form.genus_text, form.species_text};
    ReturnBirdNames(confirmed, english, english_max, genus, genus_max, epithet, epithet_max);
    return true;
  };
}

}  // namespace quillo
