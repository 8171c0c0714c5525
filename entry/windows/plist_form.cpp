/*
 * Shows the places kept in state_.ZList and lets the user add, remove, clear, load and save them.
 * Every handler changes state_ through the rules helpers and then calls RefreshZList, which
 * rebuilds the list box from state_.ZList so that box row i is always ZList entry i. Adding goes
 * through the injected show_places_table_ callback and reads its choice back from CurPlace. File
 * choice goes through the replaceable ChooseFile, which defaults to AskForFile's Qt file dialogs,
 * and most actions end by pointing back at AddBtn.
 */
#include "entry/windows/plist_form.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/rules/zlist.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"
#include "entry/zlist_file.h"
#include "platform/window_helpers.h"

namespace quillo {

TPListForm::TPListForm(AppState& state, UiServices& ui, std::function<void()> show_places_table,
                       QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), show_places_table_(std::move(show_places_table)) {
  setObjectName("PListForm");
  setWindowTitle("Places Z-LIST");
  setFixedSize(305, 450);
  if (ui.LargeFonts) ApplyLargeFont(this);
  // The default is set here, so a test has to replace ChooseFile after construction, before any
  // Load or Save.
  ChooseFile = [this](bool save) { return AskForFile(save); };

  PListBox = new QListWidget(this);
  PListBox->setObjectName("PListBox");
  auto button = [this](const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
  };
  LoadBtn = button("LoadBtn", "&Load", "Load a Z-LIST from file");
  SaveBtn = button("SaveBtn", "&Save", "Save the current Z-LIST to file");
  ClearBtn = button("ClearBtn", "&Clear", "Clear the current Z-LIST");
  OKBtn = button("OKBtn", " &OK", "Close this dialog");
  AddBtn = button("AddBtn", " &Add", "Add a Place to the Z-LIST");
  RemoveBtn = button("RemoveBtn", "&Delete", "Delete the highlighted Place from the Z-LIST");
  OKBtn->setDefault(true);

  connect(PListBox, &QListWidget::itemDoubleClicked, this, [this] { PListBoxDblClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
  connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(RemoveBtn, &QPushButton::clicked, this, [this] { RemoveBtnClick(); });

  auto* buttons = new QGridLayout;
  buttons->addWidget(AddBtn, 0, 0);
  buttons->addWidget(RemoveBtn, 0, 1);
  buttons->addWidget(ClearBtn, 0, 2);
  buttons->addWidget(LoadBtn, 1, 0);
  buttons->addWidget(SaveBtn, 1, 1);
  buttons->addWidget(OKBtn, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PListBox, 1);
  layout->addLayout(buttons);
}

void TPListForm::FormActivate() {
  RefreshZList();
  PointAt(AddBtn);
}

void TPListForm::RefreshZList() {
  PListBox->clear();
  // The rows are rebuilt in ZList order, which PListBoxDblClick and RemoveBtnClick rely on when
  // they turn the current row back into an entry.
  for (const ZListEntry& entry : state_.ZList) PListBox->addItem(DisplayText(entry.name));
  AddBtn->setFocus();
}

void TPListForm::AddBtnClick() {
  // A cancelled table leaves the caller's current place as it was.
  const int16_t remembered = state_.CurPlace;
  if (show_places_table_) show_places_table_();
  // Zero is how the places table reports a cancel.
  if (state_.CurPlace == 0) {
    state_.CurPlace = remembered;
    return;
  }
  const int slot = FindPlace(state_.Places, state_.CurPlace);
  // A slot of 0 is taken as not found, so a place missing from state_.Places is not added.
  if (slot == 0) return;
  AddToZList(state_, ui_, state_.CurPlace, state_.Places[slot].name);
  RefreshZList();
}

void TPListForm::RemoveBtnClick() {
  // The current row, which is -1 when nothing is highlighted, is turned into the entry's Z-LIST
  // number by ZListNumberAt before removal.
  RemoveFromZList(state_, ZListNumberAt(state_, PListBox->currentRow()));
  RefreshZList();
}

void TPListForm::PListBoxDblClick() {
  const int row = PListBox->currentRow();
  // Rejects -1 (no current row) and any row past the end of ZList.
  if (row < 0 || row >= static_cast<int>(state_.ZList.size())) return;
  const ZListEntry& entry = state_.ZList[static_cast<size_t>(row)];
  const int slot = FindPlace(state_.Places, entry.place_number);
  // A place still in the table shows its current name; a removed one shows the name stored in the
  // entry, with a note.
  ui_.ShowMess(slot != 0 ? state_.Places[slot].name
                         : entry.name + " is no longer in the Places table");
  PointAt(AddBtn);
}

void TPListForm::ClearBtnClick() {
  state_.ZList.clear();
  RefreshZList();
}

void TPListForm::SaveBtnClick() {
  // An empty list is not saved, and no file dialog opens.
  if (state_.ZList.empty()) return;
  std::filesystem::path file = ChooseFile(true);
  if (file.empty()) {
    ui_.ShowMess("Aborted Z-LIST file");
  } else {
    // The extension is added only when none was typed: "spring" gets kZListExtension, while
    // "spring.txt" is kept as it is.
    if (!file.has_extension()) file += file_names::kZListExtension;
    SaveZListFile(state_, ui_, file);
  }
  PointAt(AddBtn);
}

void TPListForm::LoadBtnClick() {
  const std::filesystem::path file = ChooseFile(false);
  if (file.empty()) {
    ui_.ShowMess("Aborted Z-LIST file open");
  } else {
    LoadZListFile(state_, ui_, file);
    RefreshZList();
  }
  PointAt(AddBtn);
}

std::filesystem::path TPListForm::AskForFile(bool save) {
  const QString folder = PathQString(state_.DataDir);
  const QString filter = QStringLiteral("Z-LIST files (*.ZLF *.zlf)");
  const QString chosen =
      save ? QFileDialog::getSaveFileName(this, "Save Place Z-LIST", folder, filter)
           : QFileDialog::getOpenFileName(this, "Open Place Z-LIST", folder, filter);
  // A cancelled dialog returns an empty QString, which gives the empty path that the callers treat
  // as an abort.
  return std::filesystem::path(chosen.toStdString());
}

}  // namespace quillo
