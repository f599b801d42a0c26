// KORAX2 end to end: the program in a pseudo-terminal of 80 x 25, in a scratch project directory
// with the stand-in DRC programs on PATH; what the screen shows, the files it leaves, how it
// ends, and the terminal it leaves behind.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "redirected.h"
#include "screentexts.h"
#include "steptest.h"

namespace e2e {
namespace {

class Korax2 : public steptest {
 protected:
  void start(const std::vector<std::string>& extra = {}, const std::string& name = "korax2") {
    startprogram(name, project.path(), extra);
  }
};

TEST_F(Korax2, FirstRunWithThreeEntersTakesTheDefaultsAndRunsTheDrcProgram) {
  start();
  ASSERT_TRUE(term.waitfor(drcquestion("DRCAA"))) << term.dump();
  EXPECT_EQ(term.screen(), (lines{"KORAX2", "", drcbanner, "", drcquestion("DRCAA"),
                                  "",       "", "",        "", "",
                                  "",       "", "",        "", "",
                                  "",       "", "",        "", "",
                                  "",       "", "",        "", ""}));
  EXPECT_EQ(term.cursor(), (position{6, 1}));

  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(term.waitfor(usedefault)) << term.dump();
  for (int r = 6; r <= 12; ++r)
    EXPECT_EQ(term.row(r),
              (lines{"", "", drcruleshead, "", "e.g. 700drc (default)", "", usedefault}[r - 6]));
  EXPECT_EQ(term.cursor(), (position{13, 1}));

  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(term.waitfor(layouthead)) << term.dump();
  ASSERT_TRUE(term.waituntil([&] { return term.row(20) == usedefault; })) << term.dump();
  for (int r = 13; r <= 19; ++r)
    EXPECT_EQ(term.row(r), (lines{"", "", "", layouthead, "", "e.g. 711xx (default)", ""}[r - 13]));
  EXPECT_EQ(term.cursor(), (position{21, 1}));

  ASSERT_TRUE(answer("\r"));
  expectended();
  // The printing area has scrolled; the stand-in wrote its line on the same screen, and the
  // screen's last row was left alone.
  EXPECT_EQ(term.screen(), (lines{"e.g. 700drc (default)",
                                  "",
                                  usedefault,
                                  "",
                                  "",
                                  "",
                                  layouthead,
                                  "",
                                  "e.g. 711xx (default)",
                                  "",
                                  usedefault,
                                  "",
                                  "",
                                  "",
                                  "Running: DRCAA 700DRC 711XX err",
                                  "",
                                  "DRCAA stand-in: [700DRC] [711XX] [err]",
                                  "",
                                  drcclosing1,
                                  drcclosing2,
                                  "",
                                  drcnext,
                                  "",
                                  "",
                                  ""}))
      << term.dump();
  EXPECT_EQ(project.names(), (lines{"DESIGN.FIL", "DRCPROG.FIL", "K_ORAX2.BAT", "LAYOUT.CHK"}));
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
  EXPECT_EQ(project.read("DRCPROG.FIL"), "DRCAA\r\n");
  EXPECT_EQ(project.read("DESIGN.FIL"), "700DRC\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "711XX\r\n");
  expectrestored();
}

TEST_F(Korax2, SecondRunOffersTheRememberedValuesAndTakesTypedAndEmptyOnes) {
  project.write("DRCPROG.FIL", "DRCAA\r\n");
  project.write("DESIGN.FIL", "700DRC\r\n");
  project.write("LAYOUT.CHK", "711XX\r\n");
  project.write("K_ORAX2.BAT", "OLD LINE THAT IS LONGER THAN THE NEW ONE WILL BE err\r\n");
  start();
  ASSERT_TRUE(term.waitfor(drcquestion("DRCAA"))) << term.dump();
  ASSERT_TRUE(answer("Y"));
  ASSERT_TRUE(term.waitfor("e.g. 700DRC (default)")) << term.dump();
  ASSERT_TRUE(answer("N"));
  ASSERT_TRUE(term.waitfor(noextension)) << term.dump();
  ASSERT_TRUE(answer("newrules"));
  ASSERT_TRUE(term.waitfor("newrules")) << term.dump();
  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(term.waitfor("e.g. 711XX (default)")) << term.dump();
  ASSERT_TRUE(answer("n"));
  ASSERT_TRUE(term.waituntil([&] {
    return term.lastrowwith(noextension) > term.lastrowwith("e.g. 711XX (default)");
  })) << term.dump();
  ASSERT_TRUE(answer("\r"));
  expectended();

  EXPECT_EQ(shown(), (lines{"KORAX2",
                            "",
                            drcbanner,
                            "",
                            drcquestion("DRCAA"),
                            "",
                            "",
                            drcruleshead,
                            "",
                            "e.g. 700DRC (default)",
                            "",
                            usedefault,
                            "",
                            "Please type Design Rules (Up to 8 characters)",
                            noextension,
                            "newrules",
                            "",
                            "",
                            "",
                            layouthead,
                            "",
                            "e.g. 711XX (default)",
                            "",
                            usedefault,
                            "",
                            "Please type Layout to be checked (Up to 8 characters)",
                            noextension,
                            "",
                            "",
                            "",
                            "",
                            "Running: DRCAA NEWRULES  err",
                            "",
                            "DRCAA stand-in: [NEWRULES] [err]",
                            "",
                            drcclosing1,
                            drcclosing2,
                            "",
                            drcnext}))
      << shownlist(shown());
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA NEWRULES  err\r\n");
  EXPECT_EQ(project.read("DESIGN.FIL"), "NEWRULES\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "\r\n");
  EXPECT_EQ(project.read("DRCPROG.FIL"), "DRCAA\r\n");
  expectrestored();
}

// Esc at each question in turn: the questions before it stored their answers, the memory files
// of the others keep their old content, and nothing is run.
TEST_F(Korax2, EscAtEachQuestionEndsTheProgramAndKeepsTheOtherMemoryFiles) {
  struct question {
    std::string shows;  // the last line of the question
    std::string memoryfile;
    std::string old;
    std::string stored;  // after Y
  };
  const std::vector<question> questions = {
      {drcquestion("drcx"), "drcprog.fil", "drcx\r\n", "DRCX\r\n"},
      {usedefault, "design.fil", "rulesx\r\n", "RULESX\r\n"},
      {usedefault, "layout.chk", "layx\r\n", "LAYX\r\n"},
  };
  for (std::size_t quitat = 0; quitat < questions.size(); ++quitat) {
    SCOPED_TRACE("Esc at question " + std::to_string(quitat + 1));
    steprun run;
    for (const auto& q : questions) run.project.write(q.memoryfile, q.old);
    run.startprogram("korax2", run.project.path());
    for (std::size_t q = 0; q <= quitat; ++q) {
      ASSERT_TRUE(run.term.waituntil([&] {
        return run.term.lastrowwith(questions[q].shows) != 0 &&
               (q != 2 || run.term.lastrowwith(layouthead) != 0);
      })) << run.term.dump();
      ASSERT_TRUE(run.answer(q < quitat ? "Y" : "\x1b")) << run.term.dump();
    }
    ASSERT_NO_FATAL_FAILURE(run.expectended());
    int questionrow = run.term.lastrowwith(questions[quitat].shows);
    EXPECT_EQ(run.term.row(questionrow + 1), "Program ended") << run.term.dump();
    EXPECT_EQ(run.term.lastrowwith("stand-in"), 0) << run.term.dump();
    EXPECT_EQ(run.project.names(), (lines{"design.fil", "drcprog.fil", "layout.chk"}));
    for (std::size_t q = 0; q < questions.size(); ++q)
      EXPECT_EQ(run.project.read(questions[q].memoryfile),
                q < quitat ? questions[q].stored : questions[q].old)
          << questions[q].memoryfile;
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()));
    EXPECT_TRUE(run.term.scrollswholescreen(run.env)) << run.term.dump();
  }
}

// Keys outside the answer table ring one bell line each, at every question, and the question
// goes on waiting for its answer.
TEST_F(Korax2, OtherKeysRingABellLineEachAndTheQuestionGoesOnWaiting) {
  const lines keys = {"x", " ", "\x1bOP", "\x1b[A"};
  const lines asked = {drcquestion("DRCAA"), usedefault, usedefault};
  start();
  int bells = 0;
  for (std::size_t q = 0; q < asked.size(); ++q) {
    SCOPED_TRACE("question " + std::to_string(q + 1));
    ASSERT_TRUE(term.waituntil([&] {
      return term.lastrowwith(asked[q]) != 0 && (q != 2 || term.lastrowwith(layouthead) != 0);
    })) << term.dump();
    ASSERT_TRUE(term.waitidle());
    int below = term.cursor().row - term.lastrowwith(asked[q]);
    EXPECT_EQ(below, 1);
    for (const auto& key : keys) {
      ASSERT_TRUE(answer(key));
      ASSERT_TRUE(term.waitbells(++bells)) << "no bell for key " << key[0] << "\n" << term.dump();
      ASSERT_TRUE(term.waitidle()) << term.dump();
      EXPECT_EQ(term.bells(), bells);
      // One empty row further down (the rows above scroll once the printing area is full).
      EXPECT_EQ(term.cursor().row - term.lastrowwith(asked[q]), ++below) << term.dump();
      EXPECT_EQ(term.cursor().column, 1);
      for (int r = term.lastrowwith(asked[q]) + 1; r <= term.rows(); ++r)
        EXPECT_EQ(term.row(r), "") << term.dump();
    }
    term.type("\r");
  }
  expectended();
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
  EXPECT_EQ(term.bells(), 12);
}

// The DRC program may leave the cursor in mid-row; the closing lines start on a row of their own.
TEST_F(Korax2, ClosingLinesComeOutRightAfterADrcProgramThatLeavesTheCursorInMidRow) {
  struct standin {
    std::string name;
    lines tail;  // the last rows shown
  };
  const std::vector<standin> standins = {
      {"drcmid",
       {"Running: DRCMID 700DRC 711XX err", "", "DRCMID stand-in: [700DRC] [711XX] [err]",
        drcclosing1, drcclosing2, "", drcnext}},
      // Its part line stands on the screen's last row, which the program's own printing leaves
      // alone.
      {"drclow",
       {"Running: DRCLOW 700DRC 711XX err", "", "DRCLOW stand-in: [700DRC] [711XX] [err]", "",
        drcclosing1, drcclosing2, "", drcnext, "", "", "DRCLOW partial"}},
  };
  for (const auto& drc : standins) {
    SCOPED_TRACE(drc.name);
    steprun run;
    run.startprogram("korax2", run.project.path());
    for (const std::string& keys : lines{"N", drc.name + "\r", "\r", "\r"})
      ASSERT_TRUE(run.answer(keys)) << run.term.dump();
    ASSERT_NO_FATAL_FAILURE(run.expectended());
    lines all = run.shown();
    EXPECT_TRUE(endswith(all, drc.tail)) << shownlist(all);
    EXPECT_EQ(run.term.row(run.term.rows()),
              drc.tail.back() == "DRCLOW partial" ? "DRCLOW partial" : "");
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()));
    EXPECT_TRUE(run.term.scrollswholescreen(run.env)) << run.term.dump();
  }
}

// Entries that differ only in letter case: the batch file written is the one that runs, the one
// in capitals, however the program spells the name; the other stays as it was.
TEST_F(Korax2, OfTwoBatchFilesThatDifferInLetterCaseTheOneWrittenIsTheOneRun) {
  project.write("K_ORAX2.BAT", "echo stale line of K_ORAX2.BAT\r\n");
  project.write("K_orax2.bat", "echo stale line of K_orax2.bat\r\n");
  start();
  for (int question = 0; question < 3; ++question) ASSERT_TRUE(answer("\r")) << term.dump();
  expectended();
  EXPECT_NE(term.lastrowwith("DRCAA stand-in: [700DRC] [711XX] [err]"), 0) << term.dump();
  EXPECT_EQ(term.lastrowwith("stale line"), 0) << term.dump();
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
  EXPECT_EQ(project.read("K_orax2.bat"), "echo stale line of K_orax2.bat\r\n");
}

// Three Enters, then the abort report: its lines, the place of its wait, and the end.
class Korax2Abort : public Korax2 {
 protected:
  void threeenters() {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(answer("\r")) << term.dump();
  }
  // The report waits for one key after all of its lines, and the key ends the program.
  void expectreportthenwait(const lines& report) {
    steprun::expectreportthenwait(report);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term.lastrowwith("stand-in"), 0) << "the DRC program ran";
    expectrestored();
  }
  const std::string running = "Running: DRCAA 700DRC 711XX err";
};

TEST_F(Korax2Abort, BatchFileThatIsADirectoryIs75) {
  project.makedirectory("K_ORAX2.BAT");
  start();
  threeenters();
  expectreportthenwait({running, "", "", "Runtime error  75", "Program Aborted"});
}

TEST_F(Korax2Abort, ReadOnlyBatchFileForAnUnprivilegedUserIs75) {
  project.write("K_ORAX2.BAT", "OLD err\r\n", 0444);
  env = environment(project);
  term.start(asunprivileged("korax2", project));
  threeenters();
  expectreportthenwait({running, "", "", "Runtime error  75", "Program Aborted"});
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "OLD err\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "711XX\r\n") << "the memory files are written all the same";
}

TEST_F(Korax2Abort, CommandInterpreterThatCannotBeStartedIs5) {
  start({"COMSPEC=" + project.file("no-such-interpreter")});
  threeenters();
  expectreportthenwait({running, "", "", "Runtime error  5", "Program Aborted"});
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n")
      << "the batch file written before the failure stays";
}

TEST_F(Korax2Abort, FileNotFoundShowsTheCommandLineThenWaits) {
  start({"KORAX_TEST_FAULT=open:K_ORAX2.BAT:53"}, "korax2-faulty");
  threeenters();
  expectreportthenwait({running, "", "", "Runtime error  53", "File not found",
                        "Missing File:  DRCAA 700DRC 711XX err", startagain});
}

TEST_F(Korax2Abort, BadFileNameWaitsFirstThenShowsTheCommandLineAndEnds) {
  start({"KORAX_TEST_FAULT=open:K_ORAX2.BAT:64"}, "korax2-faulty");
  threeenters();
  ASSERT_TRUE(term.waitidle()) << term.dump();
  EXPECT_TRUE(endswith(shown(), {running, "", "", "Runtime error  64"})) << shownlist(shown());
  term.type("x");
  // No second wait: the program ends by itself.
  expectended();
  EXPECT_TRUE(endswith(shown(), {running, "", "", "Runtime error  64",
                                 "Problem File:  DRCAA 700DRC 711XX err", startagain}))
      << shownlist(shown());
  EXPECT_EQ(term.lastrowwith("File not found"), 0);
  expectrestored();
}

TEST_F(Korax2, CtrlCWhileTypingAValueBreaksTheProgram) {
  start();
  ASSERT_TRUE(answer("\r"));
  ASSERT_TRUE(term.waitfor(usedefault)) << term.dump();
  ASSERT_TRUE(answer("N"));
  ASSERT_TRUE(term.waitfor(noextension)) << term.dump();
  ASSERT_TRUE(answer("ab"));
  ASSERT_TRUE(term.waituntil([&] { return term.row(term.lastrowwith(noextension) + 1) == "ab"; }))
      << term.dump();
  // A key typed right behind Ctrl-C is discarded: the program still waits for one.
  ASSERT_TRUE(answer("\x03z"));
  ASSERT_TRUE(term.waitfor("Hit any key to return to system")) << term.dump();
  int breakrow = term.lastrowwith(noextension) + 1;
  EXPECT_EQ(term.row(breakrow), "ab*Break*");
  EXPECT_EQ(term.row(breakrow + 1), "Hit any key to return to system");
  ASSERT_TRUE(term.waitidle()) << "the key typed ahead ended the wait\n" << term.dump();
  term.type(" ");
  expectended();
  EXPECT_EQ(project.names(), (lines{"DRCPROG.FIL"}));
  EXPECT_EQ(project.read("DRCPROG.FIL"), "DRCAA\r\n");
  expectrestored();
}

TEST_F(Korax2, SignalFromOutsideAtAQuestionEndsTheProgramByThatSignal) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    steprun run;
    run.startprogram("korax2", run.project.path());
    ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(run.term.waitfor(usedefault)) << run.term.dump();
    ASSERT_TRUE(run.term.waitidle()) << run.term.dump();
    run.term.sendsignal(signal);
    ending end = run.term.waitend();
    ASSERT_TRUE(end.ended) << run.term.dump();
    EXPECT_FALSE(end.exited) << end.describe();
    EXPECT_EQ(end.signal, signal) << end.describe();
    EXPECT_EQ(run.project.read("DRCPROG.FIL"), "DRCAA\r\n");
    run.expectrestored();
  }
}

// Without a terminal: keys from a pipe, the screen into a file.
redirectedrun runpiped(const scratch& project, const std::string& keys) {
  return runredirected({program("korax2"), {}, environment(project), project.path()}, keys,
                       project.file("out.txt"));
}

// The transcript's lines, checked to be plain text: no escape sequence, no bell, no other
// control character; a line may end in CR LF or LF.
lines transcript(const scratch& project) {
  std::optional<std::string> bytes = project.read("out.txt");
  if (!bytes) {
    ADD_FAILURE() << "no transcript";
    return {};
  }
  lines all;
  std::string line;
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    unsigned char c = static_cast<unsigned char>((*bytes)[i]);
    if (c == '\n') {
      all.push_back(line);
      line.clear();
    } else if (c == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') {
      continue;
    } else {
      EXPECT_TRUE(c >= 32 && c != 127) << "control character " << int(c) << " at byte " << i;
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) all.push_back(line);
  // Clearing the screen leaves nothing but empty lines, if anything, before the banner.
  while (!all.empty() && all.front().empty()) all.erase(all.begin());
  return all;
}

class Korax2Redirected : public ::testing::Test {
 protected:
  redirectedrun run(const std::string& keys) { return runpiped(project, keys); }
  lines transcript() { return e2e::transcript(project); }
  scratch project;
};

TEST_F(Korax2Redirected, PipedAnswersRunToTheEndAndLeaveAReadableTranscript) {
  redirectedrun done = run("YYY");
  ASSERT_TRUE(done.end.ended) << "did not end in time";
  EXPECT_TRUE(done.end.exited && done.end.status == 0) << done.end.describe() << done.errors;
  EXPECT_EQ(transcript(), (lines{"KORAX2",
                                 "",
                                 drcbanner,
                                 "",
                                 drcquestion("DRCAA"),
                                 "",
                                 "",
                                 drcruleshead,
                                 "",
                                 "e.g. 700drc (default)",
                                 "",
                                 usedefault,
                                 "",
                                 "",
                                 "",
                                 layouthead,
                                 "",
                                 "e.g. 711xx (default)",
                                 "",
                                 usedefault,
                                 "",
                                 "",
                                 "",
                                 "Running: DRCAA 700DRC 711XX err",
                                 "",
                                 "DRCAA stand-in: [700DRC] [711XX] [err]",
                                 "",
                                 drcclosing1,
                                 drcclosing2,
                                 "",
                                 drcnext,
                                 ""}));
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
}

TEST_F(Korax2Redirected, TypedLinesShowInTheTranscriptAsOnTheScreen) {
  redirectedrun done = run("ndrcaa\nYn\r\n");
  ASSERT_TRUE(done.end.ended) << "did not end in time";
  EXPECT_TRUE(done.end.exited && done.end.status == 0) << done.end.describe() << done.errors;
  lines all = transcript();
  auto at = std::find(all.begin(), all.end(), drcquestion("DRCAA"));
  ASSERT_NE(at, all.end()) << shownlist(all);
  EXPECT_EQ(lines(at, at + 5),
            (lines{drcquestion("DRCAA"), "", "Please type the DRC program (Up to 8 characters) ",
                   "(Do not enter extension, the program knows the extention)", "drcaa"}));
  EXPECT_NE(std::find(all.begin(), all.end(), "Running: DRCAA 700DRC  err"), all.end())
      << shownlist(all);
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC  err\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "\r\n");
}

// Input that ends before the questions are answered acts as Esc: the program ends, never hangs.
TEST(Korax2RedirectedCut, InputThatEndsEarlyEndsTheProgram) {
  struct cut {
    std::string keys;
    lines files;
  };
  for (const cut& input : {cut{"", {"out.txt"}}, cut{"Y", {"DRCPROG.FIL", "out.txt"}},
                           cut{"YY", {"DESIGN.FIL", "DRCPROG.FIL", "out.txt"}}}) {
    SCOPED_TRACE("input \"" + input.keys + "\"");
    scratch project;
    redirectedrun done = runpiped(project, input.keys);
    ASSERT_TRUE(done.end.ended) << "did not end in time";
    EXPECT_TRUE(done.end.exited && done.end.status == 0) << done.end.describe() << done.errors;
    lines all = transcript(project);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(withouttrailingblanklines(all).back(), "Program ended") << shownlist(all);
    EXPECT_EQ(project.names(), input.files);
  }
}

}  // namespace
}  // namespace e2e
