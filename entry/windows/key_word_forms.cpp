/*
 * Dialogs for choosing a key word. TKeyListForm shows the key-word table in an EntryGrid, loading
 * it from the data directory on first use, and ends through Return with a word picked from the
 * grid, typed through GetKeyWord, or picked from the long list through ShowKeyWordList. Add, Edit
 * and Delete go through editor_, which works on the same table, and each then redraws the grid at
 * the entry number it gives back. TKeyWordForm is the one-line edit behind GetKeyWord, where an
 * empty result means nothing was given. TBigKeyForm shows the long key-word list file, and its
 * caller must call FormActivate before exec, as ShowKeyWordList does.
 */
#include "entry/windows/key_word_forms.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/io/file_names.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"
#include "entry/long_list.h"
#include "entry/windows/entry_grid.h"
#include "platform/context_help.h"
#include "platform/window_helpers.h"

namespace quillo {

TKeyListForm::TKeyListForm(UiServices& ui, const std::filesystem::path& data_dir,
                           KeyWordTableType& table, QWidget* parent)
    : QDialog(parent), ui_(ui), data_dir_(data_dir), table_(table), editor_(ui, data_dir, table) {
  setObjectName("KeyListForm");
  setWindowTitle("Key Words");
  KeyListGrid = new EntryGrid("KeyListGrid", 136, this);
  KeyListGrid->setToolTip("Double-click the Key Word you want");
  KeyListGrid->installEventFilter(this);
  SelectBtn = MakeDialogButton(this, "SelectBtn", "&Select");
  ManualBtn = MakeDialogButton(this, "ManualBtn", "&Manual");
  AddBtn = MakeDialogButton(this, "AddBtn", "&Add");
  EditBtn = MakeDialogButton(this, "EditBtn", "&Edit");
  DeleteBtn = MakeDialogButton(this, "DeleteBtn", "&Delete");
  ListBtn = MakeDialogButton(this, "ListBtn", "&List");
  CancelBtn = MakeDialogButton(this, "CancelBtn", "&Cancel");
  connect(KeyListGrid, &QTableWidget::cellDoubleClicked, this, [this] { SelectBtnClick(); });
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(ManualBtn, &QPushButton::clicked, this, [this] { ManualBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(ListBtn, &QPushButton::clicked, this, [this] { ListBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button :
       {SelectBtn, ManualBtn, AddBtn, EditBtn, DeleteBtn, ListBtn, CancelBtn}) {
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(KeyListGrid, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // FormActivate runs here, in the constructor, so the table is loaded and the result reset before
  // the caller's exec; TBigKeyForm leaves this step to its caller instead.
  FormActivate();
}

void TKeyListForm::FormActivate() {
  if (ui_.LargeFonts) ApplyLargeFont(this);
  // The table is read only while it is not marked loaded, so a table shared between forms is read
  // once; if the load fails, the message is shown and the grid is still filled from the table's
  // entries.
  if (!table_.loaded) {
    LoadKeyWords(data_dir_, table_);
    if (!table_.loaded) ui_.ShowMess("Key Word File Missing!");
  }
  result_.clear();
  returned_ = false;
  Redraw(0);
}

void TKeyListForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every time the form shows, focus goes back to the grid and the pointer to Select.
  KeyListGrid->setFocus();
  PointAt(SelectBtn);
}

void TKeyListForm::Redraw(int select) {
  // The grid is filled again from the whole table, so an editor change is on screen before the
  // selection is set.
  KeyListGrid->Fill(table_.entries);
  KeyListGrid->SelectEntry(select);
  KeyListGrid->setFocus();
}

void TKeyListForm::Return(const std::string& word) {
  result_ = word;
  returned_ = true;
  accept();
}

void TKeyListForm::SelectBtnClick() {
  // The selected cell may lie past the last entry (an empty cell of the 5 by 20 grid): with 3
  // entries and cell 7 selected, nothing is returned.
  int n = KeyListGrid->SelectedEntry();
  if (n >= static_cast<int>(table_.entries.size())) return;
  Return(table_.entries[static_cast<size_t>(n)]);
}

void TKeyListForm::ManualBtnClick() {
  std::string word;
  // 20 is the storage length: the word is checked against kKeyWordEditLimit at OK, then cut to 20
  // characters by GetKeyWord.
  if (GetKeyWord(ui_, word, 20, kKeyWordEditLimit, this)) Return(word);
}

void TKeyListForm::AddBtnClick() {
  if (!editor_.CanAdd()) {
    KeyListGrid->setFocus();
    return;
  }
  std::string word;
  // GetKeyWord's result is not checked: the word, which is empty after Cancel, goes to editor_.Add
  // either way. The refusal, given -1, runs at OK before the form closes.
  GetKeyWord(ui_, word, 20, kKeyWordEditLimit, this,
             [this](const std::string& typed) { return editor_.Refusal(typed, -1); });
  int at = editor_.Add(word);
  // When Add gives back a negative number, the cell that was selected stays selected.
  Redraw(at >= 0 ? at : KeyListGrid->SelectedEntry());
}

void TKeyListForm::EditBtnClick() {
  int n = KeyListGrid->SelectedEntry();
  if (!editor_.CanEdit(n)) return;
  // CanEdit has passed n, and the entry is copied so the edit starts from its text.
  std::string word = table_.entries[static_cast<size_t>(n)];
  // Edit keeps up to 255 characters where Add keeps 20, and the refusal gets the entry's own
  // number where Add passes -1.
  GetKeyWord(ui_, word, 255, kKeyWordEditLimit, this,
             [this, n](const std::string& typed) { return editor_.Refusal(typed, n); });
  int at = editor_.Edit(n, word);
  Redraw(at >= 0 ? at : n);
}

void TKeyListForm::DeleteBtnClick() {
  int n = KeyListGrid->SelectedEntry();
  // The grid is redrawn only when the editor reports the delete done, with the same entry number
  // selected.
  if (editor_.Delete(n)) Redraw(n);
}

void TKeyListForm::ListBtnClick() {
  std::string text;
  // The long list's pick is returned whenever that list was not cancelled, even when the pick is
  // empty.
  if (ShowKeyWordList(ui_, data_dir_, text, 255, this)) Return(text);
}

void TKeyListForm::CancelBtnClick() {
  result_.clear();
  returned_ = false;
  QDialog::reject();
}

bool TKeyListForm::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the grid is taken here and selects the cell, so it does not reach a dialog button.
  if (watched == KeyListGrid && IsEnterKey(event)) {
    SelectBtnClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

TKeyWordForm::TKeyWordForm(UiServices& ui, const std::string& word, int edit_limit, QWidget* parent,
                           KeyWordRefusal refusal)
    : QDialog(parent), ui_(ui), edit_limit_(edit_limit), refusal_(std::move(refusal)) {
  setObjectName("KeyWordForm");
  setWindowTitle("Key Word");
  if (ui.LargeFonts) ApplyLargeFont(this);
  Label1 = new QLabel(QString("Enter a Key Word up to %1 characters").arg(edit_limit), this);
  Label1->setObjectName("Label1");
  KeyWordEdit = new QLineEdit(this);
  KeyWordEdit->setObjectName("KeyWordEdit");
  // What is typed or pasted is cut at the limit, and the notice says where;
  // a longer word kept from before is shown whole and refused at OK.
  KeyWordEdit->setMaxLength(std::max(edit_limit, static_cast<int>(word.size())));
  KeyWordEdit->setText(FromCp1252(word));
  KeyWordEdit->selectAll();
  // A limit above 20 gets a wider edit.
  KeyWordEdit->setMinimumWidth(edit_limit > 20 ? 300 : 180);
  OKBtn = MakeDialogButton(this, "OKBtn", "  &OK");
  OKBtn->setDefault(true);
  CancelBtn = MakeDialogButton(this, "CancelBtn", " &Cancel");
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(KeyWordEdit);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  KeyWordEdit->setFocus();
}

void TKeyWordForm::OKBtnClick() {
  const std::string typed = ToCp1252(KeyWordEdit->text());
  // The length check comes first, and the caller's refusal is asked only when the length passes
  // and the word is not all blanks.
  std::string refusal = KeyWordLengthRefusal(typed, edit_limit_);
  // An emptied edit closes as before: the caller calls that a cancel.
  if (refusal.empty() && refusal_ && !TrimBlanks(typed).empty()) refusal = refusal_(typed);
  if (!refusal.empty()) {
    ui_.ShowMess(refusal);
    KeyWordEdit->setFocus();
    return;
  }
  accept();
}

void TKeyWordForm::reject() {
  // Clearing the edit on Cancel, Esc or the window's close makes GetKeyWord read an empty word and
  // return false.
  KeyWordEdit->clear();
  QDialog::reject();
}

bool GetKeyWord(UiServices& ui, std::string& word, int storage_length, int edit_limit,
                QWidget* parent, KeyWordRefusal refusal) {
  TKeyWordForm form(ui, word, edit_limit, parent, std::move(refusal));
  form.exec();
  // The edit's text is converted to Windows-1252 and cut to storage_length. An edit left empty at
  // OK also returns false.
  word = ToCp1252(form.KeyWordEdit->text()).substr(0, static_cast<size_t>(storage_length));
  return !word.empty();
}

TBigKeyForm::TBigKeyForm(UiServices& ui, const std::filesystem::path& data_dir, QWidget* parent)
    : QDialog(parent), ui_(ui), list_(ui, data_dir, file_names::kKeyWordList) {
  setObjectName("BigKeyForm");
  setWindowTitle("Key Word List");
  resize(330, 420);
  AList = new QListWidget(this);
  AList->setObjectName("AList");
  AList->setToolTip("Double-click a Key Word to select it");
  AList->installEventFilter(this);
  SelectBtn = MakeDialogButton(this, "SelectBtn", "&Select", "Select the highlighted Key Word");
  SelectBtn->setDefault(true);
  AddBtn = MakeDialogButton(this, "AddBtn", "  &Add", "Add a new Key Word to the list");
  DeleteBtn = MakeDialogButton(this, "DeleteBtn", " &Delete", "Delete the highlighted Key Word");
  CancelBtn = MakeDialogButton(this, "CancelBtn", "&Cancel", "Cancel this operation");
  connect(AList, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {SelectBtn, AddBtn, DeleteBtn, CancelBtn}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AList, 1);
  layout->addLayout(buttons);
}

void TBigKeyForm::FormActivate() {
  if (ui_.LargeFonts) ApplyLargeFont(this);
  cancelled_ = false;
  picked_.clear();
  // The list is loaded again at each activation, so the lines shown follow the file.
  list_.Load();
  ShowLines(AList, list_.lines(), 0);
  if (list_.lines().empty()) ui_.ShowMess("Key Word list empty -- use \"Add\" to populate.");
}

void TBigKeyForm::SelectBtnClick() {
  int row = AList->currentRow();
  // currentRow is -1 when no row is current, and both ends of the range are refused with a
  // message.
  if (row < 0 || row >= static_cast<int>(list_.lines().size())) {
    ui_.ShowMess("No Key Word selected");
    return;
  }
  // The pick is cut to kLongKeyWordLimit even when the list holds a longer line.
  picked_ = list_.lines()[static_cast<size_t>(row)].substr(0, kLongKeyWordLimit);
  accept();
}

void TBigKeyForm::AddBtnClick() {
  std::string word;
  if (!GetKeyWord(ui_, word, 255, kLongKeyWordLimit, this)) return;
  // Add gives back the row to select, and the list is shown again after every change.
  ShowLines(AList, list_.lines(), list_.Add(word));
}

void TBigKeyForm::DeleteBtnClick() {
  // The list refuses a row it does not hold (no row is current).
  ShowLines(AList, list_.lines(), list_.Delete(AList->currentRow()));
}

void TBigKeyForm::CancelBtnClick() {
  picked_.clear();
  cancelled_ = true;
  QDialog::reject();
}

bool TBigKeyForm::eventFilter(QObject* watched, QEvent* event) {
  // A letter typed in the list selects the first line that begins with it; events
  // SelectByTypedLetter does not take go on to QDialog.
  if (SelectByTypedLetter(watched, event)) return true;
  return QDialog::eventFilter(watched, event);
}

bool ShowKeyWordList(UiServices& ui, const std::filesystem::path& data_dir, std::string& text,
                     size_t capacity, QWidget* parent) {
  TBigKeyForm form(ui, data_dir, parent);
  // FormActivate must come before exec, because the constructor neither loads the list nor resets
  // the pick.
  form.FormActivate();
  form.exec();
  // The pick is cut to capacity, and false is returned only after CancelBtnClick has set
  // cancelled_.
  text = form.picked().substr(0, capacity);
  return !form.cancelled();
}

std::string QtKeyWordPicker::PickKeyWord() {
  TKeyListForm form(ui_, data_dir_, table_, parent_);
  // For kAskingWindow the form is placed by FollowAskingWindow before exec, and Result is read
  // once exec returns, accepted or cancelled.
  if (purpose_ == KeyWordPurpose::kAskingWindow) FollowAskingWindow(&form);
  form.exec();
  return form.Result();
}

}  // namespace quillo
