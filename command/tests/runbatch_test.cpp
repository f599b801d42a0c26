// runbatch without COMSPEC, as on every POSIX system: the step program starts the interpreter
// beside itself (this test sits in the same folder as the built programs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "environmentvalue.h"
#include "fakeconsole.h"
#include "scratchproject.h"
#include "toolkit/command.h"
#include "toolkit/failure.h"

namespace korax::command::testing {
namespace {

using toolkit::testing::environmentvalue;

class owninterpretertest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chdir(project.path().c_str()), 0); }
  void TearDown() override { ASSERT_EQ(::chdir("/"), 0); }

  scratchproject project;
  environmentvalue nocomspec{"COMSPEC", std::nullopt};
  environmentvalue path{"PATH", project.tools().string() + ":/usr/bin:/bin"};
  toolkit::testing::fakeconsole console;
};

TEST_F(owninterpretertest, TheOwnInterpreterRunsTheBatchFile) {
  project.recorder("DRCAA");
  project.put("K_ORAX2.BAT", "DRCAA 700DRC 711XX err\r\n");
  toolkit::runbatch("K_orax2.bat");
  EXPECT_EQ(project.calls(), "DRCAA [700DRC] [711XX] [err]\n");
}

TEST_F(owninterpretertest, ABatchThatFailsDoesNotMakeRunbatchFail) {
  project.recorder("NLE", 9);
  for (const std::string lines : {"NLE x\r\n", "NOSUCHPROGRAM x\r\n"}) {
    project.put("K_ORAX3.BAT", lines);
    EXPECT_NO_THROW(toolkit::runbatch("K_ORAX3.BAT")) << lines;
  }
  EXPECT_NO_THROW(toolkit::runbatch("NOSUCH.BAT"));
  EXPECT_EQ(project.calls(), "NLE [x]\n");
}

}  // namespace
}  // namespace korax::command::testing
