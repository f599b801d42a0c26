// The step programs on terminals as users really have them: text on the bottom row before the
// program starts, answers piped in while the screen is the terminal, output piped while the keys
// come from the terminal, a dumb terminal, a resize while a line is typed, a signal while the
// terminal is asked where its cursor is, and characters of more than one byte.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "steptest.h"

namespace e2e {
namespace {

const std::string drcquestion = "DRC program DRCAA? [Y] or N?";
const std::string closinglast =
    "If there are no errors, type KORAX3 to start the Net-list extraction";

class RealTerminal : public steptest {
 protected:
  // Runs a shell command on the terminal before the program, as a user's session would.
  void beforehand(const std::string& script) {
    term.start({"/bin/sh", {"-c", script}, environment(project), project.path()});
    ASSERT_TRUE(term.waitend().ended) << term.dump();
  }
};

TEST_F(RealTerminal, TextOnTheBottomRowOutlastsTheFirstScreenAndTheWholeRun) {
  beforehand("printf '\\033[25;1Hkept on the bottom row\\033[10;1Habove'");
  startprogram("korax2", project.path());
  ASSERT_TRUE(term.waitfor(drcquestion)) << term.dump();
  EXPECT_EQ(term.row(1), "KORAX2") << term.dump();
  EXPECT_EQ(term.row(10), "") << "the printing area is cleared\n" << term.dump();
  EXPECT_EQ(term.row(25), "kept on the bottom row") << term.dump();
  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(answer("\r"));
  expectended();
  EXPECT_EQ(term.lastrowwith(closinglast), 22) << term.dump();
  EXPECT_EQ(term.row(25), "kept on the bottom row") << term.dump();
}

}  // namespace
}  // namespace e2e
