// A second terminal emulator for the end-to-end tests: a window of tmux, on a server of its own
// (a socket in the scratch directory, no configuration but remain-on-exit, so that the screen
// outlasts the program). tmux answers the cursor and device attribute queries itself, and it
// erases and scrolls as the terminals of the xterm family do, where libvterm may be lenient.
#pragma once

#include <cstdio>
#include <string>
#include <thread>

#include "programs.h"
#include "scratch.h"
#include "steplines.h"
#include "terminal.h"

namespace e2e {

class tmuxwindow {
 public:
  explicit tmuxwindow(const scratch& project)
      : socket_(project.file("tmux.socket")), configuration_(project.file("tmux.conf")) {
    project.write("tmux.conf", "set -g remain-on-exit on\n");
  }
  ~tmuxwindow() { tmux("kill-server"); }
  tmuxwindow(const tmuxwindow&) = delete;
  tmuxwindow& operator=(const tmuxwindow&) = delete;

  // Starts the script (a file that the shell runs) in a new window of 80 x 25.
  bool start(const std::string& script) {
    tmux("new-session -d -x 80 -y 25 -s e2e " + quoted(script));
    return waituntil([&] { return !screen().empty(); });
  }

  // Keys by tmux's names (Enter, Escape) or as literal text.
  void keys(const std::string& names) { tmux("send-keys -t e2e " + names); }
  void text(const std::string& literal) { tmux("send-keys -t e2e -l " + quoted(literal)); }

  // The window's rows, trailing blanks dropped.
  lines screen() {
    lines rows = captured();
    if (!rows.empty() && rows.back().starts_with("Pane is dead")) rows.pop_back();
    return rows;
  }
  std::string row(int number) {
    lines rows = screen();
    return number >= 1 && number <= static_cast<int>(rows.size()) ? rows[number - 1] : "";
  }
  // The last row of the screen the program had (the window's bottom row, or the one above
  // tmux's end notice).
  std::string lastrow() {
    lines rows = screen();
    return rows.empty() ? "" : rows.back();
  }

  bool waitfor(const std::string& shown) {
    return waituntil([&] {
      for (const auto& row : screen())
        if (row.find(shown) != std::string::npos) return true;
      return false;
    });
  }
  // Waits until the program has ended. tmux then tells so below the screen ("Pane is dead"),
  // which scrolls it by one row; `screen` leaves that notice out, whether it has come yet or not.
  bool waitended() {
    return waituntil([&] { return tmux("display-message -p -t e2e '#{pane_dead}'") == "1\n"; });
  }

 private:
  lines captured() {
    lines rows;
    std::string all = tmux("capture-pane -p -t e2e");
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      std::string row = all.substr(start, end - start);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
      start = end + 1;
    }
    return rows;
  }

  template <typename condition>
  bool waituntil(condition holds) {
    auto deadline = std::chrono::steady_clock::now() + patience();
    while (std::chrono::steady_clock::now() < deadline) {
      if (holds()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return holds();
  }

  static std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  std::string tmux(const std::string& arguments) {
    std::string command = "tmux -S " + quoted(socket_) + " -f " + quoted(configuration_) + " " +
                          arguments + " 2>/dev/null </dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
      ::pclose(pipe);
    }
    return out;
  }

  std::string socket_;
  std::string configuration_;
};

}  // namespace e2e
