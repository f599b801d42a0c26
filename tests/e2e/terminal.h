// A pseudo-terminal read through a terminal emulator (libvterm), for end-to-end tests: starts a
// program in it, types keys, reads the screen, and waits for what the screen shows - always with
// a time limit, never by sleeping a fixed time. One terminal may run several programs one after
// the other (the screen and the terminal modes carry over, as in a user's window).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "modes.h"
#include "process.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

// The bytes a terminal of the xterm family sends for some keys.
namespace keys {
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view escape = "\x1b";
inline constexpr std::string_view ctrlc = "\x03";
inline constexpr std::string_view f1 = "\x1bOP";
inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view backspace = "\x7f";
}  // namespace keys

struct position {
  int row = 0;  // 1-based
  int column = 0;
  bool operator==(const position&) const = default;
};

class terminal {
 public:
  explicit terminal(int columns = 80, int rows = 25);
  ~terminal();
  terminal(const terminal&) = delete;
  terminal& operator=(const terminal&) = delete;

  // Starts the program on this terminal; the one before must have ended.
  void start(const launch& what);
  // Types keys: the bytes a terminal sends for them ("\r" Enter, "\x1b" Esc, "\x1bOP" F1...).
  void type(std::string_view keys);
  void sendsignal(int signal);
  // The terminal changes its size, as a user's window does: the emulator's screen, the pty's
  // size and the SIGWINCH that the kernel sends to the program.
  void resize(int columns, int rows);
  pid_t pid() const { return child_; }
  bool running();

  // Waits until the condition holds on the screen, pumping the program's output meanwhile. False
  // when the time ran out, or when the program has ended and nothing more can change.
  bool waituntil(const std::function<bool()>& condition, duration limit = patience());
  // Waits until the text stands somewhere on the screen.
  bool waitfor(std::string_view text, duration limit = patience());
  // Waits until `count` bells have sounded since the start of the terminal.
  bool waitbells(int count, duration limit = patience());
  // Waits until the started program itself (not a child of it) blocks waiting for input (a key)
  // after the keys typed last, and everything it printed before is on the screen. This is how a
  // test knows that the program has stopped to wait, and that nothing more is coming until the
  // next key.
  bool waitidle(duration limit = patience());
  // Waits until the program has ended, then takes in all that it printed.
  ending waitend(duration limit = patience());

  // The screen as it stands. Rows are 1-based; trailing blanks are dropped.
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  std::string row(int number) const;
  std::vector<std::string> screen() const;
  // Rows that scrolled off the top of the screen, oldest first, then the screen's rows: all
  // that the terminal has shown.
  std::vector<std::string> history() const;
  // The number of the lowest row holding the text, 0 when none does.
  int lastrowwith(std::string_view text) const;
  position cursor() const;
  bool cursorvisible() const { return cursorvisible_; }
  int bells() const { return bells_; }
  // Every byte that the programs wrote to the terminal so far, as it came.
  const std::string& received() const { return received_; }
  // Bytes that wait in the terminal's input to be read: typed keys, or replies to queries that
  // no program took in.
  int unreadinput() const;
  // The screen with row numbers and the cursor, for failure messages.
  std::string dump() const;

  // The terminal modes now, and as they were before the first program started.
  termios modes() const;
  const termios& modesatstart() const { return modesatstart_; }

  // Runs a following program that prints more lines than the screen has and checks by effect
  // that they scroll the whole screen, bottom row included (no scroll region left behind).
  // `environment` as for the program before. The terminal's screen is changed by it.
  bool scrollswholescreen(const std::vector<std::string>& environment);

 private:
  void pump(int timeoutms);
  void feed(const char* bytes, std::size_t size);
  void reap(int status);
  void flush();
  bool waitingforkey();

  int columns_;
  int rows_;
  int master_ = -1;
  int slave_ = -1;  // held open, so that the terminal outlives each program and keeps its modes
  pid_t child_ = -1;
  int pidfd_ = -1;
  ending last_;
  termios modesatstart_{};
  VTerm* vt_ = nullptr;
  VTermScreen* vscreen_ = nullptr;
  int bells_ = 0;
  bool cursorvisible_ = true;
  std::vector<std::string> scrolled_;
  std::string received_;
  int flushes_ = 0;
  long long switchesattype_ = -1;  // the program's context switches when keys were last typed

  friend struct callbacks;
};

}  // namespace e2e
