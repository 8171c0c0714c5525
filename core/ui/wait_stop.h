#pragma once
// Long work and the user's wish to stop it.
//
// Work that only reads, or writes a file of its own that is put in place
// only once it is whole (a listing, a report, an export, a stream read), may
// be stopped: for its life the busy window offers Cancel, which Esc presses
// too; the work asks between its steps whether it was pressed, and then
// drops what it made, so that nothing half-made is left, and says that it
// was stopped.
//
// Work that rewrites the data set cannot be undone half-way: it says before
// it starts that it cannot be stopped once under way, and while it runs the
// busy window says so where Cancel would stand.
#include <string>

#include "core/ui/ui_services.h"

namespace quillo {

class StoppableWork {
 public:
  // Puts the busy window up, when it is not, and offers Cancel on it; the
  // window names the work (`what`, as WaitOn), also when it was up already.
  StoppableWork(UiServices& ui, const std::string& what);
  // Withdraws the offer (unless a work around this one made it) and takes
  // the busy window down if it put it up.
  ~StoppableWork();
  StoppableWork(const StoppableWork&) = delete;
  StoppableWork& operator=(const StoppableWork&) = delete;

  // Whether the user has asked to stop. Lets the busy window take the
  // input waiting for it, so it is asked between steps, not for every
  // record: when the meter moves, or once a page. Once true, stays true.
  bool Stopped();
  // What the last Stopped() answered, without asking the window again.
  bool WasStopped() const { return stopped_; }

 private:
  UiServices& ui_;
  bool offered_here_ = false;
  bool put_busy_up_ = false;
  bool stopped_ = false;
};

class UnstoppableWork {
 public:
  explicit UnstoppableWork(UiServices& ui);
  ~UnstoppableWork();
  UnstoppableWork(const UnstoppableWork&) = delete;
  UnstoppableWork& operator=(const UnstoppableWork&) = delete;

 private:
  UiServices& ui_;
  bool said_here_ = false;
};

// The sentence a work that rewrites the data set adds to its start question
// or window.
inline constexpr char kCannotBeStopped[] = "Once under way it cannot be stopped.";

}  // namespace quillo
