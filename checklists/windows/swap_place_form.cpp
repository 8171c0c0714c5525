/*
 * Builds the mass place change window and collects the choice it runs on. The place and key-word
 * buttons, and mouse presses on their read-only boxes, call the pickers in SwapPlaceHooks. Each
 * result is checked, stored in choice_ and echoed in its box, which shows " . . . " when nothing
 * is chosen. Execute passes choice_ to ExecuteMassPlaceChange with a progress hook that greys
 * every button on its first call. View asks the ListRecords hook for the current place's records.
 * ResetForm clears choice_ and the boxes; the constructor calls it once.
 */
#include "checklists/windows/swap_place_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/master_file.h"
#include "core/rules/place_helpers.h"
#include "platform/context_help.h"
#include "platform/window_helpers.h"

namespace quillo {

namespace {

// The text of a box with no choice; ResetForm and the click handlers put it back whenever a pick
// is cancelled or refused.
constexpr char kEmptyBox[] = " . . . ";

constexpr char kRules[] =
    "Only records assigned directly to the Current Place are changed; records of places "
    "linked below it stay where they are.\n"
    "When a Current Key Word is chosen, a record must also hold it in its comment, as a word of "
    "its own (any letter case).\n"
    "Delete Current Key Word removes that word from the comments of the records changed.\n"
    "A New Key Word is added to the comment of each record changed; where the comment has no "
    "room for it, the record is still moved and is named when the change is done.\n"
    "The records take the New Place's nation and regions.\n"
    "View Current Records lists the records that will be changed, before you Execute.";

// With auto-default off, a button that has focus does not become the target of Enter.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoDefault(false);
  return button;
}

// The boxes are read-only. Their values come only from the pickers, which are opened by the box's
// button or by a press on the box itself (see eventFilter).
QLineEdit* Box(QWidget* parent, const char* name, const char* hint) {
  auto* box = new QLineEdit(kEmptyBox, parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setToolTip(hint);
  box->setMinimumWidth(260);
  return box;
}

}  // namespace

TSwapPlaceForm::TSwapPlaceForm(AppState& state, UiServices& ui, SightingFile& sightings,
                               SwapPlaceHooks hooks, QWidget* parent)
    : QDialog(parent), state_(state), ui_(ui), sightings_(sightings), hooks_(std::move(hooks)) {
  setObjectName("SwapPlaceForm");
  setWindowTitle("Mass Place Change");
  ArgPlaceBtn = Button(this, "ArgPlaceBtn", "Current &Place", "Select records with this Place");
  ArgPlaceEdit = Box(this, "ArgPlaceEdit", "Select records with this Place");
  ArgKeyBtn = Button(this, "ArgKeyBtn", "Current &Key Word", "Select records with this Key Word");
  ArgKeyWordEdit = Box(this, "ArgKeyWordEdit", "Select records with this Key Word");
  DeleteCheckBox = new QCheckBox("&Delete Current Key Word", this);
  DeleteCheckBox->setObjectName("DeleteCheckBox");
  DeleteCheckBox->setToolTip("Delete the Current Key Word from selected records");
  NewPlaceBtn = Button(this, "NewPlaceBtn", "&New Place", "Change selected records to this Place");
  NewPlaceEdit = Box(this, "NewPlaceEdit", "Change selected records to this Place");
  NewKeyWordBtn =
      Button(this, "NewKeyWordBtn", "New Key &Word", "Add this Key Word to selected records");
  NewKeyWordEdit = Box(this, "NewKeyWordEdit", "Add this Key Word to selected records");
  ExecuteBtn = Button(this, "ExecuteBtn", " &Execute", "Modify the selected records");
  ViewBtn = Button(this, "ViewBtn", " &View Current Records", "View the records to be modified");
  CancelBtn = Button(this, "CancelBtn", " &Close", "Cancel this operation");
  HelpBtn = Button(this, "HelpBtn", " &Help", "Get me some help!");
  Memo1 = new QPlainTextEdit(QString::fromLatin1(kRules), this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setFocusPolicy(Qt::NoFocus);
  if (ui.LargeFonts) ApplyLargeFont(this);

  auto* grid = new QGridLayout;
  // A fresh label is built for each use, because one widget can occupy only one grid cell.
  auto required = [this] {
    auto* label = new QLabel("Required", this);
    label->setStyleSheet("color: maroon;");
    return label;
  };
  grid->addWidget(ArgPlaceBtn, 0, 0);
  grid->addWidget(ArgPlaceEdit, 0, 1);
  grid->addWidget(required(), 0, 2);
  grid->addWidget(ArgKeyBtn, 1, 0);
  grid->addWidget(ArgKeyWordEdit, 1, 1);
  grid->addWidget(DeleteCheckBox, 2, 1);
  grid->addWidget(NewPlaceBtn, 3, 0);
  grid->addWidget(NewPlaceEdit, 3, 1);
  grid->addWidget(required(), 3, 2);
  grid->addWidget(NewKeyWordBtn, 4, 0);
  grid->addWidget(NewKeyWordEdit, 4, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ExecuteBtn);
  buttons->addWidget(ViewBtn);
  buttons->addStretch();
  buttons->addWidget(HelpBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Memo1, 1);
  layout->addLayout(buttons);
  resize(560, 370);

  // The filter turns a mouse press on any of these four boxes into a click on the matching button.
  for (QLineEdit* box : {ArgPlaceEdit, ArgKeyWordEdit, NewPlaceEdit, NewKeyWordEdit})
    box->installEventFilter(this);
  connect(ArgPlaceBtn, &QPushButton::clicked, this, [this] { ArgPlaceBtnClick(); });
  connect(ArgKeyBtn, &QPushButton::clicked, this, [this] { ArgKeyBtnClick(); });
  connect(NewPlaceBtn, &QPushButton::clicked, this, [this] { NewPlaceBtnClick(); });
  connect(NewKeyWordBtn, &QPushButton::clicked, this, [this] { NewKeyWordBtnClick(); });
  connect(DeleteCheckBox, &QCheckBox::toggled, this,
          [this](bool checked) { choice_.delete_current = checked; });
  connect(ExecuteBtn, &QPushButton::clicked, this, [this] { ExecuteBtnClick(); });
  connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  ResetForm();
}

void TSwapPlaceForm::ResetForm() {
  // The choice is cleared first, and then the boxes and the check box are set to match it.
  choice_ = MassPlaceChoice{};
  for (QLineEdit* box : {ArgPlaceEdit, ArgKeyWordEdit, NewPlaceEdit, NewKeyWordEdit})
    box->setText(kEmptyBox);
  DeleteCheckBox->setChecked(false);
  ArgPlaceBtn->setFocus();
}

bool TSwapPlaceForm::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse presses on the four boxes are handled. Returning true consumes the press so the box
  // does not act on it; everything else goes to QDialog.
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == ArgPlaceEdit)
      ArgPlaceBtnClick();
    else if (watched == ArgKeyWordEdit)
      ArgKeyBtnClick();
    else if (watched == NewPlaceEdit)
      NewPlaceBtnClick();
    else if (watched == NewKeyWordEdit)
      NewKeyWordBtnClick();
    else
      return QDialog::eventFilter(watched, event);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

int TSwapPlaceForm::PickPlace(bool current) {
  SaveMasterIfChanged(state_, ui_);
  // A missing picker counts as a cancel: 0 is returned, and the caller stores 0.
  const int place = hooks_.PickPlace ? hooks_.PickPlace() : 0;
  if (place == 0) return 0;
  // The current and new places are checked by different rules. On a refusal the reason is shown,
  // CurPlace is cleared (the picker also leaves its choice there), and 0 is returned, so the box
  // goes back to empty.
  const std::string why =
      current ? CurrentPlaceRefusal(state_, place) : NewPlaceRefusal(state_, place);
  if (!why.empty()) {
    ui_.ShowMess(why);
    state_.CurPlace = 0;
    return 0;
  }
  return place;
}

std::string TSwapPlaceForm::PickKeyWord() {
  // The picked word passes through PadKeyWord. Without a picker the result is empty, which the
  // click handlers show as no choice.
  return hooks_.PickKeyWord ? PadKeyWord(hooks_.PickKeyWord()) : std::string();
}

void TSwapPlaceForm::ArgPlaceBtnClick() {
  // The value is narrowed to int16_t to match choice_'s field; a cancelled or refused pick stores
  // 0.
  choice_.SwapCurrentPlace = static_cast<int16_t>(PickPlace(true));
  // Only a slot above 0 is shown by its name; any other result from FindPlace shows the empty
  // text.
  const int slot = FindPlace(state_.Places, choice_.SwapCurrentPlace);
  ArgPlaceEdit->setText(slot > 0 ? DisplayText(state_.Places[slot].name) : kEmptyBox);
}

void TSwapPlaceForm::NewPlaceBtnClick() {
  choice_.SwapNewPlace = static_cast<int16_t>(PickPlace(false));
  const int slot = FindPlace(state_.Places, choice_.SwapNewPlace);
  NewPlaceEdit->setText(slot > 0 ? DisplayText(state_.Places[slot].name) : kEmptyBox);
}

void TSwapPlaceForm::ArgKeyBtnClick() {
  choice_.SwapCurrentKeyWord = PickKeyWord();
  ArgKeyWordEdit->setText(choice_.SwapCurrentKeyWord.empty()
                              ? QString(kEmptyBox)
                              : DisplayText(choice_.SwapCurrentKeyWord));
}

void TSwapPlaceForm::NewKeyWordBtnClick() {
  choice_.SwapNewKeyWord = PickKeyWord();
  NewKeyWordEdit->setText(choice_.SwapNewKeyWord.empty() ? QString(kEmptyBox)
                                                         : DisplayText(choice_.SwapNewKeyWord));
}

void TSwapPlaceForm::ExecuteBtnClick() {
  // Used when hooks_.Nations is null: SelectNation sets the code to ".." and returns false, and
  // OpenNotice returns false, so no question reaches the user.
  class AskNothing : public NationPicker {
   public:
    bool SelectNation(std::string&, std::string& code, std::string&) override {
      code = "..";
      return false;
    }
    bool OpenNotice(const std::string&) override { return false; }
  } ask_nothing;
  // From the work's first moment its buttons are greyed: the work lets no
  // input through until its end.
  bool greyed = false;
  // The first progress call greys the buttons and repaints at once. Later calls return early,
  // because greyed stays set.
  auto grey = [this, &greyed](int, const std::string&) {
    if (greyed) return;
    greyed = true;
    EnableButtons(false);
    repaint();
  };
  ExecuteMassPlaceChange(state_, ui_, sightings_, hooks_.Nations ? *hooks_.Nations : ask_nothing,
                         choice_, grey);
  // The buttons are re-enabled after the call whether or not the hook ever greyed them.
  EnableButtons(true);
}

void TSwapPlaceForm::EnableButtons(bool enabled) {
  for (QPushButton* button : {ArgPlaceBtn, ArgKeyBtn, NewPlaceBtn, NewKeyWordBtn, ExecuteBtn,
                              ViewBtn, CancelBtn, HelpBtn})
    button->setEnabled(enabled);
}

void TSwapPlaceForm::ViewBtnClick() {
  // A Current Place is needed to list records; the key word may be empty.
  if (choice_.SwapCurrentPlace == 0) {
    ui_.ShowMess("You must have a Current Place selected to view selected records");
    return;
  }
  // A missing hook is reported in the same way as a listing that failed.
  if (!hooks_.ListRecords ||
      !hooks_.ListRecords(choice_.SwapCurrentPlace, choice_.SwapCurrentKeyWord))
    ui_.ShowMess("PSwap List failed");
}

// The rules text is shown instead when context help cannot be opened.
void TSwapPlaceForm::HelpBtnClick() {
  // The guide's section on the change, as F1 opens it.
  if (!ShowContextHelp(this)) ui_.ShowInfo(kRules);
}

}  // namespace quillo
