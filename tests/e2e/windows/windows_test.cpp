// The Windows programs end to end: the .exe files of the Windows build run under wine in the
// pseudo-terminal, on whose screen wine draws the console, with cmd.exe as COMSPEC and the
// stand-in tools as batch files on the Windows PATH. The same steps run on the Linux build
// without a terminal give the same transcript and the same files.
//
// The run gets the Windows build's bin/ folder in KORAX_WINDOWS_BIN and wine's scratch prefix
// in WINEPREFIX (the Windows build's ctest sets both).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "programs.h"
#include "redirected.h"
#include "scratch.h"
#include "steplines.h"
#include "terminal.h"
#include "wineconsole.h"

namespace e2e {
namespace {

const std::string usedefault = "Use default -- [Y] or N";
const std::string drcnext = "If there are no errors, type KORAX3 to start the Net-list extraction";
const std::string lvsnext = "If there are no errors, type korax4 to run lvs program";
const lines netlist = {"TWO STAGE AMPLIFIER",  "* written by the simulator",
                       "* second header line", "Q1 C1 B1 0 NPN",
                       "Q2 OUT C1 0 NPN",      "R1 VCC C1 10K"};
const lines lay = {".lay AMP.gds", ".sch AMP.NET", ".ext layout.ext", ".end"};

// The folder of this file's stand-in batch files.
std::string batchtools() {
  return toolsdirectory() + "/../windows/tools";
}

class Windows : public ::testing::Test, public wineconsole {
 protected:
  void SetUp() override {
    bin = variable("KORAX_WINDOWS_BIN");
    ASSERT_FALSE(bin.empty()) << "KORAX_WINDOWS_BIN names no Windows build";
    ASSERT_FALSE(variable("WINEPREFIX").empty()) << "WINEPREFIX names no scratch prefix";
    env = wineenvironment(project.path(), {"WINEPATH=" + winepath(batchtools())});
  }

  launch windowsprogram(const std::string& name, std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), bin + "/" + name + ".exe");
    return {"wine", arguments, env, project.path()};
  }

  // Each program on a terminal of its own.
  void start(const std::string& name) { wineconsole::start(windowsprogram(name)); }

  std::string bin;
  scratch project;
  std::vector<std::string> env;
};

TEST_F(Windows, FourStepsLeaveTheProjectFilesAndRunTheirBatchesThroughCmd) {
  project.makedirectory("sim");
  project.write("sim/amp.net", dostext(netlist));
  project.write("test.lay", dostext(lay));

  // Step 1: the netlist from the simulator's directory, typed with a backslash.
  start("korax1");
  answer(usedefault, "N");
  answer("Enter new path and filename:", "SIM\\AMP.NET\r");
  answer("Use Default -- [Y] or N", "\r");
  ASSERT_TRUE(screen->waitfor("Done")) << screen->dump();
  expectended();
  EXPECT_TRUE(onscreen("Put in local directory as file: AMP.NET")) << screen->dump();

  // Step 2: the layout amp typed with the line editor's keys as the console gives them:
  // "AMX", Backspace, "Q", Left, and "P" over the Q.
  start("korax2");
  answer("DRC program DRCAA? [Y] or N?", "\r");
  answer("e.g. 700drc (default)", "\r");
  answer("e.g. 711xx (default)", "N");
  answer("Please type Layout to be checked", "AMX\x7fQ\x1b[DP\r");
  ASSERT_TRUE(screen->waitfor(drcnext)) << screen->dump();
  expectended();
  EXPECT_TRUE(onscreen("Running: DRCAA 700DRC AMP err")) << screen->dump();
  EXPECT_TRUE(onscreen("DRCAA stand-in: [700DRC] [AMP] [err]")) << screen->dump();

  // Step 3: the layout of step 2 is offered.
  start("korax3");
  answer("e.g. 700nle (default)", "\r");
  answer("e.g. AMP (default)", "\r");
  ASSERT_TRUE(screen->waitfor(lvsnext)) << screen->dump();
  expectended();
  EXPECT_TRUE(onscreen("NLE stand-in: [700NLE] [AMP] [AMP]")) << screen->dump();

  // Step 4: KORAX4.BAT through the programs' own interpreter, which finds LVS.BAT on PATH.
  start("korax4");
  ASSERT_TRUE(screen->waitfor("lvs stand-in:")) << screen->dump();
  expectended();
  EXPECT_EQ(screen->row(screen->lastrowwith("lvs stand-in:")),
            "lvs stand-in: [control.lvs] [AMP.net] [test.lay]");

  EXPECT_EQ(project.read("AMP.NET"),
            dostext({"TWO STAGE AMPLIFIER", ".INC LVSMOD.21", ".SUBCKT SS", "Q1 C1 B1 0 NPN",
                     "Q2 OUT C1 0 NPN", "R1 VCC C1 10K", ".ENDS", ".END"}));
  EXPECT_EQ(project.read("sim/amp.net"), dostext(netlist));
  EXPECT_EQ(project.read("P_SPICE.NET"), "SIM\\AMP.NET\r\n");
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC AMP err\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "AMP\r\n");
  EXPECT_EQ(project.read("K_ORAX3.BAT"), "NLE 700NLE AMP AMP\r\n");
  EXPECT_EQ(project.read("test.lay"),
            dostext({".lay AMP.gds", ".sch AMP.NET", ".ext AMP.ext", ".end"}));
  EXPECT_EQ(project.read("KORAX4.BAT"), "lvs control.lvs AMP.net test.lay\r\n");
}

TEST_F(Windows, CtrlCWhileTypingAValueBreaksTheProgram) {
  start("korax2");
  answer("DRC program DRCAA? [Y] or N?", "\r");
  answer(usedefault, "N");
  // Ctrl-C comes from wine's terminal as a signal, past the keys typed before it: it is typed
  // once they are shown.
  answer("(Do not enter extension, the program know it is .rul)", "ab");
  ASSERT_TRUE(screen->waitfor("ab")) << screen->dump();
  screen->type("\x03");
  ASSERT_TRUE(screen->waitfor("Hit any key to return to system")) << screen->dump();
  EXPECT_TRUE(onscreen("ab*Break*")) << screen->dump();
  // The keys typed before the last wait are dropped, and wine's console tells no test when the
  // program waits: a key is typed until one ends the wait.
  auto deadline = std::chrono::steady_clock::now() + patience();
  while (screen->running() && std::chrono::steady_clock::now() < deadline) {
    screen->type(" ");
    screen->waituntil([&] { return !screen->running(); }, std::chrono::milliseconds(200));
  }
  expectended();
  EXPECT_EQ(screen->row(screen->lastrowwith("Hit any key") + 1), "") << screen->dump();
  EXPECT_EQ(project.names(), (lines{"DRCPROG.FIL"}));
}

TEST_F(Windows, EscAtAQuestionEndsTheProgramAndWritesNothingMore) {
  start("korax2");
  answer("DRC program DRCAA? [Y] or N?", "\x1b");
  expectended();
  EXPECT_EQ(project.names(), lines{});
}

// A batch file's program that is not there: cmd says so, and the step goes on to its end.
TEST_F(Windows, AMissingToolIsReportedByCmdAndTheStepEnds) {
  start("korax2");
  answer("DRC program DRCAA? [Y] or N?", "N");
  answer("Please type the DRC program", "NOSUCH\r");
  answer("e.g. 700drc (default)", "\r");
  answer("e.g. 711xx (default)", "\r");
  ASSERT_TRUE(screen->waitfor(drcnext)) << screen->dump();
  expectended();
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "NOSUCH 700DRC 711XX err\r\n");
}

TEST_F(Windows, WithoutKorax4BatItSaysSoAndEndsWithStatusOne) {
  redirectedrun run = runredirected(windowsprogram("korax4"), "", project.file("out.txt"));
  ASSERT_TRUE(run.end.ended);
  EXPECT_TRUE(run.end.exited && run.end.status == 1) << run.end.describe();
  EXPECT_NE(run.errors.find("KORAX4.BAT"), std::string::npos) << run.errors;
}

// Without a console (keys from a pipe, the screen into a file) both builds give the same
// transcript and leave the same files; cmd.exe adds its echo of the batch line behind its
// prompt (as batch files are echoed), which the programs' own interpreter leaves out, and the
// lines it and the tool print end in CR LF.
TEST_F(Windows, WithoutAConsoleTheTranscriptIsTheLinuxOneWithCmdsEcho) {
  const std::string keys = "\r\rN711xx\r";
  scratch linux;
  redirectedrun onlinux = runredirected({program("korax2"), {}, environment(linux), linux.path()},
                                        keys, linux.file("out.txt"));
  redirectedrun onwindows = runredirected(windowsprogram("korax2"), keys, project.file("out.txt"));
  ASSERT_TRUE(onlinux.end.ended && onwindows.end.ended);
  EXPECT_EQ(onwindows.end.status, onlinux.end.status) << onwindows.errors;
  std::optional<std::string> expected = linux.read("out.txt");
  std::optional<std::string> got = project.read("out.txt");
  ASSERT_TRUE(expected && got);

  const std::string echo = "\r\n" + winepath(project.path()) + ">DRCAA 700DRC 711XX err \r\n";
  std::size_t at = got->find(echo);
  ASSERT_NE(at, std::string::npos) << *got;
  std::string withoutecho = got->substr(0, at) + got->substr(at + echo.size());
  std::erase(withoutecho, '\r');
  EXPECT_EQ(withoutecho, *expected);
  EXPECT_NE(got->find("DRCAA stand-in: [700DRC] [711XX] [err]\r\n"), std::string::npos) << *got;
  for (const std::string file : {"DRCPROG.FIL", "DESIGN.FIL", "LAYOUT.CHK", "K_ORAX2.BAT"})
    EXPECT_EQ(project.read(file), linux.read(file)) << file;
}

// On the console the printing area scrolls above the bottom row: after a run longer than the
// screen, rows 1 to 24 hold the last lines of the same run's transcript and row 25 stays empty.
TEST_F(Windows, ThePrintingAreaScrollsAboveTheBottomRow) {
  scratch piped;
  redirectedrun run = runredirected({"wine", {bin + "/korax2.exe"}, env, piped.path()},
                                    "\r\rN711xx\r", piped.file("out.txt"));
  ASSERT_TRUE(run.end.ended);
  std::optional<std::string> transcript = piped.read("out.txt");
  ASSERT_TRUE(transcript);
  std::string text = *transcript;
  std::erase(text, '\r');
  lines all;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);  // as the screen's rows are given
    all.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The cmd prompt names the scratch folder, which differs between the two runs.
  for (auto& line : all)
    if (line.starts_with(winepath(piped.path()) + ">"))
      line.replace(0, piped.path().size() + 2, "");
  ASSERT_GT(all.size(), 24u);

  start("korax2");
  answer("DRC program DRCAA? [Y] or N?", "\r");
  answer("e.g. 700drc (default)", "\r");
  answer("e.g. 711xx (default)", "N");
  answer("Please type Layout to be checked", "711xx\r");
  ASSERT_TRUE(screen->waitfor(drcnext)) << screen->dump();
  expectended();
  lines rows = screen->screen();
  for (auto& line : rows)
    if (line.starts_with(winepath(project.path()) + ">"))
      line.replace(0, project.path().size() + 2, "");
  EXPECT_EQ(lines(rows.begin(), rows.begin() + 24), lines(all.end() - 24, all.end()))
      << screen->dump();
  EXPECT_EQ(rows[24], "") << screen->dump();
}

}  // namespace
}  // namespace e2e
