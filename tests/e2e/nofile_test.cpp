// The step programs where a file is expected but a FIFO or a device stands: each is refused at
// once with 75, in every place the flow opens a file, and the program goes on or ends as for any
// refusal. And a terminating signal while the program waits for its child ends the program in
// its orderly way, the child with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "screentexts.h"
#include "steptest.h"

namespace e2e {
namespace {

const std::string extracted = "NLE stand-in: [700NLE] [EXP] [EXP]";

void makefifo(const scratch& project, const std::string& name) {
  ASSERT_EQ(::mkfifo(project.file(name).c_str(), 0644), 0) << std::strerror(errno);
}

bool isfifo(const scratch& project, const std::string& name) {
  struct stat status {};
  return ::lstat(project.file(name).c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

lines threelines() {
  return {".title", ".old line", ".end"};
}

class NoFileEntries : public steptest {};

// The netlist, and the wrapped netlist of an earlier run: a FIFO blocks no open, and a device
// is no netlist either (reading /dev/zero would never end).
TEST_F(NoFileEntries, NetlistOrWrappedNetlistThatIsNoFileIs75InKorax1) {
  struct place {
    std::string name;
    std::string fifo;  // made in the scratch directory; empty for none
    std::string typed;
    std::string problemfile;
  };
  const std::vector<place> places = {
      {"netlist a FIFO", "sim/amp.net", "../sim/amp.net", "<../SIM/AMP.NET>"},
      {"netlist a device", "", "/dev/zero", "</DEV/ZERO>"},
      {"wrapped netlist a FIFO", "work/AMP.NET", "../sim/amp.net", "<AMP.NET>"},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    steprun run;
    run.project.makedirectory("work");
    run.project.makedirectory("sim");
    if (p.fifo != "sim/amp.net") run.project.write("sim/amp.net", dostext(threelines()));
    if (!p.fifo.empty()) {
      ASSERT_NO_FATAL_FAILURE(makefifo(run.project, p.fifo));
    }
    run.startprogram("korax1", run.project.file("work"));
    for (const std::string& keys : {std::string("N"), p.typed + "\r", std::string("\r")})
      ASSERT_TRUE(run.answer(keys)) << run.term.dump();
    ASSERT_NO_FATAL_FAILURE(run.expectreportthenwait(
        {"Working...", "", "Runtime error  75", "", "path/file access error",
         "Problem File:  " + p.problemfile, anotherdirectory, startagain}));
    if (!p.fifo.empty()) {
      EXPECT_TRUE(isfifo(run.project, p.fifo));
    }
    run.expectrestored();
  }
}

// test.lay is read first, KORAX4.BAT written last: a FIFO in either place is the LVS stage's
// report; test.lay is rewritten only when it is a file, and the FIFO stays as it was.
TEST_F(NoFileEntries, TestLayOrKorax4BatThatIsAFifoIs75InKorax3) {
  for (const std::string fifo : {"test.lay", "KORAX4.BAT"}) {
    SCOPED_TRACE(fifo);
    steprun run;
    if (fifo != "test.lay") run.project.write("test.lay", dostext(threelines()));
    ASSERT_NO_FATAL_FAILURE(makefifo(run.project, fifo));
    run.startprogram("korax3", run.project.path());
    for (int question = 0; question < 2; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_NO_FATAL_FAILURE(
        run.expectreportthenwait({extracted, "Runtime error  75", "Program Aborted"}));
    EXPECT_TRUE(isfifo(run.project, fifo));
    if (fifo != "test.lay") {
      EXPECT_EQ(run.project.read("test.lay"), dostext({".title", ".ext EXP.ext", ".end"}));
    }
    run.expectrestored();
  }
}

// korax4 refuses a KORAX4.BAT that is a FIFO at once, as a file it cannot read.
TEST_F(NoFileEntries, Korax4BatThatIsAFifoIsRefusedByKorax4) {
  ASSERT_NO_FATAL_FAILURE(makefifo(project, "KORAX4.BAT"));
  startprogram("korax4", project.path());
  ASSERT_TRUE(exitswith(term, 1));
  EXPECT_NE(term.lastrowwith("korax4: cannot read KORAX4.BAT in " + project.path()), 0)
      << term.dump();
  EXPECT_TRUE(isfifo(project, "KORAX4.BAT"));
}

// A memory file that is a FIFO is a value that cannot be read or stored: the question offers
// its built-in default, and the step runs with it.
TEST_F(NoFileEntries, MemoryFileThatIsAFifoGivesTheBuiltInDefaultInKorax2) {
  ASSERT_NO_FATAL_FAILURE(makefifo(project, "layout.chk"));
  startprogram("korax2", project.path());
  for (int question = 0; question < 3; ++question) ASSERT_TRUE(answer("\r")) << term.dump();
  expectended();
  EXPECT_NE(term.lastrowwith("e.g. 711xx (default)"), 0) << term.dump();
  EXPECT_NE(term.lastrowwith("DRCAA stand-in: [700DRC] [711XX] [err]"), 0) << term.dump();
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
  EXPECT_TRUE(isfifo(project, "layout.chk"));
  expectrestored();
}

// The pids that the stand-in notes: the interpreter that started it, and its own.
struct notedpids {
  pid_t interpreter = 0;
  pid_t standin = 0;
};

const std::string notingstandin =
    "#!/bin/sh\necho $PPID $$ > pids\necho stand-in is running\nexec sleep 60\n";

notedpids readpids(const scratch& project) {
  notedpids pids;
  std::optional<std::string> noted = project.read("pids");
  EXPECT_TRUE(noted.has_value());
  if (noted) {
    EXPECT_EQ(std::sscanf(noted->c_str(), "%d %d", &pids.interpreter, &pids.standin), 2);
  }
  return pids;
}

// Gone, and reaped: a zombie would still answer.
bool gone(pid_t process) {
  return process > 0 && ::kill(process, 0) != 0 && errno == ESRCH;
}

// While the batch file runs, the program waits for the interpreter it started; a terminating
// signal sent to the program alone ends them all: the interpreter gets the signal passed on and
// passes it on to the program of the batch line, and the program ends by it, with the terminal
// given back.
TEST_F(NoFileEntries, SignalWhileTheBatchRunsEndsItsProgramsAndTheProgramByThatSignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    steprun run;
    run.project.makedirectory("tools");
    run.project.write("tools/DRCAA", notingstandin, 0755);
    run.startprogram("korax2", run.project.path(),
                     {"PATH=" + run.project.file("tools") + ":/usr/bin:/bin"});
    for (int question = 0; question < 3; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(run.term.waitfor("stand-in is running")) << run.term.dump();
    run.term.sendsignal(signal);
    ending end = run.term.waitend();
    ASSERT_TRUE(end.ended) << run.term.dump();
    EXPECT_FALSE(end.exited) << end.describe();
    EXPECT_EQ(end.signal, signal) << end.describe();
    notedpids pids = readpids(run.project);
    EXPECT_TRUE(gone(pids.interpreter)) << "the interpreter outlived the program";
    EXPECT_TRUE(gone(pids.standin)) << "the DRC program outlived the program";
    if (pids.standin > 0) ::kill(pids.standin, SIGKILL);
    EXPECT_EQ(run.project.read("K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
    run.expectrestored();
  }
}

// korax4 runs the LVS program itself: a terminating signal ends both.
TEST_F(NoFileEntries, SignalWhileTheLvsProgramRunsEndsItAndKorax4ByThatSignal) {
  project.makedirectory("tools");
  project.write("tools/lvs", notingstandin, 0755);
  project.write("KORAX4.BAT", "lvs control.lvs EXP.net test.lay\r\n");
  startprogram("korax4", project.path(), {"PATH=" + project.file("tools") + ":/usr/bin:/bin"});
  ASSERT_TRUE(term.waitfor("stand-in is running")) << term.dump();
  term.sendsignal(SIGTERM);
  ending end = term.waitend();
  ASSERT_TRUE(end.ended) << term.dump();
  EXPECT_FALSE(end.exited) << end.describe();
  EXPECT_EQ(end.signal, SIGTERM) << end.describe();
  notedpids pids = readpids(project);
  EXPECT_TRUE(gone(pids.standin)) << "the LVS program outlived korax4";
  if (pids.standin > 0) ::kill(pids.standin, SIGKILL);
}

}  // namespace
}  // namespace e2e
