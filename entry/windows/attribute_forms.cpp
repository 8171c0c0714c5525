/*
 * Builds the Qt dialogs used to pick attribute codes: a grid over the loaded attribute table, a
 * manual-entry box, a box for entering or editing one attribute, and a window over the long
 * attribute list. Each dialog also has a free function that runs it modally and reads the result
 * back. TAttrForm sends Add, Edit and Delete to its AttributeTableEditor and redraws the grid
 * afterwards. Select, Manual and List go to its AttributePicks, and the panel is repainted after
 * each. The grid row is held by reference, so QtAttributePicker's grid_cell_ carries the last
 * selected row into the next window. Each helper builds its dialog on the stack, calls exec() and
 * reads the widgets or accessors before the dialog is destroyed. The cancel paths empty the edit
 * or the codes, so a cancelled window reads back as empty text.
 */
#include "entry/windows/attribute_forms.h"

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
#include "platform/text_gate.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// Stretches on both sides keep the buttons centred in the row. The row is returned without a
// parent and is owned by whichever layout it is added to.
QHBoxLayout* CentredButtons(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  row->addStretch();
  return row;
}

}  // namespace

// table_, ask_name_ and grid_cell_ are references, so the caller's objects must outlive the
// dialog. editor_ is given the same table. FormActivate runs at the end, so the grid is filled
// before the dialog is first shown.
TAttrForm::TAttrForm(UiServices& ui, const std::filesystem::path& data_dir,
                     AttributeTableType& table, const NameAsker& ask_name, int& grid_cell,
                     QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      data_dir_(data_dir),
      table_(table),
      ask_name_(ask_name),
      grid_cell_(grid_cell),
      editor_(ui, data_dir, table) {
  setObjectName("AttrForm");
  setWindowTitle("Attributes");
  AttrGrid = new EntryGrid("AttrGrid", 135, this);
  AttrGrid->setToolTip("Double-click the Attribute you want");
  // With this filter, eventFilter can turn Enter on the grid into a Select.
  AttrGrid->installEventFilter(this);
  AttrPanel = new QLabel(this);
  AttrPanel->setObjectName("AttrPanel");
  AttrPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  AttrPanel->setAutoFillBackground(true);
  AttrPanel->setMinimumWidth(160);
  SelectBtn = MakeDialogButton(this, "SelectBtn", "&Select",
                               "Insert the highlighted Attribute - you can also double-click it");
  ManualBtn = MakeDialogButton(this, "ManualBtn", "&Manual", "Manually type an attribute");
  AddBtn =
      MakeDialogButton(this, "AddBtn", "&Add", "Add a new Attribute after the highlighted one");
  EditBtn = MakeDialogButton(this, "EditBtn", "&Edit", "Edit the highlighted attribute");
  DeleteBtn = MakeDialogButton(this, "DeleteBtn", "&Del", "Delete the highlighted Attribute");
  ListBtn = MakeDialogButton(this, "ListBtn", "&List", "Get up to 5,000 more Attributes");
  OKBtn = MakeDialogButton(this, "OKBtn", "&Return", "Return to the calling function");
  CancelBtn = MakeDialogButton(this, "CancelBtn", "&Canc", "Cancel this operation");
  // A double-click and the Select button share one handler. The handler reads the selected entry,
  // not the row and column the signal reports.
  connect(AttrGrid, &QTableWidget::cellDoubleClicked, this, [this] { SelectBtnClick(); });
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(ManualBtn, &QPushButton::clicked, this, [this] { ManualBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(ListBtn, &QPushButton::clicked, this, [this] { ListBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AttrPanel, 1);
  for (QPushButton* button :
       {SelectBtn, ManualBtn, AddBtn, EditBtn, DeleteBtn, ListBtn, OKBtn, CancelBtn}) {
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AttrGrid, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
  // With SetFixedSize the dialog takes its layout's size hint, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  FormActivate();
}

void TAttrForm::FormActivate() {
  if (ui_.LargeFonts) ApplyLargeFont(this);
  ShowPicks();
  // The table is loaded only while loaded is false, so a table shared by several pickers is read
  // once. If loading fails, the message is shown but the grid is still redrawn from whatever
  // entries the table holds.
  if (!table_.loaded) {
    LoadAttributes(data_dir_, table_);
    if (!table_.loaded) ui_.ShowMess("Attribute File Missing!");
  }
  Redraw(grid_cell_);
}

// Focus is set after the base showEvent, once the dialog is on screen.
void TAttrForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  AttrGrid->setFocus();
  PointAt(SelectBtn);
}

// Refills the whole grid from table_.entries, then highlights the row `select`. Callers pass the
// row they want kept in view after a change.
void TAttrForm::Redraw(int select) {
  AttrGrid->Fill(table_.entries);
  AttrGrid->SelectEntry(select);
  AttrGrid->setFocus();
}

// The panel turns yellow while at least one code is picked. With no picks it takes its palette's
// Button colour and looks like a plain panel.
void TAttrForm::ShowPicks() {
  AttrPanel->setText(ShownField(picks_.codes));
  QPalette palette = AttrPanel->palette();
  palette.setColor(QPalette::Window,
                   picks_.count > 0 ? QColor(Qt::yellow) : palette.color(QPalette::Button));
  AttrPanel->setPalette(palette);
}

void TAttrForm::SelectBtnClick() {
  // The selected row is stored in grid_cell_ before the range check, so it is remembered for the
  // next opening even when nothing is picked. A row at or past the end of the table picks nothing.
  grid_cell_ = AttrGrid->SelectedEntry();
  int n = grid_cell_;
  if (n >= static_cast<int>(table_.entries.size())) return;
  picks_.Pick(ui_, AttributeEntryCode(table_.entries[static_cast<size_t>(n)]));
  ShowPicks();
}

// At most 20 bytes come back. After Cancel the text is empty, and that empty text is still handed
// to picks_.Manual.
void TAttrForm::ManualBtnClick() {
  std::string typed = GetManualAttributes(ui_, 20, this);
  picks_.Manual(ui_, typed);
  ShowPicks();
}

// Refusal gets -1 as the row because the new text replaces no entry. Add receives the accepted
// flag and the text even after Cancel. It returns the row to highlight; a negative return keeps
// the current selection.
void TAttrForm::AddBtnClick() {
  if (!editor_.CanAdd()) return;
  std::string text;
  bool accepted = GetNewAttribute(ui_, text, 20, false, this, [this](const std::string& typed) {
    return editor_.Refusal(typed, -1);
  });
  int at = editor_.Add(AttrGrid->SelectedEntry(), accepted, text);
  Redraw(at >= 0 ? at : AttrGrid->SelectedEntry());
}

// Unlike Add, Edit passes the row being edited to Refusal along with the typed text. Redraw(n)
// keeps the same row highlighted afterwards.
void TAttrForm::EditBtnClick() {
  int n = AttrGrid->SelectedEntry();
  if (!editor_.CanEdit(n)) return;
  std::string text = editor_.EditText(n);
  bool accepted = GetNewAttribute(ui_, text, 20, true, this, [this, n](const std::string& typed) {
    return editor_.Refusal(typed, n);
  });
  editor_.Edit(n, accepted, text);
  Redraw(n);
}

// The grid is redrawn only when Delete reports true, and the same index is highlighted again.
void TAttrForm::DeleteBtnClick() {
  int n = AttrGrid->SelectedEntry();
  if (editor_.Delete(n)) Redraw(n);
}

// The list works on copies of the codes and count, so a cancelled list leaves picks_ untouched.
// Only a non-cancelled return passes them to FromList.
void TAttrForm::ListBtnClick() {
  std::string codes = picks_.codes;
  int count = picks_.count;
  if (ShowAttributeList(ui_, data_dir_, ask_name_, codes, count, this)) {
    picks_.FromList(ui_, codes, count);
    ShowPicks();
  }
}

// Setting returned_ to true makes Result return picks_.codes instead of an empty string.
void TAttrForm::OKBtnClick() {
  returned_ = true;
  accept();
}

// The reject() override routes Escape and the window's close button here too, so they also throw
// away the picks. The base QDialog::reject is called directly because calling reject() would
// re-enter this method.
void TAttrForm::CancelBtnClick() {
  picks_ = AttributePicks();
  returned_ = false;
  QDialog::reject();
}

// Enter on the grid selects the highlighted attribute, and the key is consumed so it goes no
// further.
bool TAttrForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AttrGrid && IsEnterKey(event)) {
    SelectBtnClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

TAttEnter::TAttEnter(UiServices& ui, QWidget* parent) : QDialog(parent) {
  setObjectName("AttEnter");
  setWindowTitle("Manual Attribute Entry");
  if (ui.LargeFonts) ApplyLargeFont(this);
  auto* label1 = new QLabel("Enter up to six Attributes", this);
  auto* label2 = new QLabel("in the form:  /XX/YY/z", this);
  AttEdit = new QLineEdit("/", this);
  AttEdit->setObjectName("AttEdit");
  // A limit of 18 fits exactly six two-letter codes, each after a slash: /AB/CD/EF/GH/IJ/KL is 18
  // characters.
  AttEdit->setMaxLength(18);
  // Codes match codes already in comments: no letter is put in for another.
  SetTextGateRule(AttEdit, LetterRule::kRefused);
  SetTextGatePastedName(AttEdit);
  AttEdit->setMinimumWidth(180);
  // Puts the caret after the preset "/" without selecting it.
  AttEdit->end(false);
  OKBtn = MakeDialogButton(this, "OKBtn", " &OK");
  OKBtn->setDefault(true);
  BitBtn2 = MakeDialogButton(this, "BitBtn2", "&Cancel");
  // OK accepts directly. Cancel goes through the overridden reject, which empties the edit.
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1, 0, Qt::AlignHCenter);
  layout->addWidget(label2, 0, Qt::AlignHCenter);
  layout->addWidget(AttEdit);
  layout->addLayout(CentredButtons({OKBtn, BitBtn2}));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  AttEdit->setFocus();
}

// Clearing the edit here means a cancelled or closed window reads back as empty text in
// GetManualAttributes.
void TAttEnter::reject() {
  AttEdit->clear();
  QDialog::reject();
}

// The edit's text is returned whether or not the dialog was accepted. It is converted to cp1252
// and cut to `capacity` bytes.
std::string GetManualAttributes(UiServices& ui, size_t capacity, QWidget* parent) {
  TAttEnter form(ui, parent);
  PointAt(form.OKBtn);
  form.exec();
  return ToCp1252(form.AttEdit->text()).substr(0, capacity);
}

// When editing, the first 20 bytes of the existing text fill the edit. When adding, the edit
// starts empty.
TNewAttForm::TNewAttForm(UiServices& ui, const std::string& text, bool editing, QWidget* parent,
                         AttributeRefusal refusal)
    : QDialog(parent), ui_(ui), refusal_(std::move(refusal)) {
  setObjectName("NewAttForm");
  setWindowTitle("Enter New Attribute");
  if (ui.LargeFonts) ApplyLargeFont(this);
  Label1 = new QLabel(editing ? "Edit the Attribute" : "Enter a new Attribute", this);
  Label1->setObjectName("Label1");
  auto* label2 = new QLabel("in the form   W WOODS", this);
  auto* label3 = new QLabel("or   WC coniferous ", this);
  NewEdit = new QLineEdit(this);
  NewEdit->setObjectName("NewEdit");
  // What is typed or pasted is cut where a file line ends (a code, a blank
  // and 16 or 17 characters), and the notice says where.
  NewEdit->setMaxLength(static_cast<int>(kAttributeEntryLength) - 2);
  NewEdit->setMinimumWidth(200);
  // Pasted from a page or a mail, without what surrounds it there.
  SetTextGatePastedName(NewEdit);
  if (editing) NewEdit->setText(FromCp1252(text.substr(0, 20)));
  // The prefilled text counts as unmodified, so pressing OK without typing is treated as no
  // change.
  NewEdit->setModified(false);
  OKBtn = MakeDialogButton(this, "OKBtn", "  &OK");
  OKBtn->setDefault(true);
  CancelBtn = MakeDialogButton(this, "CancelBtn", "&Cancel");
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1, 0, Qt::AlignHCenter);
  layout->addWidget(label2, 0, Qt::AlignHCenter);
  layout->addWidget(label3, 0, Qt::AlignHCenter);
  layout->addWidget(NewEdit);
  layout->addLayout(CentredButtons({OKBtn, CancelBtn}));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  NewEdit->setFocus();
}

// The refusal is checked only when the edit was changed and is not all blanks. refusal_ is used if
// it is set, else NewAttributeRefusal. A non-empty message keeps the window open with focus back
// in the edit.
void TNewAttForm::OKBtnClick() {
  // An untouched or emptied edit closes as before: the table calls that a cancel.
  const std::string text = ToCp1252(NewEdit->text());
  if (NewEdit->isModified() && !TrimBlanks(text).empty()) {
    const std::string refusal = refusal_ ? refusal_(text) : NewAttributeRefusal(text);
    if (!refusal.empty()) {
      ui_.ShowMess(refusal);
      NewEdit->setFocus();
      return;
    }
  }
  accept();
}

// Emptying the edit makes GetNewAttribute return false after a Cancel or close.
void TNewAttForm::reject() {
  NewEdit->clear();
  QDialog::reject();
}

// `text` is overwritten in every case. The function returns true only for a non-empty, modified
// edit. For example, opening to edit "W WOODS" and pressing OK unchanged leaves text as "W WOODS"
// but returns false.
bool GetNewAttribute(UiServices& ui, std::string& text, size_t capacity, bool editing,
                     QWidget* parent, AttributeRefusal refusal) {
  TNewAttForm form(ui, text, editing, parent, std::move(refusal));
  form.exec();
  text = ToCp1252(form.NewEdit->text()).substr(0, capacity);
  return !text.empty() && form.NewEdit->isModified();
}

// list_ is built over the kAttributeList file in data_dir and stays unfilled until FormActivate.
// Add is enabled only when an ask_name callback was given.
TAttList::TAttList(UiServices& ui, const std::filesystem::path& data_dir, const NameAsker& ask_name,
                   QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      ask_name_(ask_name),
      list_(ui, data_dir, file_names::kAttributeList) {
  setObjectName("AttList");
  setWindowTitle("Attribute List");
  resize(360, 440);
  AList = new QListWidget(this);
  AList->setObjectName("AList");
  AList->setToolTip("Double-click Attributes to select them");
  AList->installEventFilter(this);
  AttrLabel = new QLabel(this);
  AttrLabel->setObjectName("AttrLabel");
  AttrLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SelectBtn = MakeDialogButton(this, "SelectBtn", "&Select");
  SelectBtn->setDefault(true);
  AddBtn = MakeDialogButton(this, "AddBtn", "&Add", "Add a new Attribute to the list");
  AddBtn->setEnabled(static_cast<bool>(ask_name_));
  DeleteBtn = MakeDialogButton(this, "DeleteBtn", "&Delete", "Delete the highlighted Attribute");
  ReturnBtn =
      MakeDialogButton(this, "ReturnBtn", "&Return", "Return with the selected  Attributes");
  CancelBtn = MakeDialogButton(this, "CancelBtn", "&Cancel", "Cancel this operation");
  connect(AList, &QListWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
  connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(ReturnBtn, &QPushButton::clicked, this, [this] { ReturnBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {SelectBtn, AddBtn, DeleteBtn, ReturnBtn, CancelBtn}) {
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AList, 1);
  layout->addWidget(AttrLabel);
  layout->addLayout(buttons);
}

// Clears cancelled_, keeps only the first 20 bytes of the codes, and reloads the list from file
// each time. The lines are shown with row 0 current, and an empty list brings up a message.
void TAttList::FormActivate(const std::string& codes, int count) {
  if (ui_.LargeFonts) ApplyLargeFont(this);
  cancelled_ = false;
  codes_ = codes.substr(0, 20);
  count_ = count;
  AttrLabel->setText(ShownField(codes_));
  list_.Load();
  ShowLines(AList, list_.lines(), 0);
  if (list_.lines().empty()) ui_.ShowMess("Attribute list empty -- use \"Add\" to populate.");
}

void TAttList::SelectBtnClick() {
  int row = AList->currentRow();
  // The limit is checked before the row, so at the maximum the user sees the limit message even
  // when no row is current.
  if (count_ >= kMaxPickedAttributes) {
    ui_.ShowMess("6 Attributes (the maximum) already selected.");
    return;
  }
  if (row < 0 || row >= static_cast<int>(list_.lines().size())) {
    ui_.ShowMess("No Attribute selected");
    return;
  }
  PickListAttribute(ui_, codes_, count_, list_.lines()[static_cast<size_t>(row)]);
  AttrLabel->setText(ShownField(codes_));
}

// The name is asked with an empty starting text and cut to 20 bytes. An empty answer adds nothing.
// Otherwise the row returned by Add becomes current.
void TAttList::AddBtnClick() {
  if (!ask_name_) return;
  std::string text = ask_name_(std::string(), kAttributeNameEntryMode).substr(0, 20);
  if (text.empty()) return;
  ShowLines(AList, list_.lines(), list_.Add(text));
}

// The list is redrawn with the row returned by Delete made current.
void TAttList::DeleteBtnClick() {
  // The list refuses a row it does not hold (no row is current).
  ShowLines(AList, list_.lines(), list_.Delete(AList->currentRow()));
}

// Only the codes are cleared; count_ keeps its value.
void TAttList::CancelBtnClick() {
  codes_.clear();
  cancelled_ = true;
  QDialog::reject();
}

// A key consumed by SelectByTypedLetter goes no further.
bool TAttList::eventFilter(QObject* watched, QEvent* event) {
  if (SelectByTypedLetter(watched, event)) return true;
  return QDialog::eventFilter(watched, event);
}

// codes and count are written back even after Cancel, when codes is empty. A caller that needs the
// old values keeps copies, as ListBtnClick does.
bool ShowAttributeList(UiServices& ui, const std::filesystem::path& data_dir,
                       const NameAsker& ask_name, std::string& codes, int& count, QWidget* parent) {
  TAttList form(ui, data_dir, ask_name, parent);
  form.FormActivate(codes, count);
  form.exec();
  codes = form.codes();
  count = form.count();
  return !form.cancelled();
}

// The grid_cell_ member is passed by reference, so the row selected in this window carries into
// the next call. The result is empty unless Return was pressed.
std::string QtAttributePicker::PickAttributes() {
  TAttrForm form(ui_, data_dir_, table_, ask_name_, grid_cell_, parent_);
  form.exec();
  return form.Result();
}

}  // namespace quillo
