/*
 * Drives the busy window's meter for one pass: construction sets the shared WaitMeterTotal and
 * shows the meter, Step redraws, renames the stage and pumps events only when the percent changes,
 * and destruction hides the meter.
 */
#include "core/ui/wait_meter_pass.h"

#include <utility>

#include "core/text/text_helpers.h"

namespace quillo {

WaitMeterPass::WaitMeterPass(UiServices& ui, int64_t total) : ui_(ui) {
  ui_.WaitMeterTotal = total;
  ui_.ShowWaitMeter(true);
  ui_.ProcessPendingEvents();
}

WaitMeterPass::WaitMeterPass(UiServices& ui, int64_t total, std::string stage, const char* one,
                             const char* many)
    : WaitMeterPass(ui, total) {
  stage_ = std::move(stage);
  // The singular only for a total of exactly 1: "1 of 1 record", but "0 of 0 records".
  unit_ = total == 1 ? one : many;
  // Named at once: the window says what the pass does before its first step.
  NameStage(0);
}

void WaitMeterPass::NameStage(int64_t done) {
  ui_.WaitStage(stage_ + ": " + WithThousands(static_cast<long>(done)) + " of " +
                WithThousands(static_cast<long>(ui_.WaitMeterTotal)) + " " + unit_);
}

WaitMeterPass::~WaitMeterPass() {
  ui_.ShowWaitMeter(false);
}

bool WaitMeterPass::Step(int64_t done) {
  const int percent = WaitMeterPercent(done, ui_.WaitMeterTotal);
  // With a total of 200, done 3 gives 3*100/200+1 = 2; later steps that still give 2 return here
  // without redrawing.
  if (percent == shown_percent_) return false;
  shown_percent_ = percent;
  if (!stage_.empty()) NameStage(done);
  ui_.SetWaitMeter(done);
  ui_.ProcessPendingEvents();
  return true;
}

}  // namespace quillo
