// What the end-to-end tests of the Windows programs share: wine's settings from the test run's
// environment, host paths as wine's drive Z: names them, and a program on wine's console in the
// pseudo-terminal, answered once wine takes keys.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modes.h"
#include "terminal.h"

namespace e2e {

inline std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A host path as wine's drive Z: names it.
inline std::string winepath(const std::string& path) {
  std::string name = "Z:";
  for (char c : path) name += c == '/' ? '\\' : c;
  return name;
}

// The environment of wine in the test's prefix: HOME, a plain PATH, the terminal, then `extra`.
inline std::vector<std::string> wineenvironment(const std::string& home,
                                                const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env = {"HOME=" + home,
                                  "PATH=/usr/local/bin:/usr/bin:/bin",
                                  "TERM=xterm",
                                  "LANG=C.UTF-8",
                                  "WINEPREFIX=" + variable("WINEPREFIX"),
                                  "WINEDEBUG=-all",
                                  "WINEDLLOVERRIDES=winemenubuilder.exe=d"};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// One program after another on a terminal of its own: wine draws a new console from a blank
// screen each time.
class wineconsole {
 public:
  void start(const launch& what) {
    screen = std::make_unique<terminal>();
    screen->start(what);
  }

  // Waits for `shown`, then types `keys`. The console takes keys only once wine has put the
  // terminal in raw mode for the program's first wait; typed earlier, the terminal would echo
  // them itself.
  void answer(const std::string& shown, const std::string& keys) {
    ASSERT_TRUE(screen->waitfor(shown)) << screen->dump();
    ASSERT_TRUE(raw()) << "the terminal never took keys\n" << screen->dump();
    screen->type(keys);
  }

  // True once `condition` holds, sampled: the terminal modes are no event that a wait would
  // wake for.
  bool sampled(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + patience();
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      screen->waituntil([] { return false; }, std::chrono::milliseconds(10));
    }
    return true;
  }

  bool raw() {
    return sampled([&] { return (screen->modes().c_lflag & ICANON) == 0 || !screen->running(); }) &&
           screen->running();
  }

  // The program ends with `status` and leaves the terminal in the modes it found.
  void expectended(int status = 0) {
    ending end = screen->waitend();
    ASSERT_TRUE(end.ended) << screen->dump();
    EXPECT_TRUE(end.exited && end.status == status) << end.describe() << screen->dump();
    // Wine's console, a process of its own, gives the terminal back just after the program.
    EXPECT_TRUE(sampled([&] { return samemodes(screen->modesatstart(), screen->modes()); }))
        << modesdifference(screen->modesatstart(), screen->modes());
  }

  bool onscreen(const std::string& text) const { return screen->lastrowwith(text) != 0; }

  std::unique_ptr<terminal> screen = std::make_unique<terminal>();
};

}  // namespace e2e
