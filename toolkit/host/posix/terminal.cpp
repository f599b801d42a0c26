// The terminal group of the POSIX host: raw keys without signals (termios), the size and its
// changes (SIGWINCH), key waits that block in poll() and wake for a signal from outside through
// a self-pipe, a stop from outside (SIGTSTP) taken at the key wait, and giving the terminal back
// exactly as it was found, even on a crash.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

#include "escapes.h"
#include "host/posix/posixhost.h"
#include "host/posix/signals.h"

namespace toolkit::host {

namespace {

constexpr int keyboardfd = 0;
constexpr int screenfd = 1;

struct terminalstate {
  bool known = false;
  bool inputterminal = false;
  // A terminal that takes escape sequences: not a file, a pipe or a dumb terminal.
  bool outputterminal = false;
  // The keyboard's terminal, for the echo of typed keys when the output goes elsewhere; -1
  // until it is opened, -2 when it cannot be.
  int echofd = -1;
  // The controlling terminal while replies to a query are read from it (standard input being
  // something else), with its modes as they were before.
  int replyfd = -1;
  termios replyoriginal{};
  volatile sig_atomic_t repliesraw = 0;
  bool open = false;
  bool haveoriginal = false;
  termios original{};
  termios raw{};
  // The terminal is in raw mode now (not lent to a child, not given back).
  volatile sig_atomic_t rawactive = 0;
};

terminalstate state;

volatile sig_atomic_t recordedsignal = 0;
volatile sig_atomic_t sizechanged = 0;
// A resize not yet told to a wait for a key, so that a typed line is drawn anew at once.
volatile sig_atomic_t resizenotice = 0;
// A stop from outside not yet taken by a wait for a key (or by the wait for a job).
volatile sig_atomic_t stoprequested = 0;
int wakereader = -1;
int wakewriter = -1;

// Ends the program in an orderly way: recorded, taken at the next key wait.
constexpr int orderlysignals[] = {SIGTERM, SIGHUP, SIGINT};
// End the program at once: the terminal is given back, then the signal takes its course.
constexpr int abruptsignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGPIPE};

struct sigaction orderlybefore[std::size(orderlysignals)];
bool orderlyinstalled[std::size(orderlysignals)];
struct sigaction abruptbefore[std::size(abruptsignals)];
struct sigaction resizebefore;
struct sigaction stopbefore;
bool stopinstalled = false;

// A terminal that cannot take the sequences (an editor's shell buffer, a dumb serial line).
bool dumbterminal() {
  const char* kind = std::getenv("TERM");
  return kind != nullptr && std::strcmp(kind, "dumb") == 0;
}

void detect() {
  if (state.known) return;
  state.known = true;
  state.inputterminal = ::isatty(keyboardfd) == 1;
  state.outputterminal = ::isatty(screenfd) == 1 && !dumbterminal();
}

bool samedevice(int one, int other) {
  struct stat first {};
  struct stat second {};
  if (::fstat(one, &first) != 0 || ::fstat(other, &second) != 0) return false;
  return S_ISCHR(first.st_mode) && first.st_rdev == second.st_rdev;
}

// The terminal open on the descriptor is the program's controlling terminal, the one that
// /dev/tty opens (whose own device number names no terminal in particular).
bool controlling(int fd) {
  return ::tcgetpgrp(fd) >= 0;
}

// Writes all the bytes, waiting for a terminal that takes them slowly; false when a terminating
// signal came meanwhile, which no write may keep waiting.
bool writeall(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    if (recordedsignal != 0) return false;
    ssize_t written = ::write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd ready[2] = {{fd, POLLOUT, 0}, {wakereader, POLLIN, 0}};
      ::poll(ready, wakereader >= 0 ? 2 : 1, -1);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return true;  // a closed or broken output: the console has nowhere to write
    }
  }
  return true;
}

// Wakes a wait for a key (or for writing), from a signal handler.
void wakewait() {
  if (wakewriter < 0) return;
  char wake = 1;
  [[maybe_unused]] auto ignored = ::write(wakewriter, &wake, 1);
}

void recordsignal(int signal) {
  int saved = errno;
  if (recordedsignal == 0) recordedsignal = signal;
  wakewait();
  errno = saved;
}

void recordstop(int) {
  int saved = errno;
  stoprequested = 1;
  wakewait();
  errno = saved;
}

void recordresize(int) {
  int saved = errno;
  sizechanged = 1;
  resizenotice = 1;
  wakewait();
  errno = saved;
}

// Only async-signal-safe calls: the restore is prepared, nothing is built here.
void giveback() {
  if (state.repliesraw != 0) {
    ::tcsetattr(state.replyfd, TCSANOW, &state.replyoriginal);
    state.repliesraw = 0;
  }
  if (state.rawactive != 0) {
    ::tcsetattr(keyboardfd, TCSANOW, &state.original);
    state.rawactive = 0;
  }
  if (state.open && state.outputterminal) {
    [[maybe_unused]] auto ignored =
        ::write(screenfd, escape::resetarea.data(), escape::resetarea.size());
  }
}

void abruptend(int signal, siginfo_t* info, void*) {
  giveback();
  for (std::size_t i = 0; i < std::size(abruptsignals); ++i) {
    if (abruptsignals[i] == signal) ::sigaction(signal, &abruptbefore[i], nullptr);
  }
  // A signal that was sent is sent again, to the action in force before; a fault recurs by
  // itself when the handler returns.
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

void makewakepipe() {
  if (wakereader >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakereader = ends[0];
  wakewriter = ends[1];
}

void drainwakepipe() {
  if (wakereader < 0) return;
  char drained[64];
  while (::read(wakereader, drained, sizeof drained) > 0) {
  }
}

void installorderly() {
  for (std::size_t i = 0; i < std::size(orderlysignals); ++i) {
    if (orderlyinstalled[i]) continue;
    ::sigaction(orderlysignals[i], nullptr, &orderlybefore[i]);
    // A signal the caller had ignored (nohup, a background job) stays ignored.
    orderlyinstalled[i] = orderlybefore[i].sa_handler != SIG_IGN;
    if (!orderlyinstalled[i]) continue;
    struct sigaction record {};
    record.sa_handler = recordsignal;
    sigemptyset(&record.sa_mask);
    ::sigaction(orderlysignals[i], &record, nullptr);
  }
}

void installhandlers() {
  installorderly();
  ::sigaction(SIGTSTP, nullptr, &stopbefore);
  // A caller without job control that ignores the stop keeps it ignored.
  stopinstalled = stopbefore.sa_handler != SIG_IGN;
  if (stopinstalled) {
    struct sigaction record {};
    record.sa_handler = recordstop;
    sigemptyset(&record.sa_mask);
    ::sigaction(SIGTSTP, &record, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = recordresize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, &resizebefore);
  for (std::size_t i = 0; i < std::size(abruptsignals); ++i) {
    struct sigaction abrupt {};
    abrupt.sa_sigaction = abruptend;
    abrupt.sa_flags = SA_SIGINFO;
    sigemptyset(&abrupt.sa_mask);
    ::sigaction(abruptsignals[i], &abrupt, &abruptbefore[i]);
  }
}

void restorehandlers() {
  for (std::size_t i = 0; i < std::size(orderlysignals); ++i) {
    if (orderlyinstalled[i]) ::sigaction(orderlysignals[i], &orderlybefore[i], nullptr);
    orderlyinstalled[i] = false;
  }
  ::sigaction(SIGWINCH, &resizebefore, nullptr);
  for (std::size_t i = 0; i < std::size(abruptsignals); ++i) {
    ::sigaction(abruptsignals[i], &abruptbefore[i], nullptr);
  }
  if (stopinstalled) ::sigaction(SIGTSTP, &stopbefore, nullptr);
  stopinstalled = false;
}

// Raw keys: no signals from Ctrl-C, Ctrl-Z or Ctrl-\, no line editing, no echo, no flow
// control, CR not made LF. Output processing goes off only where the console itself writes CR
// LF to the terminal: plain output ("\n" line ends, through a pipe to a log or to a dumb
// terminal) still needs it.
termios rawfrom(const termios& found, bool keepoutput) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  if (!keepoutput) raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Sets the modes once the output written so far has gone out; when a signal interrupts that
// wait (a terminal that takes no output), at once.
void setmodes(const termios& modes) {
  if (::tcsetattr(keyboardfd, TCSADRAIN, &modes) != 0 && errno == EINTR)
    ::tcsetattr(keyboardfd, TCSANOW, &modes);
}

void setraw() {
  if (!state.haveoriginal) return;
  setmodes(state.raw);
  state.rawactive = 1;
}

void setoriginal() {
  if (!state.haveoriginal || state.rawactive == 0) return;
  setmodes(state.original);
  state.rawactive = 0;
}

long long nowms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The milliseconds left until `deadline` (by nowms), 0 once it has passed.
int msuntil(long long deadline) {
  long long left = deadline - nowms();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` can be read without blocking (data), for at most `wait` milliseconds (-1: no
// limit); a recorded signal wakes the wait through the wake pipe. Nullopt when the wait ended for
// nothing the caller must know of (EINTR, the wake pipe drained), so that it looks again.
std::optional<readstatus> waitreadable(int fd, int wait) {
  pollfd watched[2] = {{fd, POLLIN, 0}, {wakereader, POLLIN, 0}};
  int count = ::poll(watched, wakereader >= 0 ? 2 : 1, wait);
  if (count < 0) return errno == EINTR ? std::nullopt : std::optional(readstatus::ended);
  if (recordedsignal != 0) return readstatus::interrupted;
  if (count == 0) return readstatus::timeout;
  if (wakereader >= 0 && watched[1].revents != 0) drainwakepipe();
  short happened = watched[0].revents;
  if (happened == 0) return std::nullopt;
  if ((happened & POLLNVAL) != 0) return readstatus::ended;
  return readstatus::data;
}

}  // namespace

bool posix::takestoprequest() noexcept {
  bool requested = stoprequested != 0;
  stoprequested = 0;
  return requested;
}

outsideend posix::takerecordedend() noexcept {
  drainwakepipe();
  int taken = recordedsignal;
  recordedsignal = 0;
  return posix::endof(taken);
}

void posixhost::openconsole() {
  if (state.open) return;
  detect();
  makewakepipe();
  if (state.inputterminal && ::tcgetattr(keyboardfd, &state.original) == 0) {
    state.haveoriginal = true;
    state.raw = rawfrom(state.original, !state.outputterminal);
  }
  installhandlers();
  state.open = true;
  setraw();
}

void posixhost::watchends() {
  installorderly();
}

void posixhost::closeconsole() noexcept {
  if (!state.open) return;
  if (state.outputterminal) writeall(screenfd, escape::resetarea.data(), escape::resetarea.size());
  setoriginal();
  restorehandlers();
  if (state.echofd >= 0 && state.echofd != keyboardfd) ::close(state.echofd);
  state.echofd = -1;
  state.open = false;
}

void posixhost::lendconsole() {
  if (state.open && state.outputterminal)
    writeall(screenfd, escape::resetarea.data(), escape::resetarea.size());
  setoriginal();
}

void posixhost::reclaimconsole() {
  if (state.open) setraw();
}

bool posixhost::outputisterminal() {
  detect();
  return state.outputterminal;
}

bool posixhost::inputisterminal() {
  detect();
  return state.inputterminal;
}

bool posixhost::sameterminal() {
  detect();
  return state.inputterminal && state.outputterminal && samedevice(keyboardfd, screenfd);
}

bool posixhost::beginreplies() {
  detect();
  if (state.replyfd >= 0) return true;
  if (state.inputterminal || !state.outputterminal || !controlling(screenfd)) return false;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  termios found{};
  if (::tcgetattr(fd, &found) != 0) {
    ::close(fd);
    return false;
  }
  state.replyoriginal = found;
  state.replyfd = fd;
  // The replies must neither wait for a line end nor be echoed onto the screen.
  termios quiet = found;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  state.repliesraw = 1;
  if (::tcsetattr(fd, TCSANOW, &quiet) != 0) state.repliesraw = 0;
  return true;
}

void posixhost::endreplies() noexcept {
  if (state.replyfd < 0) return;
  if (state.repliesraw != 0) {
    while (::tcsetattr(state.replyfd, TCSANOW, &state.replyoriginal) != 0 && errno == EINTR) {
    }
    state.repliesraw = 0;
  }
  ::close(state.replyfd);
  state.replyfd = -1;
}

screensize posixhost::screen() {
  screensize size;
  if (!outputisterminal()) return size;
  winsize window{};
  if (::ioctl(screenfd, TIOCGWINSZ, &window) != 0) return size;
  if (window.ws_col > 0) size.columns = window.ws_col;
  if (window.ws_row > 0) size.rows = window.ws_row;
  return size;
}

void posixhost::output(std::string_view bytes) {
  if (!writeall(screenfd, bytes.data(), bytes.size())) posix::endifsignalled();
}

void posixhost::echo(std::string_view bytes) {
  detect();
  if (state.echofd == -1) {
    state.echofd = -2;
    int access = ::fcntl(keyboardfd, F_GETFL);
    if (!state.inputterminal || dumbterminal()) {
      // no keyboard terminal to show the keys on, or one that cannot take the sequences
    } else if (access >= 0 && (access & O_ACCMODE) != O_RDONLY) {
      state.echofd = keyboardfd;
    } else if (controlling(keyboardfd)) {
      int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) state.echofd = fd;
    }
  }
  if (state.echofd >= 0 && !writeall(state.echofd, bytes.data(), bytes.size())) {
    posix::endifsignalled();
  }
}

readresult posixhost::input(char* buffer, std::size_t size, int timeoutms) {
  long long deadline = timeoutms >= 0 ? nowms() + timeoutms : 0;
  for (;;) {
    if (recordedsignal != 0) return {readstatus::interrupted};
    if (timeoutms < 0 && resizenotice != 0) {
      resizenotice = 0;
      return {readstatus::resized};
    }
    if (timeoutms < 0 && posix::takestoprequest()) return {readstatus::stopped};
    int from = state.replyfd >= 0 ? state.replyfd : keyboardfd;
    std::optional<readstatus> waited = waitreadable(from, timeoutms >= 0 ? msuntil(deadline) : -1);
    if (!waited) continue;
    if (*waited != readstatus::data) return {*waited};
    ssize_t got = ::read(from, buffer, size);
    if (got > 0) return {readstatus::data, static_cast<std::size_t>(got)};
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return {readstatus::ended};  // the end of a redirected input, or a terminal hung up
  }
}

void posixhost::discardinput() {
  if (inputisterminal()) ::tcflush(keyboardfd, TCIFLUSH);
}

void posixhost::pause(int milliseconds) {
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR && recordedsignal == 0) {
  }
}

// The signal of each end from outside, and back.
int posix::signalof(outsideend end) {
  switch (end) {
    case outsideend::hangup:
      return SIGHUP;
    case outsideend::interrupt:
      return SIGINT;
    case outsideend::terminate:
      return SIGTERM;
    case outsideend::none:
      break;
  }
  return 0;
}

outsideend posix::endof(int signal) {
  switch (signal) {
    case SIGHUP:
      return outsideend::hangup;
    case SIGINT:
      return outsideend::interrupt;
    case SIGTERM:
      return outsideend::terminate;
    default:
      return outsideend::none;
  }
}

outsideend posixhost::takeend() {
  return posix::takerecordedend();
}

int posixhost::endstatus(outsideend end) {
  return posix::endstatusof(end);
}

void posixhost::stop() {
  posix::stopbysignal(SIGTSTP);
}

void posix::stopbysignal(int signal) {
  struct sigaction standard {};
  struct sigaction before {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, &before);
  sigset_t only;
  sigset_t mask;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, &mask);
  ::raise(signal);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(signal, &before, nullptr);
}

bool posixhost::takeresize() {
  bool changed = sizechanged != 0;
  sizechanged = 0;
  return changed;
}

void posixhost::raiseend(outsideend end) {
  int signal = posix::signalof(end);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace toolkit::host
