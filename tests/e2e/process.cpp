// Starting the programs of the end-to-end tests: the program looked up on the PATH that it gets,
// argv and envp built before the fork, and a child that only sets up its files and execs.
#include "process.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

std::string lookup(const std::string& variable, const std::vector<std::string>& environment) {
  for (const auto& entry : environment)
    if (entry.starts_with(variable + "=")) return entry.substr(variable.size() + 1);
  return {};
}

// The program's path as the child's exec will take it: a name without a slash is searched on
// the PATH of the environment that the program gets.
std::string findprogram(const launch& what) {
  if (what.program.find('/') != std::string::npos) return what.program;
  std::stringstream path(lookup("PATH", what.environment));
  std::string folder;
  while (std::getline(path, folder, ':')) {
    std::string candidate = (folder.empty() ? "." : folder) + "/" + what.program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return what.program;
}

// argv and envp prepared before the fork, so that the child only execs or exits.
struct execparts {
  std::string path;
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit execparts(const launch& what) : path(findprogram(what)) {
    strings.push_back(what.program);
    strings.insert(strings.end(), what.arguments.begin(), what.arguments.end());
    std::size_t arguments = strings.size();
    strings.insert(strings.end(), what.environment.begin(), what.environment.end());
    for (std::size_t i = 0; i < strings.size(); ++i)
      (i < arguments ? argv : envp).push_back(strings[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
};

// In the forked child: the signals as a freshly started program has them.
void defaultsignals() {
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void closeabove(int lowest) {
  long highest = ::sysconf(_SC_OPEN_MAX);
  if (highest < 0 || highest > 65536) highest = 65536;
  for (int fd = lowest; fd < highest; ++fd) ::close(fd);
}

}  // namespace

duration patience() {
  if (const char* set = std::getenv("KORAX_E2E_PATIENCE_MS")) return duration(std::atol(set));
  return 20s;
}

std::string ending::describe() const {
  if (!ended) return "still running at the time limit";
  if (exited) return "exit status " + std::to_string(status);
  return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

void broken(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

int millisecondsleft(std::chrono::steady_clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<duration>(deadline - std::chrono::steady_clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

void writeall(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      broken("write to the terminal");
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

void ignorebrokenpipes() {
  ::signal(SIGPIPE, SIG_IGN);
}

pid_t spawn(const launch& what, int in, int out, int err, bool controlling) {
  execparts parts(what);
  pid_t pid = ::fork();
  if (pid < 0) broken("fork");
  if (pid == 0) {
    ::setsid();
    if (controlling && ::ioctl(in, TIOCSCTTY, 0) != 0) ::ioctl(in, TIOCSCTTY, 1);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    closeabove(3);
    defaultsignals();
    if (!what.directory.empty() && ::chdir(what.directory.c_str()) != 0) ::_exit(126);
    ::execve(parts.path.c_str(), parts.argv.data(), parts.envp.data());
    ::_exit(127);
  }
  return pid;
}

int openpidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

ending endingof(int status) {
  ending end;
  end.ended = true;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

}  // namespace e2e
