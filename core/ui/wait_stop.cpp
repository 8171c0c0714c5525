#include "core/ui/wait_stop.h"

namespace quillo {

StoppableWork::StoppableWork(UiServices& ui) : ui_(ui) {
  put_busy_up_ = !ui_.BusyShown();
  if (put_busy_up_) ui_.WaitOn();
  // A work inside another that offers Cancel already stops with it.
  offered_here_ = !ui_.WaitCancelOffered();
  if (offered_here_) ui_.OfferWaitCancel(true);
}

StoppableWork::~StoppableWork() {
  if (offered_here_) ui_.OfferWaitCancel(false);
  if (put_busy_up_) ui_.WaitOff();
}

bool StoppableWork::Stopped() {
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
