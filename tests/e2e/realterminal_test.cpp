// The step programs on terminals as users really have them: text on the bottom row before the
// program starts, answers piped in while the screen is the terminal, output piped while the keys
// come from the terminal, a dumb terminal, a resize while a line is typed, a signal while the
// terminal is asked where its cursor is, and characters of more than one byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "screentexts.h"
#include "shellsession.h"
#include "steptest.h"
#include "tmuxwindow.h"

namespace e2e {
namespace {

const std::string prompt = "user$";

class RealTerminal : public steptest {
 protected:
  // A shell at its prompt in the project, as in a user's window: the scratch directory (for
  // tools a test writes), the build's programs and the stand-ins first on PATH.
  void startshell() {
    env = environment(project, {"PATH=" + project.path() + ":" + bindirectory() + ":" +
                                    toolsdirectory() + ":/usr/local/bin:/usr/bin:/bin",
                                "PS1=" + prompt + " "});
    session.emplace(term, launch{"/bin/sh", {"-i"}, env, project.path()}, prompt);
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
  }
  std::optional<shellsession> session;

  // Runs a shell command on the terminal before the program, as a user's session would.
  void beforehand(const std::string& script) {
    term.start({"/bin/sh", {"-c", script}, environment(project), project.path()});
    ASSERT_TRUE(term.waitend().ended) << term.dump();
  }
};

TEST_F(RealTerminal, TextOnTheBottomRowOutlastsTheFirstScreenAndTheWholeRun) {
  beforehand("printf '\\033[25;1Hkept on the bottom row\\033[10;1Habove'");
  startprogram("korax2", project.path());
  ASSERT_TRUE(term.waitfor(drcquestion("DRCAA"))) << term.dump();
  EXPECT_EQ(term.row(1), "KORAX2") << term.dump();
  EXPECT_EQ(term.row(10), "") << "the printing area is cleared\n" << term.dump();
  EXPECT_EQ(term.row(25), "kept on the bottom row") << term.dump();
  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(answer("\r"));
  expectended();
  EXPECT_EQ(term.lastrowwith(drcnext), 22) << term.dump();
  EXPECT_EQ(term.row(25), "kept on the bottom row") << term.dump();
}

const lines closingafterdrc = {
    "DRCAA stand-in: [700DRC] [711XX] [err]", "", drcclosing1, drcclosing2, "", drcnext};

// The same through tmux, which erases and scrolls as the xterm family does.
TEST_F(RealTerminal, TextOnTheBottomRowOutlastsTheWholeRunInTmuxToo) {
  std::string script = "#!/bin/sh\nunset COMSPEC\n";
  for (const auto& entry : environment(project)) script += "export '" + entry + "'\n";
  script += "cd '" + project.path() + "'\n";
  script += "printf '\\033[25;1Hkept on the bottom row\\033[10;1Habove'\n";
  script += "exec '" + program("korax2") + "'\n";
  project.write("run-korax2", script, 0755);
  tmuxwindow window(project);
  ASSERT_TRUE(window.start(project.file("run-korax2")));
  ASSERT_TRUE(window.waitfor(drcquestion("DRCAA"))) << shownlist(window.screen());
  EXPECT_EQ(window.row(10), "") << shownlist(window.screen());
  EXPECT_EQ(window.lastrow(), "kept on the bottom row") << shownlist(window.screen());
  window.keys("Enter");
  ASSERT_TRUE(window.waitfor(drcruleshead)) << shownlist(window.screen());
  window.keys("Enter");
  ASSERT_TRUE(window.waitfor(layouthead)) << shownlist(window.screen());
  window.keys("Enter");
  ASSERT_TRUE(window.waitended()) << shownlist(window.screen());
  lines shown = window.screen();
  EXPECT_TRUE(std::search(shown.begin(), shown.end(), closingafterdrc.begin(),
                          closingafterdrc.end()) != shown.end())
      << shownlist(shown);
  EXPECT_EQ(window.lastrow(), "kept on the bottom row") << shownlist(shown);
}

TEST_F(RealTerminal, AnswersPipedInWithTheScreenOnTheTerminalShowEveryClosingLine) {
  struct pipedrun {
    std::string name;
    std::string answers;
    lines tail;  // the last lines shown
  };
  const std::vector<pipedrun> runs = {
      {"korax2", "yyy", closingafterdrc},
      {"korax3",
       "yy",
       {"RUNNING: NLE 700NLE EXP EXP", "NLE stand-in: [700NLE] [EXP] [EXP]", lvsnext}},
  };
  for (const auto& piped : runs) {
    SCOPED_TRACE(piped.name);
    steprun run;
    run.project.write("test.lay", dostext({".one", ".two", ".three"}));
    run.env = environment(run.project);
    run.term.start({"/bin/sh",
                    {"-c", "printf " + piped.answers + " | exec \"$0\"", program(piped.name)},
                    run.env,
                    run.project.path()});
    ending end = run.term.waitend();
    ASSERT_TRUE(end.ended && end.exited && end.status == 0) << end.describe() << run.term.dump();
    EXPECT_TRUE(endswith(run.shown(), piped.tail)) << shownlist(run.shown());
    EXPECT_EQ(run.term.unreadinput(), 0) << "replies left for the shell";
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()))
        << modesdifference(run.term.modesatstart(), run.term.modes());
  }
}

TEST_F(RealTerminal, OutputPipedToALogWithTheKeysOnTheTerminalShowsAPlainScreenAndTheTyping) {
  startshell();
  session->type("korax2 | tee LOG.TXT\r");
  ASSERT_TRUE(session->waitprogram(drcquestion("DRCAA"))) << term.dump();
  session->type("N");
  ASSERT_TRUE(session->waitprogram("(Do not enter extension")) << term.dump();
  session->type("DRCAB");
  int typedrow = term.lastrowwith("(Do not enter extension") + 1;
  ASSERT_TRUE(term.waituntil([&] { return term.row(typedrow) == "DRCAB"; }))
      << "what is typed is shown while it is typed\n"
      << term.dump();
  session->type(
      "\x7f"
      "A\r");
  ASSERT_TRUE(session->waitprogram("e.g. 700drc (default)")) << term.dump();
  session->type("\r");
  ASSERT_TRUE(session->waitprogram("e.g. 711xx (default)")) << term.dump();
  session->type("\r");
  ASSERT_TRUE(session->waitprompt(drcnext)) << term.dump();
  session->type("exit\r");
  expectended();
  lines all = shown();
  // A plain screen: every line from column 1, the typed line shown once, as it was entered.
  EXPECT_NE(std::search(all.begin(), all.end(), closingafterdrc.begin(), closingafterdrc.end()),
            all.end())
      << shownlist(all);
  EXPECT_NE(std::find(all.begin(), all.end(), "DRCAA"), all.end()) << shownlist(all);
  EXPECT_EQ(std::find(all.begin(), all.end(), "DRCAB"), all.end()) << shownlist(all);
  std::optional<std::string> log = project.read("LOG.TXT");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->find_first_of("\x1b\a\r"), std::string::npos) << *log;
  EXPECT_NE(log->find("\nDRCAA\n"), std::string::npos) << *log;
  expectrestored();
}

TEST_F(RealTerminal, ADumbTerminalGetsPlainOutputAndKeysAreStillReadOneByOne) {
  startprogram("korax2", project.path(), {"TERM=dumb"});
  ASSERT_TRUE(term.waitfor(drcquestion("DRCAA"))) << term.dump();
  ASSERT_TRUE(answer("N"));
  ASSERT_TRUE(answer("DRCAA\r"));
  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(answer("\r"));
  expectended();
  EXPECT_EQ(term.received().find_first_of("\x1b\a"), std::string::npos)
      << "escape sequences or bells sent to a dumb terminal";
  lines all = shown();
  EXPECT_EQ(all.front(), "KORAX2") << shownlist(all);
  EXPECT_NE(std::find(all.begin(), all.end(), "DRCAA"), all.end()) << shownlist(all);
  EXPECT_TRUE(endswith(all, closingafterdrc)) << shownlist(all);
  EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()))
      << modesdifference(term.modesatstart(), term.modes());
}

TEST_F(RealTerminal, ASignalWhileTheToolRunsLeavesNoTerminalRepliesForTheShell) {
  // A DRC program that waits for a line, so that the signal comes while it runs.
  project.write("WAITDRC", "#!/bin/sh\nprintf 'WAITDRC running\\n'\nread line\n", 0755);
  startshell();
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    session->type("korax2\r");
    ASSERT_TRUE(session->waitprogram("DRC program ")) << term.dump();
    session->type("N");
    ASSERT_TRUE(session->waitprogram("(Do not enter extension")) << term.dump();
    session->type("WAITDRC\r");
    ASSERT_TRUE(session->waitprogram("Input the design rules")) << term.dump();
    session->type("\r");
    ASSERT_TRUE(session->waitprogram("Input the layout")) << term.dump();
    session->type("\r");
    ASSERT_TRUE(term.waitfor("WAITDRC running")) << term.dump();
    ASSERT_TRUE(term.waituntil([&] { return session->foreground() != 0; }));
    ::kill(session->foreground(), signal);
    session->type("\r");
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
    // The shell reads the next command as typed, with nothing in front of it.
    session->type("echo after-$?\r");
    std::string status = "after-" + std::to_string(128 + signal);
    ASSERT_TRUE(session->waitprompt(status)) << term.dump();
    EXPECT_EQ(term.row(term.lastrowwith(status)), status) << term.dump();
    session->type("clear\r");
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
  }
  session->type("exit\r");
  expectended();
  EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()));
}

// Ended from outside while a value is being typed, the program leaves the cursor on a new line:
// the shell's word on the end stands on a line of its own, below the typed text.
TEST_F(RealTerminal, AnEndWhileAValueIsTypedLeavesTheShellsWordOnALineOfItsOwn) {
  startshell();
  const std::vector<std::pair<int, std::string>> ends = {{SIGTERM, "Terminated"},
                                                         {SIGHUP, "Hangup"}};
  for (const auto& [signal, word] : ends) {
    SCOPED_TRACE(word);
    session->type("clear; korax2\r");
    ASSERT_TRUE(session->waitprogram("DRC program ")) << term.dump();
    session->type("N");
    ASSERT_TRUE(session->waitprogram("(Do not enter extension")) << term.dump();
    session->type("HALFTYP");
    ASSERT_TRUE(session->waitprogram("HALFTYP")) << term.dump();
    int typedrow = term.lastrowwith("HALFTYP");
    ::kill(session->foreground(), signal);
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
    EXPECT_EQ(term.row(typedrow), "HALFTYP") << term.dump();
    EXPECT_EQ(term.row(typedrow + 1), word) << term.dump();
  }
  session->type("exit 0\r");
  expectended();
  EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()));
}

// A stop from outside at a question (kill -TSTP, as a job control tool sends it) gives the
// shell the terminal as the program found it: its modes, and the whole screen scrolling; fg
// takes the program's mode again and shows the question, and then the typed line, anew, and
// the next key answers.
TEST_F(RealTerminal, AStopAtAQuestionGivesTheTerminalBackAndFgShowsTheQuestionAnew) {
  struct stopcase {
    const char* program;
    std::string question;  // the last line of its first question
    std::string typing;    // what the program shows when N asks for a new value
  };
  const std::vector<stopcase> cases = {
      {"korax1", usedefault, "Enter new path and filename:"},
      {"korax2", drcquestion("DRCAA"), "(Do not enter extension"},
      {"korax3", usedefault, noextension},
  };
  startshell();
  // Until the shell says, below the text, that the job stopped, and waits at its prompt.
  auto waitstopped = [&](const std::string& below) {
    return term.waituntil([&] {
      return term.lastrowwith("Stopped") > term.lastrowwith(below) &&
             term.row(term.cursor().row) == prompt;
    });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    session->type(std::string("clear; ") + c.program + "\r");
    ASSERT_TRUE(session->waitprogram(c.question)) << term.dump();
    ::kill(session->foreground(), SIGTSTP);
    ASSERT_TRUE(waitstopped(c.question)) << term.dump();
    EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()))
        << modesdifference(term.modesatstart(), term.modes());
    // The whole screen scrolls for the shell: its prompt comes on the bottom row.
    session->type("seq 1 30\r");
    ASSERT_TRUE(term.waituntil([&] { return term.row(24) == "30" && term.row(25) == prompt; }))
        << term.dump();
    session->type("fg\r");
    ASSERT_TRUE(session->waitprogram(c.question)) << term.dump();
    EXPECT_GT(term.lastrowwith(c.question), term.lastrowwith("fg")) << term.dump();
    EXPECT_FALSE(samemodes(term.modesatstart(), term.modes())) << "not in its own mode again";
    session->type("N");
    ASSERT_TRUE(session->waitprogram(c.typing)) << term.dump();
    session->type("QZ");
    ASSERT_TRUE(session->waitprogram("QZ")) << term.dump();
    ::kill(session->foreground(), SIGTSTP);
    ASSERT_TRUE(waitstopped("QZ")) << term.dump();
    session->type("fg\r");
    ASSERT_TRUE(term.waituntil([&] {
      return term.lastrowwith("QZ") > term.lastrowwith("Stopped");
    })) << term.dump();
    ASSERT_TRUE(session->waitprogram("QZ")) << term.dump();
    EXPECT_GT(term.lastrowwith(c.typing), term.lastrowwith("Stopped")) << term.dump();
    session->type("\x03");
    ASSERT_TRUE(session->waitprogram("Hit any key to return to system")) << term.dump();
    session->type("x");
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
  }
  session->type("exit 0\r");
  expectended();
  EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()));
}

// Ctrl-Z typed while the tool runs stops the tool and the program with it, as one job of the
// shell; fg continues both, and the tool reads on where it was.
TEST_F(RealTerminal, CtrlZWhileTheToolRunsStopsTheWholeJobAndFgContinuesIt) {
  project.write("ASKDRC",
                "#!/bin/sh\nprintf 'ASKDRC asks: '\nread answer\necho \"ASKDRC got $answer\"\n",
                0755);
  startshell();
  session->type("korax2\r");
  ASSERT_TRUE(session->waitprogram("DRC program ")) << term.dump();
  session->type("N");
  ASSERT_TRUE(session->waitprogram("(Do not enter extension")) << term.dump();
  session->type("ASKDRC\r");
  ASSERT_TRUE(session->waitprogram("Input the design rules")) << term.dump();
  session->type("\r");
  ASSERT_TRUE(session->waitprogram("Input the layout")) << term.dump();
  session->type("\r");
  ASSERT_TRUE(term.waitfor("ASKDRC asks:")) << term.dump();
  session->type("\x1a");
  // The shell's prompt below its word on the stopped job (a stopped job is still its child, which
  // the session's own wait for the prompt takes for a program that runs).
  ASSERT_TRUE(term.waituntil([&] {
    return term.lastrowwith("Stopped") != 0 && term.row(term.cursor().row) == prompt;
  })) << term.dump();
  // Typed after the shell's line, the answer waits for the tool, continued in the foreground.
  session->type("fg\r");
  session->type("yes\r");
  ASSERT_TRUE(session->waitprompt(drcnext)) << term.dump();
  EXPECT_NE(term.lastrowwith("ASKDRC got yes"), 0) << term.dump();
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "ASKDRC 700DRC 711XX err\r\n");
  session->type("exit\r");
  expectended();
  EXPECT_TRUE(samemodes(term.modesatstart(), term.modes()));
}

TEST_F(RealTerminal, ACharacterOfSeveralBytesIsOneKeyOneColumnAndOneEditingUnit) {
  startprogram("korax2", project.path());
  ASSERT_TRUE(term.waitfor(drcquestion("DRCAA"))) << term.dump();
  ASSERT_TRUE(answer("N"));
  ASSERT_TRUE(term.waitfor("(Do not enter extension")) << term.dump();
  int typedrow = term.lastrowwith("(Do not enter extension") + 1;
  struct step {
    std::string keys;
    std::string shown;
    int column;  // of the cursor
  };
  const std::vector<step> steps = {
      {"AB\xc3\xa9", "AB\xc3\xa9", 4},
      {"\x7f", "AB", 3},
      {"\xc3\xa9\xe2\x82\xac", "AB\xc3\xa9\xe2\x82\xac", 5},
      {"\x1b[D\x1b[D", "AB\xc3\xa9\xe2\x82\xac", 3},
      {"x", "ABx\xe2\x82\xac", 4},
      {"\x1b[3~", "ABx", 4},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(answer(s.keys));
    ASSERT_TRUE(term.waitidle());
    EXPECT_EQ(term.row(typedrow), s.shown) << term.dump();
    EXPECT_EQ(term.cursor(), (position{typedrow, s.column})) << term.dump();
  }
  ASSERT_TRUE(answer("\xc3\xa9\r"));
  ASSERT_TRUE(term.waitfor("Input the design rules")) << term.dump();
  ASSERT_TRUE(answer("\x1b"));
  expectended();
  EXPECT_EQ(project.read("DRCPROG.FIL"), "ABX\xc3\xa9\r\n");
}

TEST_F(RealTerminal, AResizeWhileALineIsTypedLeavesTheLineWholeAndNothingStale) {
  struct resize {
    int columns;
    int rows;
  };
  // Fewer rows push the rows above the cursor up; fewer columns also cut them, down to a width
  // that the line no longer fits in.
  for (resize to : {resize{80, 15}, resize{30, 18}, resize{100, 30}, resize{10, 20}}) {
    SCOPED_TRACE(std::to_string(to.columns) + " x " + std::to_string(to.rows));
    steprun run;
    run.startprogram("korax2", run.project.path());
    ASSERT_TRUE(run.term.waitfor(drcquestion("DRCAA"))) << run.term.dump();
    ASSERT_TRUE(run.answer("Y"));
    ASSERT_TRUE(run.term.waitfor(drcruleshead)) << run.term.dump();
    ASSERT_TRUE(run.answer("Y"));
    ASSERT_TRUE(run.term.waitfor(layouthead)) << run.term.dump();
    ASSERT_TRUE(run.answer("N"));
    ASSERT_TRUE(run.answer("lay-ABCDEFGH"));
    ASSERT_TRUE(run.term.waitidle());
    run.term.resize(to.columns, to.rows);
    // The line stands whole at once, wrapped in the new width, the cursor behind it; then the
    // editing goes on there.
    for (const std::string typed : {"lay-ABCDEFGH", "lay-ABCDEFGIJ"}) {
      if (typed.ends_with("IJ")) {
        ASSERT_TRUE(run.answer("\x1b[DIJ"));
      }
      ASSERT_TRUE(run.term.waitidle());
      int row = run.term.lastrowwith(typed.substr(0, std::min<std::size_t>(to.columns, 6)));
      ASSERT_NE(row, 0) << run.term.dump();
      for (std::size_t shown = 0; shown < typed.size(); shown += to.columns) {
        int at = row + static_cast<int>(shown) / to.columns;
        EXPECT_EQ(run.term.row(at), typed.substr(shown, to.columns)) << run.term.dump();
      }
      for (int r = 1; r <= run.term.rows(); ++r) {
        if (r == row) continue;
        EXPECT_EQ(run.term.row(r).find("ABC"), std::string::npos) << r << "\n" << run.term.dump();
      }
      int length = static_cast<int>(typed.size());
      EXPECT_EQ(run.term.cursor(), (position{row + length / to.columns, length % to.columns + 1}))
          << run.term.dump();
    }
    ASSERT_TRUE(run.answer("\r"));
    ASSERT_NO_FATAL_FAILURE(run.expectended());
    // All that was shown: the typed line once, and what followed below it.
    const std::string first = std::string("lay-ABCDEFGIJ").substr(0, to.columns);
    lines all = run.shown();
    auto typedat = std::find(all.begin(), all.end(), first);
    EXPECT_EQ(std::count(all.begin(), all.end(), first), 1) << shownlist(all);
    auto runningat = std::find_if(all.begin(), all.end(), [](const std::string& line) {
      return line.starts_with("Running:");
    });
    EXPECT_TRUE(typedat < runningat && runningat != all.end()) << shownlist(all);
    EXPECT_EQ(run.project.read("LAYOUT.CHK"), "LAY-ABCDEFGIJ\r\n");
  }
}

}  // namespace
}  // namespace e2e
