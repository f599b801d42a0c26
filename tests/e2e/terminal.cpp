// The pseudo-terminal harness: a pty pair, a child started on its slave side, and libvterm fed
// with all that the child writes. libvterm also answers the terminal's queries (cursor position,
// device attributes) through its output callback; the answers go back into the pty.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "idleprobe.h"

namespace e2e {

namespace {

using clock = std::chrono::steady_clock;

std::string utf8(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string celltext(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0 || cell.chars[0] == 0xFFFFFFFFu) return " ";
  std::string out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    out += utf8(cell.chars[i]);
  return out;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// The libvterm callbacks, with the terminal as their user data.
struct callbacks {
  static int bell(void* user) {
    ++static_cast<terminal*>(user)->bells_;
    return 1;
  }
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<terminal*>(user)->cursorvisible_ = value->boolean;
    return 1;
  }
  static int pushline(int columns, const VTermScreenCell* cells, void* user) {
    std::string text;
    for (int i = 0; i < columns; ++i) text += celltext(cells[i]);
    static_cast<terminal*>(user)->scrolled_.push_back(trimmed(text));
    return 1;
  }
  // The terminal's answers to the program's queries go back to the program.
  static void output(const char* bytes, std::size_t size, void* user) {
    writeall(static_cast<terminal*>(user)->master_, std::string_view(bytes, size));
  }
};

namespace {
const VTermScreenCallbacks screencallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = callbacks::settermprop,
    .bell = callbacks::bell,
    .resize = nullptr,
    .sb_pushline = callbacks::pushline,
    .sb_popline = nullptr,
};
}  // namespace

terminal::terminal(int columns, int rows) : columns_(columns), rows_(rows) {
  ignorebrokenpipes();
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) broken("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) broken("grantpt/unlockpt");
  const char* name = ::ptsname(master_);
  if (name == nullptr) broken("ptsname");
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) broken("open the terminal's slave side");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) broken("TIOCSWINSZ");
  if (::tcgetattr(slave_, &modesatstart_) != 0) broken("tcgetattr");

  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, callbacks::output, this);
  vscreen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(vscreen_, &screencallbacks, this);
  vterm_screen_reset(vscreen_, 1);
}

terminal::~terminal() {
  if (running()) {
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  if (pidfd_ >= 0) ::close(pidfd_);
  if (vt_ != nullptr) vterm_free(vt_);
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void terminal::start(const launch& what) {
  if (running()) throw std::logic_error("start: the program before is still running");
  pid_t pid = spawn(what, slave_, slave_, slave_, true);
  child_ = pid;
  last_ = ending{};
  switchesattype_ = -1;
  pidfd_ = openpidfd(pid);
}

bool terminal::running() {
  return child_ > 0 && !last_.ended;
}

void terminal::type(std::string_view keys) {
  switchesattype_ = running() ? contextswitches(child_) : -1;
  writeall(master_, keys);
}

void terminal::sendsignal(int signal) {
  if (running()) ::kill(child_, signal);
}

void terminal::feed(const char* bytes, std::size_t size) {
  if (size == 0) return;
  received_.append(bytes, size);
  vterm_input_write(vt_, bytes, size);
}

void terminal::resize(int columns, int rows) {
  pump(0);
  flush();
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) broken("TIOCSWINSZ");
}

int terminal::unreadinput() const {
  int pending = 0;
  if (::ioctl(slave_, TIOCINQ, &pending) != 0) return 0;
  return pending;
}

void terminal::reap(int status) {
  last_ = endingof(status);
  if (pidfd_ >= 0) {
    ::close(pidfd_);
    pidfd_ = -1;
  }
  flush();
}

// Takes in everything written to the terminal up to now: a marker written behind it through the
// slave side comes out of the master after it, because the pty keeps the order of the writes.
void terminal::flush() {
  const std::string marker = "\x1b]e2e-flush-" + std::to_string(++flushes_) + "\x1b\\";
  writeall(slave_, marker);
  std::string pending;
  auto deadline = clock::now() + 5s;
  char buffer[65536];
  while (true) {
    auto at = pending.find(marker);
    if (at != std::string::npos) {
      feed(pending.data(), at);
      feed(pending.data() + at + marker.size(), pending.size() - at - marker.size());
      return;
    }
    pollfd ready{master_, POLLIN, 0};
    int left = millisecondsleft(deadline);
    if (left == 0 || ::poll(&ready, 1, left) <= 0) break;
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
  }
  feed(pending.data(), pending.size());
}

void terminal::pump(int timeoutms) {
  pollfd ready[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
  nfds_t count = (running() && pidfd_ >= 0) ? 2 : 1;
  // Without a process descriptor, the end of the child is looked for every few milliseconds.
  if (running() && pidfd_ < 0 && (timeoutms < 0 || timeoutms > 20)) timeoutms = 20;
  int got = ::poll(ready, count, timeoutms);
  if (got < 0 && errno != EINTR) broken("poll");
  if (got > 0 && (ready[0].revents & POLLIN) != 0) {
    char buffer[65536];
    ssize_t size = ::read(master_, buffer, sizeof buffer);
    if (size > 0) feed(buffer, static_cast<std::size_t>(size));
  }
  if (running()) {
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) == child_) reap(status);
  }
}

bool terminal::waituntil(const std::function<bool()>& condition, duration limit) {
  auto deadline = clock::now() + limit;
  while (true) {
    if (condition()) return true;
    if (!running()) return condition();
    int left = millisecondsleft(deadline);
    if (left == 0) return false;
    pump(left);
  }
}

bool terminal::waitfor(std::string_view text, duration limit) {
  return waituntil([&] { return lastrowwith(text) != 0; }, limit);
}

bool terminal::waitbells(int count, duration limit) {
  return waituntil([&] { return bells_ >= count; }, limit);
}

bool terminal::waitingforkey() {
  int pending = 0;
  if (::ioctl(slave_, TIOCINQ, &pending) != 0) pending = 0;
  return pending == 0 && blockedoninput(child_);
}

// Idle means: blocked in a wait for input without a time limit, nothing typed left unread, and
// asleep again since the last keys were typed (keys typed just now may still be on their way
// into the pty, and a program that has not woken yet still shows its old wait). The state must
// hold across a flush, which also takes in all the program printed before it blocked.
bool terminal::waitidle(duration limit) {
  auto deadline = clock::now() + limit;
  while (running()) {
    long long before = contextswitches(child_);
    if ((switchesattype_ < 0 || before != switchesattype_) && waitingforkey()) {
      flush();
      if (waitingforkey() && contextswitches(child_) == before) return true;
    }
    if (millisecondsleft(deadline) == 0) return false;
    pump(5);  // the sampling step, taking in output meanwhile
  }
  return false;
}

ending terminal::waitend(duration limit) {
  if (!waituntil([&] { return !running(); }, limit)) return ending{};
  return last_;
}

std::string terminal::row(int number) const {
  std::string text;
  VTermPos at{number - 1, 0};
  for (at.col = 0; at.col < columns_; ++at.col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vscreen_, at, &cell);
    text += celltext(cell);
  }
  return trimmed(text);
}

std::vector<std::string> terminal::screen() const {
  std::vector<std::string> all;
  for (int r = 1; r <= rows_; ++r) all.push_back(row(r));
  return all;
}

std::vector<std::string> terminal::history() const {
  std::vector<std::string> all = scrolled_;
  for (auto& line : screen()) all.push_back(line);
  return all;
}

int terminal::lastrowwith(std::string_view text) const {
  for (int r = rows_; r >= 1; --r)
    if (row(r).find(text) != std::string::npos) return r;
  return 0;
}

position terminal::cursor() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
  return {at.row + 1, at.col + 1};
}

std::string terminal::dump() const {
  std::ostringstream out;
  out << "screen (cursor at row " << cursor().row << ", column " << cursor().column << "):\n";
  for (int r = 1; r <= rows_; ++r) out << (r < 10 ? " " : "") << r << "|" << row(r) << "\n";
  return out.str();
}

termios terminal::modes() const {
  termios now{};
  if (::tcgetattr(slave_, &now) != 0) broken("tcgetattr");
  return now;
}

bool terminal::scrollswholescreen(const std::vector<std::string>& environment) {
  const int lines = rows_ + 5;
  launch follower{"/bin/sh",
                  {"-c", "i=0; while [ $i -lt " + std::to_string(lines) +
                             " ]; do printf '\\r\\nfollow%d' $i; i=$((i+1)); done;"
                             " printf '\\r\\nfollow-end'"},
                  environment,
                  ""};
  start(follower);
  if (!waitend().ended) return false;
  if (row(rows_) != "follow-end") return false;
  for (int r = 1; r < rows_; ++r)
    if (row(r) != "follow" + std::to_string(lines - rows_ + r)) return false;
  return true;
}

}  // namespace e2e
