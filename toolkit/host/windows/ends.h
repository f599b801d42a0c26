// What the console group (console.cpp) shares with the wait for a child (programs.cpp): whether
// a child runs, which makes the console's interrupt keys the child's, and the end from outside
// that the control handler recorded, with the event it sets then.
#pragma once

#include <windows.h>

#include <atomic>

#include "toolkit/failure.h"

namespace toolkit::host {

extern std::atomic<bool> childrunning;
outsideend recordedend();
HANDLE endevent();

}  // namespace toolkit::host
