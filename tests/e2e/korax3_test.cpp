// KORAX3 end to end: the program in a pseudo-terminal of 80 x 25, in a scratch project directory
// with the stand-in extractor on PATH; the extraction batch and its run, the rewrite of test.lay,
// KORAX4.BAT, the abort reports of both stages, and how it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "screentexts.h"
#include "steptest.h"

namespace e2e {
namespace {

// A run description of n lines, one a line.
lines laylines(int n) {
  lines all;
  for (int i = 1; i <= n; ++i) all.push_back(".line" + std::to_string(i) + " of the run file");
  return all;
}

class Korax3 : public steptest {
 protected:
  void start(const std::vector<std::string>& extra = {}, const std::string& name = "korax3") {
    startprogram(name, project.path(), extra);
  }

  // Enter at the rule-set question and at the layout question.
  void twoenters() {
    ASSERT_TRUE(term.waitfor(nleruleshead)) << term.dump();
    ASSERT_TRUE(answer("\r")) << term.dump();
    ASSERT_TRUE(term.waitfor(layouthead)) << term.dump();
    ASSERT_TRUE(answer("\r")) << term.dump();
  }
};

TEST_F(Korax3, FirstRunWithEnterTwiceExtractsThenMarksTheLayoutInTestLay) {
  project.write("test.lay", dostext(laylines(5)));
  start();
  twoenters();
  expectended();
  EXPECT_EQ(shown(), (lines{"KORAX3",
                            "",
                            nlebanner,
                            "",
                            nleruleshead,
                            "",
                            "e.g. 700nle (default)",
                            "",
                            usedefault,
                            "",
                            "",
                            "",
                            layouthead,
                            "",
                            "e.g. exp (default)",
                            "",
                            usedefault,
                            "",
                            nlecreating,
                            "",
                            "RUNNING: NLE 700NLE EXP EXP",
                            "NLE stand-in: [700NLE] [EXP] [EXP]",
                            lvsnext}))
      << shownlist(shown());
  EXPECT_EQ(project.names(),
            (lines{"KORAX4.BAT", "K_ORAX3.BAT", "LAYOUT.CHK", "NLRDES.RUL", "test.lay"}));
  EXPECT_EQ(project.read("K_ORAX3.BAT"), "NLE 700NLE EXP EXP\r\n");
  lines marked = laylines(5);
  marked[3] = ".ext EXP.ext";
  EXPECT_EQ(project.read("test.lay"), dostext(marked));
  EXPECT_EQ(project.read("KORAX4.BAT"), "lvs control.lvs EXP.net test.lay\r\n");
  EXPECT_EQ(project.read("NLRDES.RUL"), "700NLE\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "EXP\r\n");
  expectrestored();
}

// The two layout questions share layout.chk: what either stored, the other offers.
TEST_F(Korax3, LayoutStoredByKorax2IsOfferedByKorax3AndTheReverse) {
  project.write("test.lay", dostext(laylines(3)));
  env = environment(project);
  auto run = [&](const std::string& name, const lines& keys, const std::string& offered) {
    terminal screen;
    screen.start({program(name), {}, env, project.path()});
    for (const auto& key : keys) {
      ASSERT_TRUE(screen.waitidle()) << screen.dump();
      screen.type(key);
    }
    ASSERT_TRUE(exitswith(screen, 0));
    if (!offered.empty()) {
      EXPECT_NE(screen.lastrowwith("e.g. " + offered + " (default)"), 0) << screen.dump();
    }
  };
  run("korax2", {"\r", "\r", "N", "chip7\r"}, "");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "CHIP7\r\n");
  run("korax3", {"\r", "N", "lay9\r"}, "CHIP7");
  EXPECT_EQ(project.read("K_ORAX3.BAT"), "NLE 700NLE LAY9 LAY9\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "LAY9\r\n");
  run("korax2", {"\r", "\r", "\r"}, "LAY9");
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC LAY9 err\r\n");
  run("korax3", {"\r", "\r"}, "LAY9");
  EXPECT_EQ(project.read("K_ORAX3.BAT"), "NLE 700NLE LAY9 LAY9\r\n");
  EXPECT_EQ(project.read("KORAX4.BAT"), "lvs control.lvs LAY9.net test.lay\r\n");
}

// A typed layout, as the question leaves it (in capitals) and as layout.chk gives it back: an
// empty one leaves its blanks side by side, and one with a comma comes back only up to it. The
// comma, which cmd takes for a separator of words, stands in quotes on the extraction's line.
TEST_F(Korax3, TypedLayoutGoesToTheExtractionWholeAndToTheLvsFilesAsLayoutChkGivesItBack) {
  struct typed {
    std::string keys;
    std::string running;
    std::string extractor;  // what the stand-in was given
    std::string batch;
    std::string memory;
    std::string marked;
    std::string lvsbatch;
  };
  const std::vector<typed> layouts = {
      {"\r", "RUNNING: NLE 700NLE", "NLE stand-in: [700NLE]", "NLE 700NLE  \r\n", "\r\n",
       ".ext .ext", "lvs control.lvs .net test.lay\r\n"},
      {"ab,cd\r", "RUNNING: NLE 700NLE \"AB,CD\" \"AB,CD\"",
       "NLE stand-in: [700NLE] [AB,CD] [AB,CD]", "NLE 700NLE \"AB,CD\" \"AB,CD\"\r\n", "AB,CD\r\n",
       ".ext AB.ext", "lvs control.lvs AB.net test.lay\r\n"},
      {"amp2\r", "RUNNING: NLE 700NLE AMP2 AMP2", "NLE stand-in: [700NLE] [AMP2] [AMP2]",
       "NLE 700NLE AMP2 AMP2\r\n", "AMP2\r\n", ".ext AMP2.ext",
       "lvs control.lvs AMP2.net test.lay\r\n"},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE("layout typed as \"" + layout.keys + "\"");
    steprun run;
    run.project.write("test.lay", dostext(laylines(4)));
    run.startprogram("korax3", run.project.path());
    for (const std::string& keys : {std::string("\r"), std::string("N"), layout.keys})
      ASSERT_TRUE(run.answer(keys)) << run.term.dump();
    ASSERT_TRUE(exitswith(run.term, 0));
    lines all = run.shown();
    EXPECT_EQ(fromlast(all, nlecreating),
              (lines{nlecreating, "", layout.running, layout.extractor, lvsnext}))
        << shownlist(all);
    EXPECT_EQ(run.project.read("K_ORAX3.BAT"), layout.batch);
    EXPECT_EQ(run.project.read("LAYOUT.CHK"), layout.memory);
    lines marked = laylines(4);
    marked[2] = layout.marked;
    EXPECT_EQ(run.project.read("test.lay"), dostext(marked));
    EXPECT_EQ(run.project.read("KORAX4.BAT"), layout.lvsbatch);
  }
}

// The next-to-last line read is replaced, the others are written back as they were, each with
// CR LF behind it, whatever line ends the file had.
TEST_F(Korax3, TestLayIsWrittenBackWithItsNextToLastLineNamingTheLayout) {
  struct shape {
    std::string name;
    std::string before;
    std::string after;
  };
  lines longest = laylines(1000);
  const std::string longestbefore = dostext(longest);
  longest[998] = ".ext EXP.ext";
  const std::vector<shape> shapes = {
      {"two lines", "first\r\nsecond\r\n", ".ext EXP.ext\r\nsecond\r\n"},
      {"five lines", dostext({"a", "b", "c", "d", "e"}),
       dostext({"a", "b", "c", ".ext EXP.ext", "e"})},
      {"no line end at the end", "a\r\nb\r\n.end", "a\r\n.ext EXP.ext\r\n.end\r\n"},
      {"lines ended by LF alone", "a\nb\nc\n", "a\r\n.ext EXP.ext\r\nc\r\n"},
      {"an empty last line", "a\r\nb\r\n\r\n", "a\r\n.ext EXP.ext\r\n\r\n"},
      {"1000 lines", longestbefore, dostext(longest)},
  };
  for (const auto& lay : shapes) {
    SCOPED_TRACE(lay.name);
    steprun run;
    run.project.write("test.lay", lay.before);
    run.startprogram("korax3", run.project.path());
    for (int question = 0; question < 2; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(exitswith(run.term, 0));
    EXPECT_EQ(run.shown().back(), lvsnext) << run.term.dump();
    EXPECT_EQ(run.project.read("test.lay"), lay.after);
    EXPECT_EQ(run.project.read("KORAX4.BAT"), "lvs control.lvs EXP.net test.lay\r\n");
  }
}

// A test.lay that cannot be rewritten ends in the LVS stage's report after the extraction has
// run; test.lay stays as it was and no KORAX4.BAT is written. A missing one is told how to make.
TEST_F(Korax3, TestLayThatCannotBeRewrittenIsReportedAndLeftAsItWas) {
  struct refusal {
    std::string name;
    std::optional<std::string> lay;  // nothing: no test.lay
    lines report;
  };
  const std::string limits = "test.lay must have 2 to 1000 lines";
  const std::vector<refusal> refusals = {
      {"missing",
       std::nullopt,
       {"Runtime error  53", "File not found", "Missing File:",
        "Make test.lay, the LVS run file, of two lines: .ext EXP.ext and .end", startagain}},
      {"empty", "", {"Runtime error  62", "Program Aborted"}},
      {"one line", "only\r\n", {"Runtime error  9", limits, "Program Aborted"}},
      {"1001 lines", dostext(laylines(1001)), {"Runtime error  9", limits, "Program Aborted"}},
  };
  for (const auto& lay : refusals) {
    SCOPED_TRACE(lay.name);
    steprun run;
    if (lay.lay) run.project.write("test.lay", *lay.lay);
    run.startprogram("korax3", run.project.path());
    for (int question = 0; question < 2; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(run.term.waitidle()) << run.term.dump();
    // No empty line before the report: it follows the extractor's output directly.
    lines report = {"NLE stand-in: [700NLE] [EXP] [EXP]"};
    report.insert(report.end(), lay.report.begin(), lay.report.end());
    lines all = run.shown();
    EXPECT_TRUE(endswith(all, report)) << shownlist(all);
    run.term.type("\r");
    ASSERT_TRUE(exitswith(run.term, 0));
    all = run.shown();
    EXPECT_TRUE(endswith(all, report)) << "printed after the key:\n" << shownlist(all);
    EXPECT_EQ(run.project.read("test.lay"), lay.lay);
    EXPECT_FALSE(run.project.read("KORAX4.BAT").has_value());
    EXPECT_EQ(run.project.read("K_ORAX3.BAT"), "NLE 700NLE EXP EXP\r\n");
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()));
  }
}

// The LVS stage reads layout.chk afresh: here the extractor stand-in changes it while it runs. A
// missing layout.chk is reported as a missing file, without the line on making test.lay.
TEST_F(Korax3, LvsStageTakesTheLayoutFromLayoutChkAsItStandsAfterTheExtraction) {
  struct change {
    std::string name;
    std::string script;  // what the stand-in does to layout.chk
    lines report;        // empty: no report
    std::string lvsbatch;
    std::string marked;
  };
  const std::vector<change> changes = {
      {"rewritten",
       "printf 'OTHER,X\\r\\n' > LAYOUT.CHK",
       {},
       "lvs control.lvs OTHER.net test.lay\r\n",
       ".ext OTHER.ext"},
      {"removed",
       "rm -f LAYOUT.CHK",
       {"Runtime error  53", "File not found", "Missing File:", startagain},
       "",
       ""},
      {"emptied", ": > LAYOUT.CHK", {"Runtime error  62", "Program Aborted"}, "", ""},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE("layout.chk " + c.name);
    steprun run;
    run.project.makedirectory("tools");
    run.project.write("tools/NLE", "#!/bin/sh\necho NLE changes layout.chk\n" + c.script + "\n",
                      0755);
    run.project.write("test.lay", dostext(laylines(3)));
    run.startprogram("korax3", run.project.path(),
                     {"PATH=" + run.project.file("tools") + ":/usr/bin:/bin"});
    for (int question = 0; question < 2; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(run.term.waitidle() || !run.term.running()) << run.term.dump();
    lines all = run.shown();
    if (c.report.empty()) {
      ASSERT_TRUE(exitswith(run.term, 0));
      all = run.shown();
      EXPECT_TRUE(endswith(all, {"NLE changes layout.chk", lvsnext})) << shownlist(all);
      lines marked = laylines(3);
      marked[1] = c.marked;
      EXPECT_EQ(run.project.read("test.lay"), dostext(marked));
      EXPECT_EQ(run.project.read("KORAX4.BAT"), c.lvsbatch);
      EXPECT_EQ(run.project.read("K_ORAX3.BAT"), "NLE 700NLE EXP EXP\r\n");
      continue;
    }
    lines report = {"NLE changes layout.chk"};
    report.insert(report.end(), c.report.begin(), c.report.end());
    EXPECT_TRUE(endswith(all, report)) << shownlist(all);
    run.term.type("\r");
    ASSERT_TRUE(exitswith(run.term, 0));
    EXPECT_TRUE(endswith(run.shown(), report)) << run.term.dump();
    EXPECT_EQ(run.project.read("test.lay"), dostext(laylines(3)));
    EXPECT_FALSE(run.project.read("KORAX4.BAT").has_value());
  }
}

// The batch file cannot be written: the report follows the layout question directly, and
// neither the "Creating" nor the "RUNNING" line shows, as nothing runs.
TEST_F(Korax3, BatchFileThatCannotBeWrittenShowsNeitherCreatingNorRunning) {
  project.write("test.lay", dostext(laylines(3)));
  project.makedirectory("K_ORAX3.BAT");
  start();
  twoenters();
  expectreportthenwait(
      {"e.g. exp (default)", "", usedefault, "Runtime error  75", "Program Aborted"});
  EXPECT_EQ(term.lastrowwith("Creating"), 0) << term.dump();
  EXPECT_EQ(term.lastrowwith("RUNNING"), 0) << term.dump();
  EXPECT_EQ(term.lastrowwith("stand-in"), 0) << term.dump();
  EXPECT_EQ(project.read("test.lay"), dostext(laylines(3)));
  EXPECT_EQ(project.names(), (lines{"K_ORAX3.BAT", "LAYOUT.CHK", "NLRDES.RUL", "test.lay"}));
  expectrestored();
}

// Code 64 comes from no real cause here; the test build's host raises it. The report waits
// first, then shows its lines and ends without a second wait, in either stage.
TEST_F(Korax3, BadFileNameReportWaitsFirstThenShowsItsLinesAndEnds) {
  struct stage {
    std::string fault;
    std::string before;  // the row above the report
  };
  const std::vector<stage> stages = {
      {"open:K_ORAX3.BAT:64", usedefault},
      {"open:test.lay:64", "NLE stand-in: [700NLE] [EXP] [EXP]"},
  };
  for (const auto& s : stages) {
    SCOPED_TRACE(s.fault);
    steprun run;
    run.project.write("test.lay", dostext(laylines(3)));
    run.startprogram("korax3-faulty", run.project.path(), {"KORAX_TEST_FAULT=" + s.fault});
    for (int question = 0; question < 2; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(run.term.waitidle()) << run.term.dump();
    lines all = run.shown();
    EXPECT_TRUE(endswith(all, {s.before, "Runtime error  64"})) << shownlist(all);
    run.term.type("x");
    ASSERT_TRUE(exitswith(run.term, 0));
    lines report = {s.before, "Runtime error  64"};
    report.insert(report.end(), missingfile.begin(), missingfile.end());
    all = run.shown();
    EXPECT_TRUE(endswith(all, report)) << shownlist(all);
    EXPECT_EQ(run.project.read("test.lay"), dostext(laylines(3)));
    EXPECT_FALSE(run.project.read("KORAX4.BAT").has_value());
  }
}

// test.lay is replaced whole or not at all: a read-only one is refused before anything is
// written, even though a rename over it would succeed.
TEST_F(Korax3, ReadOnlyTestLayForAnUnprivilegedUserIs75AndStaysAsItWas) {
  project.write("test.lay", dostext(laylines(4)), 0444);
  env = environment(project);
  term.start(asunprivileged("korax3", project));
  twoenters();
  expectreportthenwait(
      {"NLE stand-in: [700NLE] [EXP] [EXP]", "Runtime error  75", "Program Aborted"});
  EXPECT_EQ(project.read("test.lay"), dostext(laylines(4)));
  struct stat status {};
  ASSERT_EQ(::stat(project.file("test.lay").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);
  EXPECT_EQ(project.names(), (lines{"K_ORAX3.BAT", "LAYOUT.CHK", "NLRDES.RUL", "test.lay"}));
  expectrestored();
}

// test.lay is put in place inside the LVS stage: a full disk, while it is written or when it is
// synced, is the stage's report; the old test.lay stays whole, and no KORAX4.BAT is written.
TEST_F(Korax3, DiskFullWhenTestLayReachesTheDiskIsTheStagesReportAndKeepsTheOldOne) {
  for (const std::string fault : {"write:test.lay:61", "close:test.lay:61"}) {
    SCOPED_TRACE(fault);
    steprun run;
    run.project.write("test.lay", dostext(laylines(3)));
    run.startprogram("korax3-faulty", run.project.path(), {"KORAX_TEST_FAULT=" + fault});
    for (int question = 0; question < 2; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_NO_FATAL_FAILURE(run.expectreportthenwait(
        {"NLE stand-in: [700NLE] [EXP] [EXP]", "Runtime error  61", "Program Aborted"}));
    EXPECT_EQ(run.term.lastrowwith(lvsnext), 0) << run.term.dump();
    EXPECT_EQ(run.project.read("test.lay"), dostext(laylines(3)));
    EXPECT_EQ(run.project.names(), (lines{"K_ORAX3.BAT", "LAYOUT.CHK", "NLRDES.RUL", "test.lay"}));
    run.expectrestored();
  }
}

// A run killed (kill -9) while it replaced test.lay left its new file behind; the next run's
// replace removes it, and keeps what a running process is still writing.
TEST_F(Korax3, LeftoverOfAKilledRunIsRemovedByTheNextReplaceOfTestLay) {
  pid_t killed = ::fork();
  if (killed == 0) {
    ::pause();
    ::_exit(0);
  }
  ::kill(killed, SIGKILL);
  ::waitpid(killed, nullptr, 0);
  const std::string leftover = ".test.lay.korax-" + std::to_string(killed) + "-1";
  const std::string running = ".test.lay.korax-" + std::to_string(::getpid()) + "-1";
  project.write(leftover, ".half of a test.lay\r\n");
  project.write(running, ".being written\r\n");
  project.write("test.lay", dostext(laylines(3)));
  start();
  twoenters();
  expectended();
  lines marked = laylines(3);
  marked[1] = ".ext EXP.ext";
  EXPECT_EQ(project.read("test.lay"), dostext(marked));
  EXPECT_EQ(project.names(),
            (lines{running, "KORAX4.BAT", "K_ORAX3.BAT", "LAYOUT.CHK", "NLRDES.RUL", "test.lay"}));
}

// Esc at a question ends the program there: the question answered before stored its answer, the
// other memory file keeps its content, and nothing is written or run.
TEST_F(Korax3, EscAtEachQuestionEndsTheProgramAndNothingRuns) {
  for (int quitat = 1; quitat <= 2; ++quitat) {
    SCOPED_TRACE("Esc at question " + std::to_string(quitat));
    steprun run;
    run.project.write("test.lay", dostext(laylines(3)));
    run.project.write("nlrdes.rul", "oldnle\r\n");
    run.project.write("layout.chk", "oldlay\r\n");
    run.startprogram("korax3", run.project.path());
    for (int question = 1; question <= quitat; ++question) {
      ASSERT_TRUE(run.term.waitfor(question == 1 ? nleruleshead : layouthead)) << run.term.dump();
      ASSERT_TRUE(run.answer(question < quitat ? "y" : "\x1b")) << run.term.dump();
    }
    ASSERT_TRUE(exitswith(run.term, 0));
    lines all = run.shown();
    EXPECT_EQ(fromlast(all, usedefault), (lines{usedefault, "Program ended"})) << shownlist(all);
    EXPECT_EQ(run.term.lastrowwith("stand-in"), 0);
    EXPECT_EQ(run.project.names(), (lines{"layout.chk", "nlrdes.rul", "test.lay"}));
    EXPECT_EQ(run.project.read("nlrdes.rul"), quitat > 1 ? "OLDNLE\r\n" : "oldnle\r\n");
    EXPECT_EQ(run.project.read("layout.chk"), "oldlay\r\n");
    EXPECT_EQ(run.project.read("test.lay"), dostext(laylines(3)));
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()));
    EXPECT_TRUE(run.term.scrollswholescreen(run.env)) << run.term.dump();
  }
}

}  // namespace
}  // namespace e2e
