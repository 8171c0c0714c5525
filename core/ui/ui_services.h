#pragma once
// The shared dialogs every part of the program reports and asks through:
// message, information, Yes/No, attention, three-way choice, retry, and the
// busy window with its meter. The rules (busy window taken down while a
// message shows, the one-shot No default, the choice window's memory) live
// here; a window layer or a test script supplies the Present* primitives.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

class WaitWork;
class GuideWorkScope;

// What the choice window shows for one call of ShowChoice.
struct ChoiceSetup {
  std::string caption;
  std::string hint;  // the hint panel's text, empty for most callers
  std::vector<std::string> items;
  std::string check1_caption, check2_caption;
  bool check1_enabled = false, check2_enabled = false;
  bool check1_checked = false, check2_checked = false;
  int selected = 0;  // 0-based index into items
  // Opened by the user's own command (not a question that breaks in): the
  // keys typed ahead of it are its own.
  bool asked_for = false;
};

// Builds the choice window's contents from the caller's texts and what the
// window held last time (`previous_choice` 1..3, 0 when none).
ChoiceSetup MakeChoiceSetup(const std::string& title, const std::string& item1,
                            const std::string& item2, const std::string& item3,
                            const std::string& check1, const std::string& check2,
                            int previous_choice, bool check1_was_checked, bool check2_was_checked);

// The meter's percent for `count` of `total`: count * 100 / total + 1, as the
// busy window always showed it. A total of 0 or less gives 0 instead of a
// division by zero; 64-bit arithmetic so large counts do not overflow.
int WaitMeterPercent(int64_t count, int64_t total);

// Whether a question gives its answers as "(Y/N)" ("... Re-try? (Y/N) ").
bool AsksYesOrNo(const std::string& text);

// "I/O Error: <code> on <file> <operation> <description>".
std::string IOErrorText(const std::filesystem::path& file, const std::string& operation, int code);

// The answer to a Yes/No question that may also be left with Cancel.
enum class YesNoCancel { kNo, kYes, kCancel };

// Texts are Windows-1252, as stored; a line break is LF followed by CR.
class UiServices {
 public:
  virtual ~UiServices() = default;

  // All long-lived windows exist (set once during start-up).
  bool FormsReady = false;
  // One-shot: the next Confirm opens with No as its default button.
  bool ConfirmNoDefault = false;
  // The screen is not at 96 dots per inch; dialogs use the larger fallback font.
  bool LargeFonts = false;
  // The count that stands for a full meter in the busy window.
  int64_t WaitMeterTotal = 0;

  bool BusyShown() const { return busy_shown_; }

  void ShowMess(const std::string& text);
  void ShowInfo(const std::string& text);
  bool Confirm(const std::string& text);
  // A Yes/No question before work that the user may still decline
  // altogether: Cancel (and Esc) answer kCancel, neither Yes nor No.
  YesNoCancel ConfirmOrCancel(const std::string& text);
  // A question before work that a stray key must not start, its answers
  // buttons named for what each does (two or three). The last one starts
  // nothing ("Cancel"): it has the focus, Enter and Esc press it. The index
  // of the button pressed, from 0.
  int AskAction(const std::string& text, const std::vector<std::string>& buttons);
  void ShowAttention(const std::string& text);
  // 1..3, the position of the chosen item among those shown; 0 when cancelled. The check boxes'
  // states are read afterwards with ChoiceCheck1/ChoiceCheck2.
  // `asked_for`: the user's own command opened it (ChoiceSetup::asked_for).
  int ShowChoice(const std::string& title, const std::string& item1, const std::string& item2,
                 const std::string& item3, const std::string& check1, const std::string& check2,
                 bool asked_for = false);
  bool ChoiceCheck1() const { return check1_checked_; }
  bool ChoiceCheck2() const { return check2_checked_; }
  // A failed step that may succeed when tried again: true to retry, false to
  // cancel. Takes the busy window down like ShowMess. Asked with Retry and
  // Cancel, or with Yes and No when the text asks "(Y/N)" (AsksYesOrNo).
  bool AskRetry(const std::string& text);
  void IOErrorReport(const std::filesystem::path& file, const std::string& operation, int code);

  // Puts the busy window up, saying under its meter what the work does
  // (`what`, from wait_stages.h: "Making the print preview"): no busy
  // window stands without words. Called while it is up, the window names
  // the new work instead; within long work in stages (WaitWork) that name
  // enters the stage of that name.
  void WaitOn(const std::string& what);
  void WaitOff();
  // Callers show the meter before a long loop and hide it afterwards.
  void ShowWaitMeter(bool visible);
  // Long work calls this for every record; the window is redrawn only when
  // the percent it shows changes, so a pass costs at most about a hundred
  // redraws however many records it reads.
  void SetWaitMeter(int64_t count);
  // Lets pending repaints and timers run during long work on this thread;
  // user input waits until the work is done.
  void ProcessPendingEvents() { PumpEvents(); }
  // Long work the user may stop: while offered, the busy window has a Cancel
  // button (Esc presses it). The work asks WaitCancelled between its steps,
  // which lets that button be pressed and tells whether it was since the
  // offer; the work then stops and undoes what it did. Callers withdraw the
  // offer when the work ends.
  void OfferWaitCancel(bool offered);
  bool WaitCancelled();
  bool WaitCancelOffered() const { return cancel_offered_; }
  // Long work that changes the data set and cannot be stopped once under
  // way: while said, the busy window says so where Cancel would stand.
  void SayWaitCannotStop(bool said);
  bool WaitCannotStopSaid() const { return cannot_stop_said_; }
  // Names the stage of long work under way on the busy window ("Copying the
  // sighting file"; wait_stages.h). Within long work in stages (WaitWork)
  // the meter also moves to that stage's share of the whole work. Empty:
  // no stage is named. The name goes when the busy window is taken down.
  void WaitStage(const std::string& name);
  // What the busy window names now (empty: nothing).
  const std::string& WaitStageName() const { return stage_; }

  // The chapter of the user guide about the work under way (its anchor, such
  // as "backup"): the messages and questions shown meanwhile belong to it,
  // and F1 in one opens that chapter. Set for the life of a GuideWorkScope,
  // the innermost counting; empty while none is.
  std::string GuideWork() const { return guide_work_.empty() ? std::string() : guide_work_.back(); }

 protected:
  virtual void PresentMessage(const std::string& text) = 0;
  virtual void PresentInfo(const std::string& text) = 0;
  virtual bool PresentConfirm(const std::string& text, bool no_is_default) = 0;
  // Yes is the default. A layer without a Cancel button answers Yes or No.
  virtual YesNoCancel PresentConfirmCancel(const std::string& text) {
    return PresentConfirm(text, false) ? YesNoCancel::kYes : YesNoCancel::kNo;
  }
  // The index of the button pressed. A layer without this window answers
  // with the last button, which starts nothing.
  virtual int PresentAction(const std::string& /*text*/, const std::vector<std::string>& buttons) {
    return static_cast<int>(buttons.size()) - 1;
  }
  virtual void PresentAttention(const std::string& text) = 0;
  // Returns the 0-based item chosen, or -1 when cancelled; updates the check
  // states in `setup`.
  virtual int PresentChoice(ChoiceSetup& setup) = 0;
  virtual bool PresentRetry(const std::string& text) = 0;
  virtual void PresentBusy(bool shown) = 0;
  virtual void PresentMeter(bool visible, int percent) = 0;
  virtual void PumpEvents() {}
  virtual void PresentCancel(bool /*offered*/) {}
  virtual void PresentCannotStop(bool /*said*/) {}
  // The stage named under the meter; empty hides it.
  virtual void PresentStage(const std::string& /*name*/) {}
  // Takes pending input for the busy window; true once its Cancel was pressed.
  virtual bool PollCancel() { return false; }
  // Work of a chapter of the guide begins (`anchor`) or the innermost ends.
  virtual void PresentGuideWork(const std::string& /*anchor*/, bool /*begins*/) {}

 private:
  // Takes the busy window down for the life of a modal message.
  class BusyPause;
  friend class WaitWork;
  friend class GuideWorkScope;
  // The meter's place for `count` of `total` within the stage under way of
  // long work in stages, in thousandths of the whole.
  int WorkPermille(int64_t count, int64_t total) const;
  // Moves the meter of long work in stages up to `permille`; never down.
  void PresentWorkMeter(int permille);

  bool busy_shown_ = false;
  bool meter_visible_ = false;
  int meter_percent_ = 0;  // what the window shows now
  bool cancel_offered_ = false;
  bool cannot_stop_said_ = false;
  int last_choice_ = 0;
  bool check1_checked_ = false;
  bool check2_checked_ = false;
  std::string stage_;
  // The long work in stages under way (WaitWork), innermost; null for none.
  WaitWork* work_ = nullptr;
  int work_permille_ = 0;                // how far its meter shows, in thousandths
  std::vector<std::string> guide_work_;  // the chapters of the work under way
};

// Names the chapter of the guide that the work from here to the end of the
// scope belongs to, as a command or a step does before its messages.
class GuideWorkScope {
 public:
  GuideWorkScope(UiServices& ui, std::string anchor);
  ~GuideWorkScope();
  GuideWorkScope(const GuideWorkScope&) = delete;
  GuideWorkScope& operator=(const GuideWorkScope&) = delete;

 private:
  UiServices& ui_;
};

}  // namespace quillo
