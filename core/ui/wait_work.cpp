#include "core/ui/wait_work.h"

#include <algorithm>
#include <utility>

namespace quillo {

WaitWork::WaitWork(UiServices& ui, std::vector<WaitWorkStage> stages, WaitWorkFollower follow)
    : ui_(ui), stages_(std::move(stages)), follow_(std::move(follow)), outer_(ui.work_) {
  Start(stages_.empty() ? std::string() : stages_.front().name);
}

WaitWork::WaitWork(UiServices& ui, const std::string& what, std::vector<WaitWorkStage> stages,
                   WaitWorkFollower follow)
    : ui_(ui), stages_(std::move(stages)), follow_(std::move(follow)), outer_(ui.work_) {
  Start(what);
}

void WaitWork::Start(const std::string& what) {
  if (outer_) {
    from_ = outer_->stage_from_;
    to_ = outer_->stage_to_;
    outer_stage_ = ui_.stage_;
  }
  // Until the work names its first stage, a pass moves nothing.
  stage_from_ = stage_to_ = from_;
  if (outer_) {
    ui_.work_ = this;
    return;
  }
  // The window that started the work follows it from before the busy
  // window shows: its buttons are greyed by then.
  put_busy_up_ = !ui_.BusyShown();
  Follow(0, put_busy_up_ ? what : ui_.stage_);
  if (put_busy_up_) ui_.WaitOn(what);
  ui_.work_ = this;
  ui_.work_permille_ = 0;
  ui_.meter_percent_ = 0;
  ui_.meter_visible_ = true;
  ui_.PresentMeter(true, 0);
  // The busy window and its meter are drawn before the work goes on.
  ui_.ProcessPendingEvents();
}

WaitWork::~WaitWork() {
  ui_.work_ = outer_;
  if (outer_) {
    // This work filled the outer stage under way.
    ui_.PresentWorkMeter(to_);
    ui_.WaitStage(outer_stage_);
    return;
  }
  ui_.meter_visible_ = false;
  ui_.meter_percent_ = 0;
  ui_.work_permille_ = 0;
  ui_.PresentMeter(false, 0);
  if (put_busy_up_) {
    ui_.WaitOff();
  } else {
    ui_.WaitStage(std::string());
  }
}

bool WaitWork::Enter(const std::string& name) {
  bool part = false;
  const auto stage =
      std::find_if(stages_.begin(), stages_.end(), [&name, &part](const WaitWorkStage& s) {
        if (s.name == name) return true;
        part = name.size() > s.name.size() + 2 && name.compare(0, s.name.size(), s.name) == 0 &&
               name.compare(s.name.size(), 2, ": ") == 0;
        return part;
      });
  if (stage == stages_.end()) return false;
  const int at = static_cast<int>(stage - stages_.begin());
  if (part && at == current_) return true;
  current_ = at;
  // The stage shares what is left of the meter with the stages after it,
  // from where the meter stands: a stage that ended early, or was left out,
  // leaves its share to the others, and the meter never goes back.
  int64_t left = 0;
  for (auto later = stage; later != stages_.end(); ++later)
    left += std::max<int64_t>(later->weight, 0);
  const int start = std::clamp(ui_.work_permille_, from_, to_);
  const int64_t weight = std::max<int64_t>(stage->weight, 0);
  stage_from_ = start;
  stage_to_ = start + static_cast<int>(left > 0 ? (to_ - start) * weight / left : 0);
  return true;
}

void WaitWork::Finish() {
  if (ui_.work_ == this) ui_.PresentWorkMeter(to_);
}

void WaitWork::Reweigh(const std::string& name, int64_t weight) {
  for (WaitWorkStage& stage : stages_)
    if (stage.name == name) stage.weight = weight;
}

void WaitWork::Follow(int percent, const std::string& stage) const {
  for (const WaitWork* work = this; work; work = work->outer_)
    if (work->follow_) work->follow_(percent, stage);
}

}  // namespace quillo
