// What the system tells of a running process, for the idle waits of the end-to-end tests: whether
// it is blocked in a wait for input without a time limit (a read of standard input, or a poll,
// select or epoll wait), and its context switches so far, voluntary or not.
#pragma once

#include <sys/types.h>

namespace e2e {

bool blockedoninput(pid_t pid);
long long contextswitches(pid_t pid);

}  // namespace e2e
