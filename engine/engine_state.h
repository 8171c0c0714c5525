#pragma once
// The engine's process-wide result state. Every public engine call starts by
// clearing it and leaves IsamOK/IsamError behind; callers read them right after
// the call. IsamOsFunction/IsamOsError keep the first operating-system failure
// of the call (operation code, errno), for messages and diagnosis.
#include <cstdint>

namespace quillo::engine {

extern bool IsamOK;
extern int IsamError;
extern uint16_t IsamOsFunction;
extern int IsamOsError;
// The latest failing operating-system call, overwritten by every failure.
extern uint16_t LastIoFunction;
extern int LastIoError;
extern bool IsamStarted;

void IsamClearError();
// Copies LastIoFunction/LastIoError into IsamOsFunction/IsamOsError unless a
// failure is kept already.
void SaveFirstOsError();
// IsamOK := false and IsamError := number.
void SetIsamError(int number);

}  // namespace quillo::engine
