#pragma once
// A ScriptedUi that also keeps every presentation of the busy window's meter
// and counts the event pumps, for tests of what long work shows while it runs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scripted_ui.h"

namespace quillo::test {

class MeterLog : public ScriptedUi {
 public:
  struct Presented {
    bool visible;
    int percent;
    bool busy;          // the busy window was up
    std::string stage;  // the stage the busy window named
  };
  std::vector<Presented> presented;
  int pumps = 0;
  // Every stage the busy window was given to name, in order ("" for none).
  std::vector<std::string> stages;
  // Runs at every presentation of the meter: a test looks at the windows.
  std::function<void(const Presented&)> on_meter;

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
  // The stages named, without the empty names between them.
  std::vector<std::string> NamedStages() const {
    std::vector<std::string> named;
    for (const std::string& stage : stages)
      if (!stage.empty()) named.push_back(stage);
    return named;
  }
  // The stages named, each once however often its count was told: the count
  // after a stage ("<stage>: 1,234 of 5,678 records") left off.
  std::vector<std::string> StagesWithoutCounts() const {
    std::vector<std::string> named;
    for (const std::string& stage : NamedStages()) {
      const std::string name = WithoutCount(stage);
      if (named.empty() || named.back() != name) named.push_back(name);
    }
    return named;
  }
  // The stage's name without the count told after it, if any.
  static std::string WithoutCount(const std::string& stage) {
    const size_t of = stage.rfind(" of ");
    const size_t colon = stage.rfind(": ", of);
    if (of == std::string::npos || colon == std::string::npos) return stage;
    for (size_t i = colon + 2; i < of; ++i)
      if (!(stage[i] >= '0' && stage[i] <= '9') && stage[i] != ',') return stage;
    return colon + 2 < of ? stage.substr(0, colon) : stage;
  }
  // The visible percents the meter showed while the stage was named, with
  // or without its count.
  std::vector<int> PercentsUnder(const std::string& stage) const {
    std::vector<int> percents;
    for (const Presented& p : presented)
      if (p.visible && p.busy && WithoutCount(p.stage) == stage) percents.push_back(p.percent);
    return percents;
  }
  // The visible percents the meter showed while the stage was named.
  std::vector<int> PercentsIn(const std::string& stage) const {
    std::vector<int> percents;
    for (const Presented& p : presented)
      if (p.visible && p.busy && p.stage == stage) percents.push_back(p.percent);
    return percents;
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
    presented.push_back({visible, percent, BusyShown(), stage_});
    if (on_meter) on_meter(presented.back());
    ScriptedUi::PresentMeter(visible, percent);
  }
  void PresentStage(const std::string& name) override {
    stages.push_back(name);
    stage_ = name;
  }
  void PumpEvents() override { ++pumps; }

 private:
  std::string stage_;
};

}  // namespace quillo::test
