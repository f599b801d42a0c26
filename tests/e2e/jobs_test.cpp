// The tool of a batch line runs as a job of its own: an end from outside (SIGTERM, SIGHUP) sent
// to KORAX2, KORAX3 or korax4 reaches every process the tool started, a short grace is waited
// out, what is left is killed, and the program ends by the signal only after all have gone, so
// that nothing writes after it. Ctrl-C typed reaches the tool, which reads its keys from the
// terminal as a foreground program, and the program goes on.
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "steptest.h"

namespace e2e {
namespace {

// A tool as a shell starter is one: a shell that runs the tool's real program and waits for it,
// which here is a deck that runs for a minute and then writes its result. The starter dies of the
// signal at once; the deck either takes a moment to remove its partial result and say so, or
// takes no notice of the ends from outside at all. Each process notes its pid.
std::string starter(bool deckignoresends) {
  std::string onend = deckignoresends
                          ? "trap '' TERM HUP"
                          : "trap 'sleep 1; rm -f partial.out; echo removed > cleaned; echo deck: "
                            "interrupted; exit 1' TERM HUP";
  return "#!/bin/sh\n"
         "echo $$ > starter.pid\n"
         "sh -c \"" +
         onend +
         "\n"
         "echo \\$\\$ > deck.pid\n"
         "echo partial > partial.out\n"
         "sh -c 'echo \\$\\$ > sleep.pid; echo deck is running; exec sleep 60'\n"
         "echo late > result.out\"\n";
}

struct toolcase {
  const char* program;
  const char* tool;  // the name on its batch line
  int answers;       // Enter at each question before the tool runs
};

const std::vector<toolcase> programs = {
    {"korax2", "DRCAA", 3},
    {"korax3", "NLE", 2},
    {"korax4", "lvs", 0},
};

pid_t notedpid(const scratch& project, const std::string& name) {
  std::optional<std::string> noted = project.read(name);
  int pid = 0;
  if (!noted || std::sscanf(noted->c_str(), "%d", &pid) != 1) ADD_FAILURE() << "no pid in " << name;
  return pid;
}

// Gone, and reaped: a zombie would still answer.
bool gone(pid_t process) {
  return process > 0 && ::kill(process, 0) != 0 && errno == ESRCH;
}

// Runs the program up to its tool, which has started its deck.
void starttool(steprun& run, const toolcase& c, const std::string& toolscript) {
  run.project.makedirectory("tools");
  run.project.write(std::string("tools/") + c.tool, toolscript, 0755);
  run.project.write("KORAX4.BAT", "lvs control.lvs 711XX.net test.lay\r\n");
  run.startprogram(c.program, run.project.path(),
                   {"PATH=" + run.project.file("tools") + ":/usr/bin:/bin"});
  for (int question = 0; question < c.answers; ++question)
    ASSERT_TRUE(run.answer("\r")) << run.term.dump();
  ASSERT_TRUE(run.term.waitfor("deck is running")) << run.term.dump();
}

// Every process of the tool is gone once the program has ended, the one that took no notice
// killed after the grace; the program ends by the signal.
void expectendedwithtool(steprun& run, int signal) {
  ending end = run.term.waitend();
  ASSERT_TRUE(end.ended) << run.term.dump();
  EXPECT_FALSE(end.exited) << end.describe();
  EXPECT_EQ(end.signal, signal) << end.describe();
  for (const char* noted : {"starter.pid", "deck.pid", "sleep.pid"}) {
    pid_t pid = notedpid(run.project, noted);
    EXPECT_TRUE(gone(pid)) << noted << ": the tool outlived the program";
    if (pid > 0) ::kill(pid, SIGKILL);
  }
  EXPECT_FALSE(run.project.read("result.out")) << "a result written after the signal";
}

TEST(ToolJobs, AnEndFromOutsideWaitsForTheToolToCleanUpThenEndsTheProgramByIt) {
  for (const auto& c : programs) {
    for (int signal : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.program) + " " + strsignal(signal));
      steprun run;
      ASSERT_NO_FATAL_FAILURE(starttool(run, c, starter(false)));
      run.term.sendsignal(signal);
      ASSERT_NO_FATAL_FAILURE(expectendedwithtool(run, signal));
      // The deck's removal and its last line came before the end, not after it.
      EXPECT_EQ(run.project.read("cleaned"), "removed\n");
      EXPECT_FALSE(run.project.read("partial.out"));
      EXPECT_NE(run.term.lastrowwith("deck: interrupted"), 0) << run.term.dump();
      run.expectrestored();
    }
  }
}

TEST(ToolJobs, AToolThatTakesNoNoticeOfTheEndIsKilledAfterTheGrace) {
  for (const auto& c : programs) {
    SCOPED_TRACE(c.program);
    steprun run;
    ASSERT_NO_FATAL_FAILURE(starttool(run, c, starter(true)));
    run.term.sendsignal(SIGTERM);
    ASSERT_NO_FATAL_FAILURE(expectendedwithtool(run, SIGTERM));
    EXPECT_EQ(run.project.read("partial.out"), "partial\n") << "only the tool removes its files";
    run.expectrestored();
  }
}

// Ctrl-C typed at the terminal ends the tool and only the tool: the program goes on to its end.
// The tool first reads a line typed at the terminal, as the foreground program that it is.
TEST(ToolJobs, CtrlCTypedEndsTheToolAndTheProgramGoesOn) {
  const std::string tool =
      "#!/bin/sh\n"
      "echo $$ > starter.pid\n"
      "printf 'tool asks: '\n"
      "read answer\n"
      "echo \"tool got $answer\"\n"
      "sh -c 'echo $$ > sleep.pid; echo tool is working; exec sleep 60'\n"
      "echo late > result.out\n";
  for (const auto& c : programs) {
    SCOPED_TRACE(c.program);
    steprun run;
    run.project.makedirectory("tools");
    run.project.write(std::string("tools/") + c.tool, tool, 0755);
    run.project.write("KORAX4.BAT", "lvs control.lvs 711XX.net test.lay\r\n");
    run.startprogram(c.program, run.project.path(),
                     {"PATH=" + run.project.file("tools") + ":/usr/bin:/bin"});
    for (int question = 0; question < c.answers; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(run.term.waitfor("tool asks:")) << run.term.dump();
    run.term.type("yes\r");
    ASSERT_TRUE(run.term.waitfor("tool is working")) << run.term.dump();
    EXPECT_NE(run.term.lastrowwith("tool got yes"), 0) << run.term.dump();
    run.term.type("\x03");
    // KORAX3 reports the extraction that is missing, and waits for a key.
    if (run.term.waitidle()) run.term.type("x");
    ending end = run.term.waitend();
    ASSERT_TRUE(end.ended) << run.term.dump();
    // korax4 ends with the status of its tool, the step programs go on to their own end.
    if (std::string(c.program) == "korax4")
      EXPECT_TRUE(end.exited && end.status == 128 + SIGINT) << end.describe();
    else
      EXPECT_TRUE(end.exited && end.status == 0) << end.describe() << run.term.dump();
    for (const char* noted : {"starter.pid", "sleep.pid"}) {
      pid_t pid = notedpid(run.project, noted);
      EXPECT_TRUE(gone(pid)) << noted;
      if (pid > 0) ::kill(pid, SIGKILL);
    }
    EXPECT_FALSE(run.project.read("result.out"));
    run.expectrestored();
  }
}

}  // namespace
}  // namespace e2e
