// korax4 typed in a project directory: KORAX4.BAT run through the interpreter, or one line on
// standard error when the directory has none.
#include <gtest/gtest.h>

#include "scratchproject.h"

namespace korax::command::testing {
namespace {

TEST(korax4, RunsKorax4BatWithTheStatusOfItsLastCommand) {
  for (const std::string program : {KORAX4_PROGRAM, KORAX4_OTHERNAME}) {
    scratchproject project;
    project.recorder("lvs", 6);
    project.put("KORAX4.BAT", "lvs control.lvs 711XX.net test.lay\r\n");
    outcome result = project.run(program, {});
    EXPECT_EQ(project.calls(), "lvs [control.lvs] [711XX.net] [test.lay]\n") << program;
    EXPECT_EQ(result.status, 6) << program;
    EXPECT_EQ(result.err, "") << program;
  }
}

TEST(korax4, FindsTheBatchFileWhateverItsLetterCaseAndAsksNothing) {
  scratchproject project;
  project.recorder("lvs");
  project.recorder("other");
  project.put("korax4.bat", "lvs first\r\nother second\r\n");
  outcome result = project.run(KORAX4_PROGRAM, {});
  EXPECT_EQ(project.calls(), "lvs [first]\nother [second]\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
}

TEST(korax4, WithoutKorax4BatItSaysSoInOneLineAndEndsWithStatusOne) {
  scratchproject project;
  project.put("KORAX4.TXT", "lvs x\r\n");
  outcome result = project.run(KORAX4_PROGRAM, {});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  ASSERT_FALSE(result.err.empty());
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  EXPECT_NE(result.err.find("KORAX4.BAT"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(project.path().string()), std::string::npos) << result.err;
}

}  // namespace
}  // namespace korax::command::testing
