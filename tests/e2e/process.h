// Starting a program for the end-to-end tests and telling how it ended: what to start and where,
// the start itself (a session of its own, the given standard files, nothing else inherited), and
// the waits, which always have a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using duration = std::chrono::milliseconds;

// How long a test waits for what it expects before it gives up (generous, for sanitizer builds
// on a busy machine). KORAX_E2E_PATIENCE_MS overrides it.
duration patience();

// What to start, and where.
struct launch {
  std::string program;                   // a path, or a name looked up on the PATH of `environment`
  std::vector<std::string> arguments;    // argv[1] onward
  std::vector<std::string> environment;  // the whole environment, NAME=value
  std::string directory;                 // working directory
};

// How a program ended.
struct ending {
  bool ended = false;  // false: still running when the time limit was reached
  bool exited = false;
  int status = 0;  // exit status when exited
  int signal = 0;  // terminating signal otherwise
  std::string describe() const;
};

// --- for the harness's own files

// Fails the test run with the call that went wrong and errno's text.
[[noreturn]] void broken(const std::string& what);

// The milliseconds left until `deadline`, 0 once it has passed.
int millisecondsleft(std::chrono::steady_clock::time_point deadline);

// Writes all of `bytes`, again after an interruption.
void writeall(int fd, std::string_view bytes);

// Writing into a pipe whose reader has gone must fail, not end the test.
void ignorebrokenpipes();

// Starts the program in a session of its own, with `in`, `out` and `err` as its standard input,
// output and error and no other descriptor, the signals as a fresh program has them; with
// `controlling` its standard input becomes its controlling terminal. argv and envp are prepared
// before the fork, so that the child only execs or exits (126: no such directory, 127: no exec).
pid_t spawn(const launch& what, int in, int out, int err, bool controlling);

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int openpidfd(pid_t pid);

// The ending that a wait status tells.
ending endingof(int status);

}  // namespace e2e
