#pragma once
// Long work in stages on one meter: a renumbering copies the sighting file,
// rewrites every record, rebuilds the indexes and sets the marks, say. From
// its first moment the busy window is up with its meter at 0. Each stage,
// as the work (or a call it makes: the index rebuild, the marks) names it
// with UiServices::WaitStage, takes its share of the meter, sized by its
// weight, and every pass within the stage fills only that share: the meter
// moves once, up only, over the whole work, and the window names the stage
// under way. Until the work ends only a message takes the busy window down,
// for its life. A work begun inside another fills the stage of the outer one
// that is under way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/ui_services.h"

namespace quillo {

struct WaitWorkStage {
  std::string name;    // as the work names it (wait_stages.h)
  int64_t weight = 1;  // its share of the meter, against the other stages'
};

// Told the meter's percent (0 to 100) and the stage's name whenever either
// changes, so a window's own gauge keeps step with the busy window's.
using WaitWorkFollower = std::function<void(int percent, const std::string& stage)>;

class WaitWork {
 public:
  // The busy window, when the work puts it up, comes up naming the first
  // stage; `what` names the work instead where its first stage may be left
  // out (an opening that finds nothing to rebuild).
  WaitWork(UiServices& ui, std::vector<WaitWorkStage> stages, WaitWorkFollower follow = {});
  WaitWork(UiServices& ui, const std::string& what, std::vector<WaitWorkStage> stages,
           WaitWorkFollower follow = {});
  ~WaitWork();
  WaitWork(const WaitWork&) = delete;
  WaitWork& operator=(const WaitWork&) = delete;

  // The work is done: the meter shows it full before it goes, stages left
  // out or passes without a step (an empty file) notwithstanding.
  void Finish();

  // A stage's weight once the work knows it better (the records a step
  // found to move); it counts from the next stage entered on.
  void Reweigh(const std::string& name, int64_t weight);

 private:
  friend class UiServices;
  // Takes the meter (and puts the busy window up, saying `what`).
  void Start(const std::string& what);
  // Makes the stage named so the one under way, its share of the meter
  // taken from where the meter stands; false when the work has none of that
  // name (the stage under way then stays). A part of a stage ("<stage>:
  // <part>") enters that stage, unless it is the one under way already: the
  // parts share its share.
  bool Enter(const std::string& name);
  void Follow(int percent, const std::string& stage) const;

  UiServices& ui_;
  std::vector<WaitWorkStage> stages_;
  WaitWorkFollower follow_;
  WaitWork* outer_;
  // This work's part of the meter, and that of its stage under way, in
  // thousandths of the whole.
  int from_ = 0, to_ = 1000;
  int stage_from_ = 0, stage_to_ = 0;
  // The stage under way, by its place in stages_; -1 before the first.
  int current_ = -1;
  std::string outer_stage_;
  bool put_busy_up_ = false;
};

}  // namespace quillo
