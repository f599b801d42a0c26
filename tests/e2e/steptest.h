// The common ground of the end-to-end tests of the step programs: one program run on a terminal
// of its own in a scratch project (`steprun`, also for the cases of a table), and the test
// fixture built on it (`steptest`): starting, answering its questions, what it has shown, how it
// ends and the terminal it leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "scratch.h"
#include "steplines.h"
#include "terminal.h"

namespace e2e {

// Waits for the program on the terminal to end; it must have exited with `status`. A failure
// tells how it ended, and the screen.
inline ::testing::AssertionResult exitswith(terminal& term, int status) {
  ending end = term.waitend();
  if (end.ended && end.exited && end.status == status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << end.describe() << term.dump();
}

class steprun {
 public:
  // Starts the named program of bin/ in `directory`, with the environment of the project and
  // `extra` (NAME=value).
  void startprogram(const std::string& name, const std::string& directory,
                    const std::vector<std::string>& extra = {}) {
    env = environment(project, extra);
    term.start({program(name), {}, env, directory});
  }

  // Types the keys once the program has stopped to wait for them.
  bool answer(const std::string& keys) {
    if (!term.waitidle()) return false;
    term.type(keys);
    return true;
  }

  // All that the terminal has shown, scrolled-off rows first, without the empty rows below.
  lines shown() const { return withouttrailingblanklines(term.history()); }

  void expectended(int status = 0) {
    ending end = term.waitend();
    ASSERT_TRUE(end.ended) << term.dump();
    EXPECT_TRUE(end.exited && end.status == status) << end.describe();
  }

  // The terminal as the program found it: modes, cursor, and no scroll region left behind.
  void expectrestored() {
    EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()))
        << modesdifference(term.modesatstart(), term.modes());
    EXPECT_TRUE(term.cursorvisible());
    EXPECT_TRUE(term.scrollswholescreen(env)) << term.dump();
  }

  // The abort report ends what the terminal shows and waits for one key, which ends the program
  // without anything more on the screen.
  void expectreportthenwait(const lines& report) {
    ASSERT_TRUE(term.waitidle()) << term.dump();
    EXPECT_TRUE(endswith(shown(), report)) << shownlist(shown());
    term.type("x");
    expectended();
    EXPECT_TRUE(endswith(shown(), report)) << "printed after the key:\n" << shownlist(shown());
  }

  scratch project;
  terminal term;
  std::vector<std::string> env;
};

class steptest : public ::testing::Test, public steprun {};

}  // namespace e2e
