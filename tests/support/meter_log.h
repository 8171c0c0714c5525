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
  // The visible percents cut where the meter starts again: one run of
  // rising percents for each time it filled.
  std::vector<std::vector<int>> Passes() const {
    std::vector<std::vector<int>> passes;
    for (int percent : VisiblePercents()) {
      if (passes.empty() || percent < passes.back().back()) passes.emplace_back();
      passes.back().push_back(percent);
    }
    return passes;
  }

 protected:
  void PresentMeter(bool visible, int percent) override {
    presented.push_back({visible, percent, BusyShown()});
    ScriptedUi::PresentMeter(visible, percent);
  }
  void PumpEvents() override { ++pumps; }
};

}  // namespace quillo::test
