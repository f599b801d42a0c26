// The folder of the installed batch-file tools: an interpreter and a korax4 installed beside it
// look there before PATH, so that a system command of the same name never runs in its place.
#include <gtest/gtest.h>

#include <filesystem>

#include "scratchproject.h"

namespace korax::command::testing {
namespace {

// The programs copied into usr/bin of the scratch root, as an install lays them out.
fs::path installcopy(const scratchproject& project, const fs::path& program) {
  fs::path copy = project.path() / "usr" / "bin" / program.filename();
  fs::create_directories(copy.parent_path());
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  return copy;
}

TEST(toolfolder, InstalledToolsComeBeforeAProgramOfTheSameNameOnPath) {
  struct {
    std::string program;
    std::vector<std::string> arguments;
  } runs[] = {
      {KORAX_COMMAND_PROGRAM, {"/C", "KORAX4"}},
      {KORAX4_PROGRAM, {}},
  };
  for (const auto& one : runs) {
    scratchproject project;
    fs::path program = installcopy(project, one.program);
    const fs::path tools = fs::path("usr") / "bin" / KORAX_TOOL_FOLDER;
    project.recorder("lvs", 0, tools);
    // The volume manager's lvs, early on PATH.
    project.standin("lvs", "echo volume-manager >> '" +
                               (project.path() / "output" / "calls.log").string() + "'");
    project.recorder("other");  // on PATH only
    project.put("KORAX4.BAT", "LVS control.lvs 711XX.net test.lay\r\nother\r\n");
    outcome result = project.run(program.string(), one.arguments);
    EXPECT_EQ(project.calls(), "lvs [control.lvs] [711XX.net] [test.lay]\nother\n") << one.program;
    EXPECT_EQ(result.err, "") << one.program;
  }
}

TEST(toolfolder, WithoutTheFolderPathAloneIsSearched) {
  scratchproject project;
  fs::path program = installcopy(project, KORAX_COMMAND_PROGRAM);
  project.recorder("lvs");
  // A tool folder that is a file is no folder.
  project.put(fs::path("usr") / "bin" / KORAX_TOOL_FOLDER, "");
  outcome result = project.run(program.string(), {"/C", "lvs x"});
  EXPECT_EQ(project.calls(), "lvs [x]\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace korax::command::testing
