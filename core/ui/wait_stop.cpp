/*
 * Scoped guards over UiServices: each constructor raises the busy window, the Cancel offer or the
 * cannot-stop notice only when it is not raised already, and remembers that it did. Each
 * destructor lowers only what its own constructor raised, so a work nested in another leaves the
 * outer one's window and offers in place.
 */
#include "core/ui/wait_stop.h"

#include <cassert>

namespace quillo {

StoppableWork::StoppableWork(UiServices& ui, const std::string& what) : ui_(ui) {
  assert(!what.empty() && "a stoppable work says what it does");
  put_busy_up_ = !ui_.BusyShown();
  if (put_busy_up_)
    ui_.WaitOn(what);
  else
    ui_.WaitStage(what);
  // A work inside another that offers Cancel already stops with it.
  offered_here_ = !ui_.WaitCancelOffered();
  if (offered_here_) ui_.OfferWaitCancel(true);
}

StoppableWork::~StoppableWork() {
  if (offered_here_) ui_.OfferWaitCancel(false);
  if (put_busy_up_) ui_.WaitOff();
}

bool StoppableWork::Stopped() {
  // Once WaitCancelled has answered true, the window is not asked again.
  if (!stopped_) stopped_ = ui_.WaitCancelled();
  return stopped_;
}

UnstoppableWork::UnstoppableWork(UiServices& ui) : ui_(ui) {
  said_here_ = !ui_.WaitCannotStopSaid();
  if (said_here_) ui_.SayWaitCannotStop(true);
}

UnstoppableWork::~UnstoppableWork() {
  if (said_here_) ui_.SayWaitCannotStop(false);
}

}  // namespace quillo
