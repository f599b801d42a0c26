// The tool in its real shape under an end from outside: KORAX2 runs DRCAA, the KLayout adapter
// (its shell starter, then KLayout), on a deck that never ends; SIGTERM to KORAX2 reaches
// KLayout, and once KORAX2 has ended no process is left in the project and no report is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "steptest.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

bool klayoutinstalled() {
  return std::system("command -v klayout >/dev/null 2>&1") == 0;
}

// The processes whose current directory is the folder: what is left of a tool run there.
std::vector<std::string> processesin(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;
    if (fs::read_symlink(entry.path() / "cwd", unreadable) == folder) found.push_back(pid);
  }
  return found;
}

TEST(ToolJobsKlayout, SigtermToKorax2EndsKlayoutOnADeckThatNeverEnds) {
  if (!klayoutinstalled()) {
    if (std::getenv("CI") != nullptr) FAIL() << "klayout is not installed";
    GTEST_SKIP() << "klayout is not installed";
  }
  steprun run;
  const std::string project = run.project.path();
  ASSERT_EQ(std::system((std::string(KORAX_E2E_KLAYOUT) + "/make-demo '" + project + "'").c_str()),
            0);
  run.project.write("WAIT.rul",
                    "source($input)\r\nFile.write(\"started\", \"\")\r\nloop { sleep 0.1 }\r\n");
  run.startprogram(
      "korax2", project,
      {"PATH=" + std::string(KORAX_E2E_KLAYOUT) + "/bin:" + bindirectory() + ":/usr/bin:/bin"});
  for (const std::string keys : {"\r", "N", "WAIT\r", "\r"})
    ASSERT_TRUE(run.answer(keys)) << run.term.dump();
  ASSERT_TRUE(run.term.waitfor("Running: DRCAA WAIT 711XX err")) << run.term.dump();
  for (int waited = 0; waited < 300 && !run.project.read("started"); ++waited)
    run.term.waituntil([] { return false; }, std::chrono::milliseconds(100));
  ASSERT_TRUE(run.project.read("started")) << "the deck never started\n" << run.term.dump();

  run.term.sendsignal(SIGTERM);
  ending end = run.term.waitend();
  ASSERT_TRUE(end.ended) << run.term.dump();
  EXPECT_FALSE(end.exited) << end.describe();
  EXPECT_EQ(end.signal, SIGTERM) << end.describe();
  std::vector<std::string> left = processesin(project);
  EXPECT_TRUE(left.empty()) << left.size() << " processes of the tool outlived KORAX2";
  for (const auto& pid : left) ::kill(std::stoi(pid), SIGKILL);
  EXPECT_FALSE(run.project.read("err.lyrdb")) << "a report after the end";
  run.expectrestored();
}

}  // namespace
}  // namespace e2e
