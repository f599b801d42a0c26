// Redirected runs: the child started with pipes and a file as its standard files, then one loop
// that feeds its input, takes in its standard error and watches for its end.
#include "redirected.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace e2e {

namespace {

using clock = std::chrono::steady_clock;

// The parent's side of a redirected run: the input still to be written, standard error to take
// in, and the child until it has ended.
class redirectedchild {
 public:
  redirectedchild(pid_t pid, int writer, int errors, std::string_view input)
      : pid_(pid), pidfd_(openpidfd(pid)), writer_(writer), errors_(errors), input_(input) {
    ::fcntl(writer_, F_SETFL, O_NONBLOCK);
    if (input_.empty()) closewriter();
  }
  ~redirectedchild() {
    closewriter();
    if (errors_ >= 0) ::close(errors_);
    if (pidfd_ >= 0) ::close(pidfd_);
  }
  redirectedchild(const redirectedchild&) = delete;
  redirectedchild& operator=(const redirectedchild&) = delete;

  // Until the child has ended and closed its standard error, or the deadline has passed.
  void rununtil(clock::time_point deadline) {
    while (!ended_ || errors_ >= 0) {
      if (!ended_) lookforend();
      int left = millisecondsleft(deadline);
      if (left == 0 || !waitonce(left)) break;
    }
  }

  // How the child ended; when it still runs, it is killed and counts as not ended.
  ending finish() {
    if (!ended_) lookforend();
    if (!ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      return ending{};
    }
    return endingof(status_);
  }

  const std::string& errors() const { return errorstext_; }

 private:
  void lookforend() {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  }

  // One wait for any of the three: standard error, room in the input pipe, the child's end.
  // False when there is nothing left to wait for.
  bool waitonce(int left) {
    pollfd ready[3];
    nfds_t count = 0;
    int errorsat = -1, writerat = -1;
    if (errors_ >= 0) ready[errorsat = static_cast<int>(count++)] = {errors_, POLLIN, 0};
    if (writer_ >= 0) ready[writerat = static_cast<int>(count++)] = {writer_, POLLOUT, 0};
    if (!ended_ && pidfd_ >= 0) ready[count++] = {pidfd_, POLLIN, 0};
    if (count == 0) return false;
    // Without a process descriptor, the end of the child is looked for every few milliseconds.
    int wait = (!ended_ && pidfd_ < 0) ? std::min(left, 20) : left;
    if (::poll(ready, count, wait) < 0 && errno != EINTR) broken("poll");
    if (errorsat >= 0 && (ready[errorsat].revents & (POLLIN | POLLHUP)) != 0) takeerrors();
    if (writerat >= 0 && (ready[writerat].revents & (POLLOUT | POLLERR | POLLHUP)) != 0)
      feedinput();
    return true;
  }

  void takeerrors() {
    char buffer[4096];
    ssize_t got = ::read(errors_, buffer, sizeof buffer);
    if (got > 0) {
      errorstext_.append(buffer, static_cast<std::size_t>(got));
    } else {
      ::close(errors_);
      errors_ = -1;
    }
  }

  // As much of the input as the pipe takes; at its end, or when the child is gone, the pipe is
  // closed so that the child reads the end of its input.
  void feedinput() {
    ssize_t done = ::write(writer_, input_.data(), input_.size());
    if (done > 0) input_.remove_prefix(static_cast<std::size_t>(done));
    if (done < 0 && errno != EAGAIN && errno != EINTR) input_ = {};
    if (input_.empty()) closewriter();
  }

  void closewriter() {
    if (writer_ < 0) return;
    ::close(writer_);
    writer_ = -1;
  }

  pid_t pid_;
  int pidfd_;
  int writer_;
  int errors_;
  std::string_view input_;
  std::string errorstext_;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace

redirectedrun runredirected(const launch& what, std::string_view input,
                            const std::string& outputfile, duration limit) {
  ignorebrokenpipes();
  int in[2];
  int err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) broken("pipe");
  int out = ::open(outputfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) broken("open " + outputfile);
  pid_t pid = spawn(what, in[0], out, err[1], false);  // no controlling terminal at all
  ::close(in[0]);
  ::close(err[1]);
  ::close(out);

  redirectedchild child(pid, in[1], err[0], input);
  child.rununtil(clock::now() + limit);
  redirectedrun run;
  run.end = child.finish();
  run.errors = child.errors();
  return run;
}

}  // namespace e2e
