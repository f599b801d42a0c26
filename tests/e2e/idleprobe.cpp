// The idle probe: a process's current system call and its context switches, read from /proc.
#include "idleprobe.h"

#include <sys/syscall.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace e2e {

namespace {

// Is the system call this one, with the arguments that mean "wait for input without a limit"?
bool waitsforinput(long number, const unsigned long long (&arg)[6]) {
  if (number == SYS_read) return arg[0] == 0;
#ifdef SYS_poll
  if (number == SYS_poll) return arg[1] >= 1 && static_cast<int>(arg[2]) < 0;
#endif
  if (number == SYS_ppoll) return arg[1] >= 1 && arg[2] == 0;
#ifdef SYS_select
  if (number == SYS_select) return arg[4] == 0;
#endif
  if (number == SYS_pselect6) return arg[4] == 0;
#ifdef SYS_epoll_wait
  if (number == SYS_epoll_wait) return static_cast<int>(arg[3]) < 0;
#endif
  if (number == SYS_epoll_pwait) return static_cast<int>(arg[3]) < 0;
  return false;
}

}  // namespace

bool blockedoninput(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return false;  // "running"
  unsigned long long arg[6] = {};
  for (auto& value : arg) file >> std::hex >> value;
  return file && waitsforinput(number, arg);
}

long long contextswitches(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  long long total = 0;
  std::string line;
  while (std::getline(file, line))
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:"))
      total += std::atoll(line.substr(line.find(':') + 1).c_str());
  return total;
}

}  // namespace e2e
