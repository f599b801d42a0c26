// A child program as a job of its own: its process group, the terminal's foreground handed to it
// and taken back, its stops shared with this program, and its end from outside.
#include "host/posix/job.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "host/posix/signals.h"
#include "host/posix/syscalls.h"
#include "toolkit/failure.h"

namespace toolkit::host::posix {

namespace {

// How long the job is given to end after the terminating signal has reached it (the adapters
// remove their partial results meanwhile), and how long its killed processes may take to go.
constexpr int gracems = 3000;
constexpr int killedms = 2000;
constexpr int pollms = 10;
// How long a keyboard stop may take to reach every process of the job.
constexpr int stoppingms = 500;

long long nowms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Only a controlling terminal has a foreground group to tell.
int controllingterminal() {
  for (int fd : {0, 1, 2})
    if (::tcgetpgrp(fd) >= 0) return fd;
  return -1;
}

bool inforeground(int terminal) {
  return terminal >= 0 && ::tcgetpgrp(terminal) == ::getpgrp();
}

// Sets the terminal's foreground group from the background, where the kernel would stop the
// caller with SIGTTOU unless it is held back.
void setforeground(int terminal, pid_t group) {
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &held, &before);
  ::tcsetpgrp(terminal, group);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// No shell waits on this program's group (its parent is in another session, or in the group
// itself): the kernel then ignores the stops of the group, and nobody would continue it.
bool grouporphaned() {
  pid_t parent = ::getppid();
  return ::getsid(parent) != ::getsid(0) || ::getpgid(parent) == ::getpgrp();
}

#ifdef __linux__
// Whether a process of the group still runs: neither stopped nor ended (from /proc, where the
// state comes before the group: "PID (NAME) STATE PARENT GROUP ...").
bool runsingroup(pid_t group) {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return false;
  bool runs = false;
  while (dirent* entry = ::readdir(processes)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::string path = std::string("/proc/") + entry->d_name + "/stat";
    FILE* stat = ::fopen(path.c_str(), "r");
    if (stat == nullptr) continue;
    char line[512];
    bool read = ::fgets(line, sizeof line, stat) != nullptr;
    ::fclose(stat);
    const char* aftername = read ? ::strrchr(line, ')') : nullptr;
    char state = 0;
    int parent = 0;
    int processgroup = 0;
    if (aftername == nullptr ||
        ::sscanf(aftername, ") %c %d %d", &state, &parent, &processgroup) != 3)
      continue;
    if (processgroup == group && state != 'T' && state != 't' && state != 'Z' && state != 'X') {
      runs = true;
      break;
    }
  }
  ::closedir(processes);
  return runs;
}
#endif

// Until every process of the group has stopped (or a short while has passed). The leader's stop
// is the first the program hears of a keyboard stop; another process of the job, asleep in a
// read of the terminal when the stop came and not yet run since, would still take the line
// typed next, though the terminal is the shell's by then (the kernel checks the foreground only
// where a read begins).
void awaitstopped([[maybe_unused]] pid_t group) {
#ifdef __linux__
  long long deadline = nowms() + stoppingms;
  while (runsingroup(group) && nowms() < deadline) {
    timespec step{0, 1000000L};
    ::nanosleep(&step, nullptr);
  }
#endif
}

}  // namespace

job::job() : terminal_(controllingterminal()) {
#ifdef __linux__
  // The tool's processes whose parent ended before them (a shell starter killed under its
  // interpreter) come to this program rather than to init, so that it can tell when they are gone.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
  posix_spawn_file_actions_init(&actions_);
  if (!inforeground(terminal_)) return;
  handed_ = true;
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 35)
  // Taken by the child itself before its program runs: a tool that reads the terminal at once
  // would otherwise be stopped as a background reader.
  posix_spawn_file_actions_addtcsetpgrp_np(&actions_, terminal_);
#endif
}

job::~job() {
  takebackterminal();
  posix_spawn_file_actions_destroy(&actions_);
}

void job::started(pid_t leader) {
  leader_ = leader;
#if !(defined(__GLIBC__) && __GLIBC_PREREQ(2, 35))
  if (handed_) setforeground(terminal_, leader_);
#endif
}

int job::wait() {
  for (;;) {
    if (outsideend ending = takerecordedend(); ending != outsideend::none) {
      end(signalof(ending));
      takebackterminal();
      throw programend{endstatusof(ending), ending};
    }
    // A stop sent to this program is the job's: its stop then stops this program too.
    if (takestoprequest()) sys::kill(-leader_, SIGTSTP);
    int status = 0;
    pid_t waited = sys::waitpid(leader_, &status, WUNTRACED);
    if (waited < 0) {
      if (errno != EINTR) fail(code::illegalfunction, "runchild");
      continue;
    }
    if (WIFSTOPPED(status)) {
      stopwith(WSTOPSIG(status));
      continue;
    }
    takebackterminal();
    return status;
  }
}

void job::takebackterminal() noexcept {
  if (!handed_) return;
  setforeground(terminal_, ::getpgrp());
  handed_ = false;
}

void job::givetojob() {
  setforeground(terminal_, leader_);
  handed_ = true;
}

void job::stopwith(int stopsignal) {
  // Ctrl-Z stops this program as the job's keyboard stop; a job that read or wrote the terminal
  // from the background has this program wait in the background too.
  bool forterminal = stopsignal == SIGTTIN || stopsignal == SIGTTOU;
  if (!forterminal) awaitstopped(leader_);
  takebackterminal();
  stopbysignal(forterminal ? stopsignal : SIGTSTP);
  // Continued (or not stopped at all, with no shell above to continue it).
  if (inforeground(terminal_)) {
    givetojob();
  } else if (forterminal && grouporphaned()) {
    return;  // it would stop at once again: left stopped for whoever continues it
  }
  sys::kill(-leader_, SIGCONT);
}

void job::end(int signal) {
  sys::kill(-leader_, signal);
  // A stopped job takes the signal only once continued.
  sys::kill(-leader_, SIGCONT);
  bool killed = false;
  long long deadline = nowms() + gracems;
  while (!groupgone()) {
    if (nowms() >= deadline) {
      if (killed) return;  // what is left cannot be ended from here
      sys::kill(-leader_, SIGKILL);
      killed = true;
      deadline = nowms() + killedms;
    }
    timespec step{0, pollms * 1000000L};
    ::nanosleep(&step, nullptr);
  }
}

bool job::groupgone() {
  int status = 0;
  while (sys::waitpid(-leader_, &status, WNOHANG) > 0) {
  }
  return sys::kill(-leader_, 0) != 0 && errno == ESRCH;
}

}  // namespace toolkit::host::posix
