// A child program run as a job of its own, as a shell runs a command in the foreground: a
// process group that holds everything the child starts (an interpreter, its tool, the tool's
// own children), given the terminal's foreground while it runs, so that the keys and the Ctrl-C
// typed reach the tool and not this program. A stop of the job stops this program with it, so
// that the shell sees the whole job stopped; an end from outside is passed on to the whole group,
// which gets a short grace and is then killed, and this program ends only after the last of the
// group has gone, so that nothing of the job writes after the program has ended.
#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace toolkit::host::posix {

class job {
 public:
  // Ready to start: the terminal found, this program made the one that waits for the orphans
  // the job leaves, so that they can be waited for too.
  job();
  // Takes the terminal back if the job still has it. Never throws.
  ~job();
  job(const job&) = delete;
  job& operator=(const job&) = delete;

  // What the start of the child does before its program runs: it takes the terminal's
  // foreground when this program has it.
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  // The child was started: it leads the job's group.
  void started(pid_t leader);
  // Waits until the child has ended and gives its wait status; the terminal is this program's
  // again. An end from outside meanwhile ends the job and then throws programend.
  int wait();

 private:
  void takebackterminal() noexcept;
  void givetojob();
  void stopwith(int stopsignal);
  // Passes the signal on to the whole group and waits until it has gone: after the grace, by
  // SIGKILL.
  void end(int signal);
  // True once no process of the group is left; reaps those that are this program's children.
  bool groupgone();

  int terminal_ = -1;  // the controlling terminal, -1 when there is none
  bool handed_ = false;
  posix_spawn_file_actions_t actions_;
  pid_t leader_ = 0;
};

}  // namespace toolkit::host::posix
