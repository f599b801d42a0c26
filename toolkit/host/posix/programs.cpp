// The program group of the POSIX host: the environment, the folder of the running program, the
// PATH folders and what counts as a program in them, and child programs started by posix_spawn
// (never through a shell) and waited for, in the caller's process group or as a job of their own.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "host/posix/job.h"
#include "host/posix/posixhost.h"
#include "host/posix/signals.h"
#include "host/posix/syscalls.h"
#include "toolkit/failure.h"

extern char** environ;

namespace toolkit::host {

namespace {

// While a child runs, the parent ignores the keyboard's interrupt and quit signals, as system()
// does: they are the child's to take. The previous handlers (the console's recording ones among
// them) come back exactly as they were.
class ignoredsignals {
 public:
  ignoredsignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedinterrupt_);
    sigaction(SIGQUIT, &ignore, &savedquit_);
  }
  ~ignoredsignals() {
    sigaction(SIGINT, &savedinterrupt_, nullptr);
    sigaction(SIGQUIT, &savedquit_, nullptr);
  }
  ignoredsignals(const ignoredsignals&) = delete;
  ignoredsignals& operator=(const ignoredsignals&) = delete;

 private:
  struct sigaction savedinterrupt_ {};
  struct sigaction savedquit_ {};
};

// The spawn attributes of every child: interrupt and quit back to their defaults, no signal
// blocked, whatever the parent had; for a job, a process group of its own.
class spawnattributes {
 public:
  explicit spawnattributes(bool owngroup) {
    if (int error = posix_spawnattr_init(&attributes_); error != 0) startfailed(error);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (owngroup) {
      posix_spawnattr_setpgroup(&attributes_, 0);
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes_, flags);
  }
  ~spawnattributes() { posix_spawnattr_destroy(&attributes_); }
  spawnattributes(const spawnattributes&) = delete;
  spawnattributes& operator=(const spawnattributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

  // 7 when the system lacked memory or processes, 5 for every other reason.
  [[noreturn]] static void startfailed(int error) {
    fail(error == ENOMEM || error == EAGAIN ? code::outofmemory : code::illegalfunction,
         "runchild");
  }

 private:
  posix_spawnattr_t attributes_;
};

namespace sys = posix::sys;

// How long a child is given to end after the terminating signal has been passed on to it.
constexpr int childgracems = 2000;
constexpr int childpollms = 10;

// The program ends by a signal from outside while its child runs: the child gets the signal too,
// as it would from the terminal, and a moment to end, so that it does not outlive the program on
// the terminal given back. A child that takes no notice is left to itself.
void passon(pid_t child, int signal) {
  sys::kill(child, signal);
  for (int waited = 0; waited < childgracems; waited += childpollms) {
    int status = 0;
    if (sys::waitpid(child, &status, WNOHANG) != 0) return;
    timespec step{0, childpollms * 1000000L};
    ::nanosleep(&step, nullptr);
  }
}

int exitstatus(int waitstatus) {
  if (WIFSIGNALED(waitstatus)) return 128 + WTERMSIG(waitstatus);
  return WEXITSTATUS(waitstatus);
}

}  // namespace

std::optional<std::string> posixhost::environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string posixhost::programdirectory() {
  std::string path(PATH_MAX, '\0');
  ssize_t length = sys::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
    fail(code::illegalfunction, "programdirectory");
  path.resize(static_cast<std::size_t>(length));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) fail(code::illegalfunction, "programdirectory");
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string posixhost::siblingprogram(const std::string& name) {
  std::string directory = programdirectory();
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::vector<std::string> posixhost::programfolders() {
  // What execvp searches when PATH is unset.
  std::string path = environment("PATH").value_or("/bin:/usr/bin");
  std::vector<std::string> folders;
  for (std::size_t start = 0;;) {
    std::size_t colon = path.find(':', start);
    std::string folder = path.substr(start, colon - start);
    folders.push_back(folder.empty() ? "." : folder);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return folders;
}

std::vector<std::string> posixhost::programendings() {
  return {""};
}

bool posixhost::isprogram(const std::string& path) {
  struct stat status {};
  return sys::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         sys::access(path.c_str(), X_OK) == 0;
}

namespace {

// argv for the spawn: the program's path first, then the arguments, then the end.
std::vector<char*> argumentvector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

pid_t start(const std::string& program, std::vector<char*>& argv,
            const posix_spawn_file_actions_t* actions, const spawnattributes& attributes) {
  pid_t child = 0;
  // glibc reports a failed exec of the child here, so a missing program is an error now.
  if (int error = sys::posix_spawn(&child, program.c_str(), actions, attributes.get(), argv.data(),
                                   environ);
      error != 0)
    spawnattributes::startfailed(error);
  return child;
}

}  // namespace

int posixhost::runchild(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = argumentvector(program, arguments);
  // A signal that came since the last wait ends the program before anything more is started.
  posix::endifsignalled();
  spawnattributes attributes(false);
  ignoredsignals ignored;
  pid_t child = start(program, argv, nullptr, attributes);

  // Looked for before each wait too: the signal may have come before the wait began.
  int status = 0;
  for (;;) {
    if (outsideend end = posix::takerecordedend(); end != outsideend::none) {
      passon(child, posix::signalof(end));
      throw programend{posix::endstatusof(end), end};
    }
    if (sys::waitpid(child, &status, 0) >= 0) break;
    if (errno != EINTR) fail(code::illegalfunction, "runchild");
  }
  return exitstatus(status);
}

int posixhost::runjob(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = argumentvector(program, arguments);
  posix::endifsignalled();
  spawnattributes attributes(true);
  posix::job job;
  ignoredsignals ignored;
  job.started(start(program, argv, job.actions(), attributes));
  return exitstatus(job.wait());
}

}  // namespace toolkit::host
