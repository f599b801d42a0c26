// runbatch: the length limit, the interpreter that COMSPEC names started with "/C" and the
// command, the failure codes of a start that fails, and the console lent and taken back.
#include <gtest/gtest.h>

#include <string>

#include "command_scratch.h"
#include "fakeconsole.h"
#include "toolkit/command.h"
#include "toolkit/failure.h"

namespace toolkit::testing {
namespace {

std::int16_t codeof(std::string_view command) {
  try {
    runbatch(command);
  } catch (const failure& failed) {
    return failed.code;
  }
  return 0;
}

class runbatchtest : public ::testing::Test {
 protected:
  commandscratch scratch;
  fakeconsole console;
};

TEST_F(runbatchtest, TheInterpreterGetsExactlyTheSwitchAndTheCommand) {
  environmentvalue comspec("COMSPEC", scratch.recorder("interpreter"));
  for (const std::string command :
       {"K_orax2.bat", "DRCAA 700DRC 711XX err", "  two  blanks  ", "$HOME * ; | \"q\" `id`", ""}) {
    runbatch(command);
    EXPECT_EQ(scratch.recorded(), "2\n/C\n" + command + "\n") << command;
  }
}

TEST_F(runbatchtest, TheLengthLimitIs124Characters) {
  environmentvalue comspec("COMSPEC", scratch.recorder("interpreter"));
  const std::string longest(124, 'x');
  EXPECT_EQ(codeof(longest), 0);
  EXPECT_EQ(scratch.recorded(), "2\n/C\n" + longest + "\n");

  environmentvalue other("COMSPEC", scratch.recorder("second"));
  EXPECT_EQ(codeof(longest + "y"), code::illegalfunction);
  // Refused before anything else: the interpreter was not started, the console not lent.
  EXPECT_EQ(scratch.recorded(), "2\n/C\n" + longest + "\n");
  EXPECT_FALSE(console.consolelent());
}

TEST_F(runbatchtest, AnInterpreterThatCannotBeStartedIsFailureFive) {
  std::filesystem::create_directory(scratch.path("folder"));
  scratch.script("notexecutable", "exit 0");
  std::filesystem::permissions(scratch.path("notexecutable"), std::filesystem::perms::owner_read);
  for (const std::string& interpreter :
       {scratch.path("missing"), scratch.path("folder"), scratch.path("notexecutable"),
        scratch.path("missing/deeper"), std::string()}) {
    environmentvalue comspec("COMSPEC", interpreter);
    EXPECT_EQ(codeof("K_orax2.bat"), code::illegalfunction) << interpreter;
    // The console is taken back before the failure travels on.
    EXPECT_FALSE(console.consolelent()) << interpreter;
  }
}

TEST_F(runbatchtest, TheStatusOfTheInterpreterIsNotRead) {
  for (int status : {1, 5, 127, 255}) {
    environmentvalue comspec("COMSPEC", scratch.recorder("interpreter", status));
    EXPECT_EQ(codeof("K_orax2.bat"), 0) << status;
  }
  environmentvalue comspec("COMSPEC", scratch.script("killed", "kill -KILL $$"));
  EXPECT_EQ(codeof("K_orax2.bat"), 0);
}

TEST_F(runbatchtest, TheInterpreterSharesTheEnvironmentAndTheCurrentDirectory) {
  environmentvalue marker("KORAX_RUNNER_MARK", "seen here");
  environmentvalue comspec(
      "COMSPEC",
      scratch.script("interpreter", "{ printf '%s\\n' \"$KORAX_RUNNER_MARK\"; pwd; } > '" +
                                        scratch.path("record") + "'"));
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path(""));
  runbatch("K_orax2.bat");
  std::filesystem::current_path(previous);
  EXPECT_EQ(scratch.recorded(),
            "seen here\n" + std::filesystem::canonical(scratch.path("")).string() + "\n");
}

}  // namespace
}  // namespace toolkit::testing
