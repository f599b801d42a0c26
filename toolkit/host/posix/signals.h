// Ends from outside (SIGTERM, SIGHUP, SIGINT) as the blocking calls of the POSIX host meet them,
// and the stops (SIGTSTP).
// The console's handler only records the signal (terminal.cpp) and does not restart the call it
// interrupts; the call then ends the program in its orderly way (its files written out, the
// terminal given back, the signal raised again) instead of waiting on.
#pragma once

#include <cerrno>

#include "toolkit/failure.h"

namespace toolkit::host::posix {

// The signal of each end from outside, and the end of each signal (none for another signal).
int signalof(outsideend end);
outsideend endof(int signal);

// The exit status of a program ended so, as a shell reports it: 128 + the signal.
inline int endstatusof(outsideend end) {
  constexpr int signalexitbase = 128;
  return signalexitbase + signalof(end);
}

// The end that a recorded signal asks for, none when no signal came; taken once.
outsideend takerecordedend() noexcept;

// A stop from outside came since this was last asked (SIGTSTP with the console open).
bool takestoprequest() noexcept;

// Stops the program by the signal as it stops by default, whatever handler is in force; returns
// once continued (at once where no shell's job control can stop it).
void stopbysignal(int signal);

// Ends the program as the recorded signal asks, if one came.
inline void endifsignalled() {
  if (outsideend end = takerecordedend(); end != outsideend::none)
    throw programend{endstatusof(end), end};
}

// Makes a blocking call, again after an interruption that recorded no end from outside.
template <class Call>
auto uninterrupted(Call&& call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    endifsignalled();
  }
}

}  // namespace toolkit::host::posix
