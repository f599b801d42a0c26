// The harness itself, checked against small shell commands: what it reads off the screen, how it
// answers the terminal queries, how it waits, and how it sees the ends and the terminal modes.
#include "terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "programs.h"
#include "redirected.h"
#include "scratch.h"

namespace e2e {
namespace {

class Terminal : public ::testing::Test {
 protected:
  launch shell(const std::string& script) {
    return {"/bin/sh", {"-c", script}, environment(project), project.path()};
  }
  scratch project;
  terminal term;
};

TEST_F(Terminal, ReadsRowsCursorAndExitStatus) {
  term.start(shell("printf 'one\\r\\n  two  '; exit 3"));
  ending end = term.waitend();
  ASSERT_TRUE(end.ended);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 3);
  EXPECT_EQ(term.row(1), "one");
  EXPECT_EQ(term.row(2), "  two");
  EXPECT_EQ(term.row(3), "");
  EXPECT_EQ(term.cursor(), (position{2, 8}));
  EXPECT_EQ(term.lastrowwith("two"), 2);
  EXPECT_EQ(term.lastrowwith("three"), 0);
}

TEST_F(Terminal, CountsBellsWithoutShowingThem) {
  term.start(shell("printf 'a\\a\\ab\\a'"));
  ASSERT_TRUE(term.waitend().ended);
  EXPECT_EQ(term.bells(), 3);
  EXPECT_EQ(term.row(1), "ab");
}

TEST_F(Terminal, AnswersCursorPositionAndDeviceAttributesQueries) {
  term.start(shell(
      "stty raw -echo; printf '\\033[3;7H\\033[6n';"
      " r=$(dd bs=1 count=6 2>/dev/null | od -An -c | tr -d ' \\n');"
      " printf '\\033[c'; d='';"
      " while :; do c=$(dd bs=1 count=1 2>/dev/null); d=\"$d$c\"; [ \"$c\" = c ] && break; done;"
      " d=$(printf '%s' \"$d\" | od -An -c | tr -d ' \\n'); stty sane;"
      " printf '\\033[10;1Hcpr=%s da=%s' \"$r\" \"$d\""));
  ASSERT_TRUE(term.waitfor("da=")) << term.dump();
  ASSERT_TRUE(term.waitend().ended);
  std::string line = term.row(10);
  EXPECT_TRUE(line.starts_with("cpr=033[3;7R da=033[?")) << line;
  EXPECT_TRUE(line.ends_with("c")) << line;
}

TEST_F(Terminal, TypedKeysReachTheProgramAsTheirBytes) {
  term.start(
      shell("stty raw -echo; printf 'ready\\r\\n'; dd bs=1 count=4 2>/dev/null | od -An -tx1"));
  ASSERT_TRUE(term.waitfor("ready"));
  term.type("\x1bOP\r");
  ASSERT_TRUE(term.waitfor("1b 4f 50 0d")) << term.dump();
}

TEST_F(Terminal, WaitIdleTellsAWaitForAKeyFromOtherWork) {
  term.start(shell("read answer; echo \"got $answer\"; sleep 30"));
  ASSERT_TRUE(term.waitidle());
  term.type("yes\r");
  ASSERT_TRUE(term.waitfor("got yes")) << term.dump();
  EXPECT_FALSE(term.waitidle(300ms)) << "sleeping is no wait for a key";
}

TEST_F(Terminal, WaitIdleAfterTypingWaitsForTheNextWaitNotTheOldOne) {
  const std::string script =
      "read a; i=0; while [ $i -lt 20000 ]; do i=$((i+1)); done; echo \"after $a\"; read b";
  for (int round = 0; round < 3; ++round) {
    term.start(shell(script));
    ASSERT_TRUE(term.waitidle());
    term.type("one\r");
    ASSERT_TRUE(term.waitidle()) << term.dump();
    ASSERT_NE(term.lastrowwith("after one"), 0) << term.dump();
    term.type("two\r");
    ASSERT_TRUE(term.waitend().ended);
  }
}

TEST_F(Terminal, WaitsGiveUpAtTheirLimit) {
  term.start(shell("sleep 30"));
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(term.waitfor("never shown", 300ms));
  EXPECT_FALSE(term.waitend(200ms).ended);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(term.running());
}

TEST_F(Terminal, WaitingStopsWhenTheProgramHasEndedWithoutIt) {
  term.start(shell("echo done"));
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(term.waitfor("never shown", 30s));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(term.row(1), "done");
}

TEST_F(Terminal, SeesTheTerminatingSignal) {
  term.start(shell("kill -TERM $$"));
  ending end = term.waitend();
  ASSERT_TRUE(end.ended);
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.signal, SIGTERM);
}

TEST_F(Terminal, ComparesTheTerminalModes) {
  term.start(shell("old=$(stty -g); stty raw -echo; stty \"$old\""));
  ASSERT_TRUE(term.waitend().ended);
  EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()));
  term.start(shell("stty raw -echo"));
  ASSERT_TRUE(term.waitend().ended);
  EXPECT_FALSE(samemodes(term.modesatstart(), term.modes()));
  EXPECT_NE(modesdifference(term.modesatstart(), term.modes()), "none");
}

TEST_F(Terminal, TellsAScrollRegionLeftBehindByItsEffect) {
  term.start(shell("printf '\\033[1;24rbottom row kept\\033[25;1Hlast'"));
  ASSERT_TRUE(term.waitend().ended);
  EXPECT_FALSE(term.scrollswholescreen(environment(project))) << term.dump();

  terminal reset;
  reset.start(shell("printf '\\033[1;24r\\033[r'"));
  ASSERT_TRUE(reset.waitend().ended);
  EXPECT_TRUE(reset.scrollswholescreen(environment(project))) << reset.dump();
}

TEST_F(Terminal, HistoryHoldsTheRowsScrolledOffTheTop) {
  term.start(shell("i=1; while [ $i -le 40 ]; do echo line$i; i=$((i+1)); done"));
  ASSERT_TRUE(term.waitend().ended);
  std::vector<std::string> history = term.history();
  ASSERT_GE(history.size(), 40u);
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(history[i - 1], "line" + std::to_string(i));
}

TEST_F(Terminal, RedirectedRunFeedsInputAndKeepsOutputAndErrors) {
  redirectedrun run =
      runredirected(shell("cat; echo trouble >&2; exit 4"), "abc\r\n", project.file("out.txt"));
  ASSERT_TRUE(run.end.ended);
  EXPECT_EQ(run.end.status, 4);
  EXPECT_EQ(project.read("out.txt"), "abc\r\n");
  EXPECT_EQ(run.errors, "trouble\n");
}

TEST_F(Terminal, RedirectedRunIsEndedAtItsLimit) {
  auto started = std::chrono::steady_clock::now();
  redirectedrun run = runredirected(shell("sleep 30"), "", project.file("out.txt"), 300ms);
  EXPECT_FALSE(run.end.ended);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

}  // namespace
}  // namespace e2e
