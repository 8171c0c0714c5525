#include "core/ui/wait_meter_pass.h"

namespace quillo {

WaitMeterPass::WaitMeterPass(UiServices& ui, int64_t total) : ui_(ui) {
  ui_.WaitMeterTotal = total;
  ui_.ShowWaitMeter(true);
  ui_.ProcessPendingEvents();
}

WaitMeterPass::~WaitMeterPass() {
  ui_.ShowWaitMeter(false);
}

bool WaitMeterPass::Step(int64_t done) {
  const int percent = WaitMeterPercent(done, ui_.WaitMeterTotal);
  if (percent == shown_percent_) return false;
  shown_percent_ = percent;
  ui_.SetWaitMeter(done);
  ui_.ProcessPendingEvents();
  return true;
}

}  // namespace quillo
