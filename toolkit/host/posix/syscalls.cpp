// The system-call table of the POSIX host and its armed failures, both made from the one list of
// calls in syscalls.h.
#include "host/posix/syscalls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace toolkit::host::posix {

namespace {

constexpr syscalltable systemtable = {
#define KORAX_CALL_SYSTEM(name, result, parameters, arguments, failed, releases) \
  .name = [] parameters -> result { return ::name arguments; },
    KORAX_POSIX_SYSCALLS(KORAX_CALL_SYSTEM)
#undef KORAX_CALL_SYSTEM
};

constexpr std::array<std::string_view, static_cast<std::size_t>(call::count)> names = {
#define KORAX_CALL_NAME(name, result, parameters, arguments, failed, releases) #name,
    KORAX_POSIX_SYSCALLS(KORAX_CALL_NAME)
#undef KORAX_CALL_NAME
};

syscalltable table = systemtable;

struct armedfailure {
  long calls = 0;  // calls of this function since it was armed
  long first = 0;  // the first call that fails; 0 when nothing is armed
  long last = 0;
  int error = 0;
};

std::array<armedfailure, static_cast<std::size_t>(call::count)> armed{};

// The errno of the armed failure that this call of `which` meets; 0 when the call goes through.
int armederror(call which) {
  auto& entry = armed[static_cast<std::size_t>(which)];
  if (entry.first == 0) return 0;
  ++entry.calls;
  if (entry.calls < entry.first || entry.calls > entry.last) return 0;
  return entry.error;
}

}  // namespace

std::string_view callname(call which) {
  return names[static_cast<std::size_t>(which)];
}

std::optional<call> callnamed(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<call>(i);
  }
  return std::nullopt;
}

syscalltable& syscalls() {
  return table;
}

void restoresyscalls() {
  table = systemtable;
}

void failcall(call which, int nth, int error, int times) {
  armed[static_cast<std::size_t>(which)] = {0, nth, nth + times - 1, error};
}

long callsmade(call which) {
  return armed[static_cast<std::size_t>(which)].calls;
}

void clearfailures() {
  armed.fill({});
}

namespace sys {

#define KORAX_CALL_SEAM(name, result, parameters, arguments, failed, releases) \
  result name parameters {                                                     \
    int error = armederror(call::name);                                        \
    if (error == 0) return table.name arguments;                               \
    if (releases) (void)table.name arguments;                                  \
    errno = error;                                                             \
    return failed;                                                             \
  }
KORAX_POSIX_SYSCALLS(KORAX_CALL_SEAM)
#undef KORAX_CALL_SEAM

}  // namespace sys

}  // namespace toolkit::host::posix
