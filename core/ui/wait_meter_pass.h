#pragma once
// One pass of long work on the busy window's meter: the meter shows with the
// pass's total and moves with every step, and the windows are let repaint
// each time the percent it shows changes. However many steps the pass has,
// it costs about a hundred redraws and event pumps.
#include <cstdint>
#include <string>

#include "core/ui/ui_services.h"

namespace quillo {

class WaitMeterPass {
 public:
  // Shows the meter (the caller has the busy window up) for `total` steps.
  WaitMeterPass(UiServices& ui, int64_t total);
  // A pass that also names itself on the busy window with how far it is:
  // "<stage>: 1,234 of 995,568 records" (`one` and `many` name what is
  // counted). The line is told again only as the meter moves, so it costs
  // no more redraws than the meter.
  WaitMeterPass(UiServices& ui, int64_t total, std::string stage, const char* one,
                const char* many);
  // Hides the meter again.
  ~WaitMeterPass();
  WaitMeterPass(const WaitMeterPass&) = delete;
  WaitMeterPass& operator=(const WaitMeterPass&) = delete;

  // `done` of the total steps are done. True when the meter moved and the
  // windows were let repaint.
  bool Step(int64_t done);

 private:
  void NameStage(int64_t done);

  UiServices& ui_;
  int shown_percent_ = 0;
  std::string stage_, unit_;
};

}  // namespace quillo
