// SIGTERM to KORAX2 while DRCAA runs its real deck, from KLayout's start into its script: KORAX2
// ends by the signal, and no report, page or log is left, neither of this run nor of the earlier
// run that the project held.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "steptest.h"

namespace e2e {
namespace {

bool klayoutinstalled() {
  return std::system("command -v klayout >/dev/null 2>&1") == 0;
}

TEST(InterruptedKlayout, SigtermToKorax2LeavesNoReportOfThisRunOrAnEarlierOne) {
  if (!klayoutinstalled()) {
    if (std::getenv("CI") != nullptr) FAIL() << "klayout is not installed";
    GTEST_SKIP() << "klayout is not installed";
  }
  const std::string path =
      "PATH=" + std::string(KORAX_E2E_KLAYOUT) + "/bin:" + bindirectory() + ":/usr/bin:/bin";
  // Milliseconds after the batch line is on the screen, once the adapter's starter has begun:
  // KLayout starting, its script starting, the deck running.
  for (int delay : {100, 300, 500, 650}) {
    SCOPED_TRACE("SIGTERM " + std::to_string(delay) + " ms after the batch line");
    steprun run;
    const std::string project = run.project.path();
    ASSERT_EQ(std::system(("cd '" + project + "' && " + std::string(KORAX_E2E_KLAYOUT) +
                           "/make-demo . && " + path + " DRCAA 700DRC 711XXBAD err >/dev/null")
                              .c_str()),
              0);
    ASSERT_TRUE(run.project.read("err.lyrdb")) << "the earlier run left no report";
    run.startprogram("korax2", project, {path});
    for (const std::string keys : {"\r", "\r", "N", "711XXBAD\r"})
      ASSERT_TRUE(run.answer(keys)) << run.term.dump();
    ASSERT_TRUE(run.term.waitfor("Running: DRCAA 700DRC 711XXBAD err")) << run.term.dump();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    run.term.sendsignal(SIGTERM);
    ending end = run.term.waitend();
    ASSERT_TRUE(end.ended) << run.term.dump();
    EXPECT_FALSE(end.exited) << end.describe() << run.term.dump();
    EXPECT_EQ(end.signal, SIGTERM) << end.describe();
    for (const std::string result : {"err.lyrdb", "err.lyrdb.log", "err.html", "err_files"})
      EXPECT_FALSE(std::filesystem::exists(run.project.file(result))) << result << " is there\n"
                                                                      << run.term.dump();
    run.expectrestored();
  }
}

}  // namespace
}  // namespace e2e
