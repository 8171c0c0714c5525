/*
 * Declares QtUiServices, the Qt side of UiServices, whose overrides open its windows. The
 * accessors give out the owned windows without their ownership, for code that works on them
 * directly.
 */
#pragma once
// The shared dialogs as real windows.
#include <memory>

#include "core/ui/ui_services.h"

class QWidget;

namespace quillo {

class TActionMess;
class TQloMess;
class TConfirmMess;
class TChoiceForm;
class TXWForm;

class QtUiServices : public UiServices {
 public:
  QtUiServices();
  ~QtUiServices() override;

  // Raw pointers, valid while this object lives; none is null after construction.
  TConfirmMess* ConfirmWindow() const { return confirm_.get(); }
  TActionMess* ActionWindow() const { return action_.get(); }
  TQloMess* MessageWindow() const { return message_.get(); }
  TChoiceForm* ChoiceWindow() const { return choice_.get(); }
  TXWForm* BusyWindow() const { return busy_.get(); }

 protected:
  // Protected: code outside the class hierarchy cannot call these on this type.
  void PresentMessage(const std::string& text) override;
  void PresentInfo(const std::string& text) override;
  bool PresentConfirm(const std::string& text, bool no_is_default) override;
  YesNoCancel PresentConfirmCancel(const std::string& text) override;
  int PresentAction(const std::string& text, const std::vector<std::string>& buttons) override;
  void PresentAttention(const std::string& text) override;
  int PresentChoice(ChoiceSetup& setup) override;
  bool PresentRetry(const std::string& text) override;
  void PresentBusy(bool shown) override;
  void PresentMeter(bool visible, int percent) override;
  void PresentStage(const std::string& name) override;
  void PumpEvents() override;
  void PresentCancel(bool offered) override;
  bool PollCancel() override;
  void PresentGuideWork(const std::string& anchor, bool begins) override;

 private:
  // Declared first, so it is built first and destroyed last of the windows.
  std::unique_ptr<TXWForm> busy_;
  std::unique_ptr<TQloMess> message_;
  std::unique_ptr<TConfirmMess> confirm_;
  std::unique_ptr<TActionMess> action_;
  std::unique_ptr<TChoiceForm> choice_;
  // True while this object has pushed the wait cursor.
  bool cursor_overridden_ = false;
};

}  // namespace quillo
