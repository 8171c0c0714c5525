#include "core/ui/ui_services.h"

#include <algorithm>
#include <cassert>

#include "core/text/path_text.h"
#include "core/ui/wait_work.h"

namespace quillo {

// Long work in stages keeps the busy window up against WaitOff: a message
// takes it down all the same, and puts it back as it was.
class UiServices::BusyPause {
 public:
  explicit BusyPause(UiServices& ui) : ui_(ui), was_busy_(ui.busy_shown_) {
    if (!was_busy_) return;
    ui_.busy_shown_ = false;
    ui_.PresentBusy(false);
  }
  ~BusyPause() {
    if (!was_busy_) return;
    ui_.busy_shown_ = true;
    ui_.PresentBusy(true);
  }

 private:
  UiServices& ui_;
  bool was_busy_;
};

GuideWorkScope::GuideWorkScope(UiServices& ui, std::string anchor) : ui_(ui) {
  ui_.guide_work_.push_back(std::move(anchor));
  ui_.PresentGuideWork(ui_.guide_work_.back(), true);
}

GuideWorkScope::~GuideWorkScope() {
  ui_.guide_work_.pop_back();
  ui_.PresentGuideWork(ui_.GuideWork(), false);
}

ChoiceSetup MakeChoiceSetup(const std::string& title, const std::string& item1,
                            const std::string& item2, const std::string& item3,
                            const std::string& check1, const std::string& check2,
                            int previous_choice, bool check1_was_checked, bool check2_was_checked) {
  ChoiceSetup setup;
  setup.caption = title;
  if (title == "Checklist Notations") {
    setup.hint =
        "For a Palm Checklist select:\n\r   No Checkmark Boxes\n\r   No Sighted Markers\n\r"
        "   No Endemic Markers";
  }
  setup.check1_enabled = !check1.empty();
  setup.check1_caption = setup.check1_enabled ? check1 : " Not used";
  setup.check1_checked = check1_was_checked;
  setup.check2_enabled = !check2.empty();
  setup.check2_caption = setup.check2_enabled ? check2 : " Not used";
  setup.check2_checked = setup.check2_enabled && check2_was_checked;

  for (const std::string* item : {&item1, &item2, &item3})
    if (!item->empty()) setup.items.push_back(*item);
  // The window keeps its radio position from last time; without a third item
  // a kept third position falls back to the first.
  int choice = previous_choice;
  if (item3.empty() && choice == 3) choice = 1;
  if (choice < 1 || choice > static_cast<int>(setup.items.size())) choice = 1;
  setup.selected = choice - 1;
  return setup;
}

int WaitMeterPercent(int64_t count, int64_t total) {
  if (total <= 0) return 0;
  return static_cast<int>(count * 100 / total + 1);
}

bool AsksYesOrNo(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end != std::string::npos && end >= 4 && text.compare(end - 4, 5, "(Y/N)") == 0;
}

std::string IOErrorText(const std::filesystem::path& file, const std::string& operation, int code) {
  std::string description;
  switch (code) {
    case 100:
      description =
          "Disk read error. Reported by Read on a typed file if you attempt to read past the end "
          "of the file.";
      break;
    case 101:
      description =
          "Disk write error. Reported by CloseFile, Write, WriteIn, or Flush if the disk becomes "
          "full.";
      break;
    case 102:
      description =
          "File not assigned. Reported by Reset, Rewrite, Append, Rename, or Erase if the file "
          "variable has not been assigned a name through a call to Assign or AssignFile.";
      break;
    case 103:
      description =
          "File not open. Reported by CloseFile, Read Write, Seek, Eof, FilePos, FileSize, Flush, "
          "BlockRead, or BlockWrite if the file is not open.";
      break;
    case 104:
      description =
          "File not open for input. Reported by Read, Readln, Eof, Eoln, SeekEof, or SeekEoln on "
          "a text file if the file is not open for input.";
      break;
    case 105:
      description =
          "File not open for output. Reported by Write or Writeln on a text file if you do not "
          "generate a Console application.";
      break;
    case 106:
      description =
          "Invalid numeric format. Reported by Read or Readln if a numeric value read from a text "
          "file does not conform to the proper numeric format.";
      break;
    default:
      description = std::to_string(code) + " Undefined I/O Error returned.";
  }
  return "I/O Error: " + std::to_string(code) + " on " + PathText(file) + " " + operation + " " +
         description;
}

// Before the windows exist a message is still shown (as an information box)
// and a question is still asked: answering Yes unseen could destroy data.
void UiServices::ShowMess(const std::string& text) {
  BusyPause pause(*this);
  if (FormsReady) {
    PresentMessage(text);
  } else {
    PresentInfo(text);
  }
}

void UiServices::ShowInfo(const std::string& text) {
  BusyPause pause(*this);
  PresentInfo(text);
}

bool UiServices::Confirm(const std::string& text) {
  BusyPause pause(*this);
  bool no_is_default = ConfirmNoDefault;
  ConfirmNoDefault = false;
  return PresentConfirm(text, no_is_default);
}

YesNoCancel UiServices::ConfirmOrCancel(const std::string& text) {
  BusyPause pause(*this);
  return PresentConfirmCancel(text);
}

int UiServices::AskAction(const std::string& text, const std::vector<std::string>& buttons) {
  BusyPause pause(*this);
  const int last = static_cast<int>(buttons.size()) - 1;
  const int pressed = PresentAction(text, buttons);
  return pressed < 0 || pressed > last ? last : pressed;
}

void UiServices::ShowAttention(const std::string& text) {
  PresentAttention(text);
}

int UiServices::ShowChoice(const std::string& title, const std::string& item1,
                           const std::string& item2, const std::string& item3,
                           const std::string& check1, const std::string& check2, bool asked_for) {
  ChoiceSetup setup = MakeChoiceSetup(title, item1, item2, item3, check1, check2, last_choice_,
                                      check1_checked_, check2_checked_);
  setup.asked_for = asked_for;
  int chosen = PresentChoice(setup);
  check1_checked_ = setup.check1_checked;
  check2_checked_ = setup.check2_enabled && setup.check2_checked;
  if (chosen < 0 || chosen >= static_cast<int>(setup.items.size())) return 0;
  last_choice_ = chosen + 1;
  return last_choice_;
}

bool UiServices::AskRetry(const std::string& text) {
  BusyPause pause(*this);
  // A question that gives its answers as "(Y/N)" is asked with Yes and No,
  // whose letters answer it: Yes tries again.
  if (AsksYesOrNo(text)) return PresentConfirm(text, false);
  return PresentRetry(text);
}

void UiServices::IOErrorReport(const std::filesystem::path& file, const std::string& operation,
                               int code) {
  ShowInfo(IOErrorText(file, operation, code));
}

void UiServices::WaitOn(const std::string& what) {
  assert(!what.empty() && "a busy window says what the work does");
  // Named before the window shows, so that it comes up with its words.
  // Within long work in stages the name enters the stage of that name.
  WaitStage(what);
  // Long work in stages has the window up already.
  if (work_ && busy_shown_) return;
  busy_shown_ = true;
  PresentBusy(true);
}

void UiServices::WaitOff() {
  // Only the end of long work in stages takes its busy window down.
  if (work_) return;
  busy_shown_ = false;
  PresentBusy(false);
  if (!stage_.empty()) WaitStage(std::string());
}

void UiServices::ShowWaitMeter(bool visible) {
  if (work_) {
    // A pass of long work in stages fills its stage's share of the one
    // meter, which shows from the work's start to its end.
    if (visible && !meter_visible_) {
      meter_visible_ = true;
      PresentMeter(true, meter_percent_);
    }
    return;
  }
  meter_visible_ = visible;
  meter_percent_ = 0;
  PresentMeter(visible, 0);
}

void UiServices::SetWaitMeter(int64_t count) {
  if (work_) {
    PresentWorkMeter(WorkPermille(count, WaitMeterTotal));
    return;
  }
  const int percent = WaitMeterPercent(count, WaitMeterTotal);
  if (percent == meter_percent_) return;
  meter_percent_ = percent;
  PresentMeter(meter_visible_, percent);
}

void UiServices::WaitStage(const std::string& name) {
  if (work_ && work_->Enter(name)) PresentWorkMeter(work_->stage_from_);
  if (name == stage_) return;
  stage_ = name;
  PresentStage(name);
  if (work_) work_->Follow(meter_percent_, stage_);
}

int UiServices::WorkPermille(int64_t count, int64_t total) const {
  const int from = work_->stage_from_, to = work_->stage_to_;
  if (total <= 0) return from;
  const int64_t done = std::clamp<int64_t>(count, 0, total);
  return from + static_cast<int>(static_cast<int64_t>(to - from) * done / total);
}

void UiServices::PresentWorkMeter(int permille) {
  if (permille <= work_permille_) return;
  work_permille_ = permille;
  const int percent = permille / 10;
  if (percent == meter_percent_) return;
  meter_percent_ = percent;
  meter_visible_ = true;
  PresentMeter(true, percent);
  if (work_) work_->Follow(percent, stage_);
}

void UiServices::OfferWaitCancel(bool offered) {
  cancel_offered_ = offered;
  PresentCancel(offered);
}

bool UiServices::WaitCancelled() {
  return cancel_offered_ && PollCancel();
}

void UiServices::SayWaitCannotStop(bool said) {
  cannot_stop_said_ = said;
  PresentCannotStop(said);
}

}  // namespace quillo
