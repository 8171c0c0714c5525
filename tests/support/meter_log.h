#pragma once
// A ScriptedUi that also keeps every presentation of the busy window's meter
// and counts the event pumps, for tests of what long work shows while it runs.
#include <utility>
#include <vector>

#include "tests/support/scripted_ui.h"

namespace quillo::test {

class MeterLog : public ScriptedUi {
 public:
  struct Presented {
    bool visible;
    int percent;
    bool busy;  // the busy window was up
  };
  std::vector<Presented> presented;
  int pumps = 0;

  // The presentations of a visible meter on the busy window.
  std::vector<int> VisiblePercents() const {
    std::vector<int> percents;
    for (const Presented& p : presented)
      if (p.visible && p.busy) percents.push_back(p.percent);
    return percents;
  }
  // The meter went from near empty to full, up only, in at least `steps`
  // presentations.
  bool FilledInSteps(size_t steps) const {
    const std::vector<int> percents = VisiblePercents();
    if (percents.size() < steps) return false;
    for (size_t i = 1; i < percents.size(); ++i)
      if (percents[i] < percents[i - 1]) return false;
    return percents.front() <= 10 && percents.back() >= 100;
  }

 protected:
  void PresentMeter(bool visible, int percent) override {
    presented.push_back({visible, percent, BusyShown()});
    ScriptedUi::PresentMeter(visible, percent);
  }
  void PumpEvents() override { ++pumps; }
};

}  // namespace quillo::test
