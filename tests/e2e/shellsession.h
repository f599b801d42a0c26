// A shell in the pseudo-terminal, as in a user's window: commands typed at its prompt, and waits
// on the program that it runs in the foreground. The terminal's own idle wait watches the program
// it started, which here is the shell; this one watches the shell's child, the same way: blocked
// in a wait for input without a time limit, nothing typed left unread, and asleep again since the
// keys typed last.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "idleprobe.h"
#include "terminal.h"

namespace e2e {

class shellsession {
 public:
  // Starts the shell on the terminal; `prompt` is what it shows when it waits for a command.
  shellsession(terminal& term, const launch& shell, std::string prompt)
      : term_(term), prompt_(std::move(prompt)) {
    term_.start(shell);
  }
  ~shellsession() {
    if (slave_ >= 0) ::close(slave_);
  }
  shellsession(const shellsession&) = delete;
  shellsession& operator=(const shellsession&) = delete;

  // The program the shell runs now, 0 when the shell waits for a command. Without the kernel's
  // list of children, the processes are searched for one whose parent is the shell.
  pid_t foreground() const {
    const std::string shell = std::to_string(term_.pid());
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t child = 0;
    if (children.is_open()) {
      children >> child;
      return child;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string all;
      std::getline(stat, all);
      auto close = all.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(all.substr(close + 2));
      std::string state;
      pid_t parent = 0;
      if (fields >> state >> parent && parent == term_.pid()) return std::stoi(name);
    }
    return 0;
  }

  void type(std::string_view keys) {
    watched_ = foreground();
    switchesattype_ = watched_ != 0 ? contextswitches(watched_) : -1;
    term_.type(keys);
  }

  // Waits until the program in the foreground waits for a key and the screen shows `text`.
  bool waitprogram(std::string_view text, duration limit = patience()) {
    return waitidle(text, limit, true);
  }

  // Waits until the program has ended and the shell waits for a command at a fresh prompt,
  // with `text` shown above it.
  bool waitprompt(std::string_view text, duration limit = patience()) {
    return waitidle(text, limit, false);
  }

 private:
  bool waitidle(std::string_view text, duration limit, bool program) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      pid_t watched = program ? foreground() : (foreground() == 0 ? term_.pid() : 0);
      if (watched != 0 && shown(text, program) && idle(watched)) {
        // Still so a moment later, with all that was printed meanwhile taken in.
        long long before = contextswitches(watched);
        term_.waituntil([] { return false; }, 10ms);
        if (idle(watched) && contextswitches(watched) == before && shown(text, program))
          return true;
      }
      term_.waituntil([] { return false; }, 5ms);
    }
    return false;
  }

  bool shown(std::string_view text, bool program) const {
    if (term_.lastrowwith(text) == 0) return false;
    return program || term_.row(term_.cursor().row) == prompt_;
  }

  bool idle(pid_t pid) const {
    if (pid == watched_ && switchesattype_ >= 0 && contextswitches(pid) == switchesattype_)
      return false;
    int pending = 0;
    if (!openslave() || ::ioctl(slave_, TIOCINQ, &pending) != 0 || pending != 0) return false;
    return blockedoninput(pid);
  }

  // The terminal's slave side once more, to see what is typed but not yet read: the shell's
  // standard input once it is the shell's controlling terminal (not before its exec).
  bool openslave() const {
    if (slave_ >= 0) return true;
    std::ifstream stat("/proc/" + std::to_string(term_.pid()) + "/stat");
    std::string all;
    std::getline(stat, all);
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string state;
    long parent = 0, group = 0, session = 0;
    unsigned long terminaldevice = 0;
    if (!(fields >> state >> parent >> group >> session >> terminaldevice) || terminaldevice == 0)
      return false;
    int fd = ::open(("/proc/" + std::to_string(term_.pid()) + "/fd/0").c_str(),
                    O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0) return false;
    if (::fstat(fd, &opened) != 0 || opened.st_rdev != terminaldevice) {
      ::close(fd);
      return false;
    }
    slave_ = fd;
    return true;
  }

  terminal& term_;
  std::string prompt_;  // without the blanks at its end, as a screen row shows it
  mutable int slave_ = -1;
  pid_t watched_ = 0;
  long long switchesattype_ = -1;
};

}  // namespace e2e
