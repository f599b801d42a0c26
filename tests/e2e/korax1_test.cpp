// KORAX1 end to end: the program in a pseudo-terminal of 80 x 25, run in the project directory
// work/ of a scratch directory whose sim/ holds the simulator's netlists; the wrapped netlist and
// the memory files it leaves, its closing report and its abort reports, and how it ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "redirected.h"
#include "screentexts.h"
#include "steptest.h"

namespace e2e {
namespace {

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string uppercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A netlist of n lines as P-Spice writes it: a title, two header comments, then one element a
// line.
lines netlistlines(int n) {
  lines all = {"* NETLIST OF " + std::to_string(n) + " LINES"};
  for (int i = 2; i <= n; ++i)
    all.push_back(i <= 3 ? "* HEADER LINE " + std::to_string(i)
                         : "R" + std::to_string(i) + " N" + std::to_string(i) + " N" +
                               std::to_string(i + 1) + " 1K");
  return all;
}

class Korax1 : public steptest {
 protected:
  Korax1() {
    project.makedirectory("work");
    project.makedirectory("sim");
  }

  void start(const std::vector<std::string>& extra = {}, const std::string& name = "korax1") {
    startprogram(name, project.file("work"), extra);
  }

  // The netlist question will offer this path, so that Enter takes it.
  void remembernetlist(const std::string& path) {
    project.write("work/p_spice.NET", path + "\r\n");
  }

  // Enter at both questions, then the program runs to its end by itself.
  void twoenters() {
    ASSERT_TRUE(answer("\r")) << term.dump();
    ASSERT_TRUE(term.waitfor(usemodeldefault)) << term.dump();
    ASSERT_TRUE(answer("\r")) << term.dump();
  }

  lines workfiles() const { return namesin(project.file("work")); }
};

TEST_F(Korax1, NetlistFromAnotherDirectoryTypedInLowerCaseIsWrappedIntoTheCurrentDirectory) {
  const lines netlist = {"AMPLIFIER STAGE", "* simulator line two", "* simulator line three",
                         "R1 IN OUT 10K",   "C1 OUT 0 1P",          "Q1 OUT IN 0 NPN"};
  project.write("sim/amp.net", dostext(netlist));
  start();
  ASSERT_TRUE(term.waitfor(usedefault)) << term.dump();
  ASSERT_TRUE(answer("N"));
  ASSERT_TRUE(term.waitfor("Enter new path and filename:")) << term.dump();
  ASSERT_TRUE(answer("../sim/amp.net\r"));
  ASSERT_TRUE(term.waitfor(usemodeldefault)) << term.dump();
  ASSERT_TRUE(answer("n"));
  ASSERT_TRUE(term.waitfor("New LVS Model file")) << term.dump();
  ASSERT_TRUE(answer("lvsmod.22\r"));
  expectended();

  EXPECT_EQ(shown(), (lines{"KORAX1",
                            "",
                            "Type path and file name of P-Spice Netlist",
                            "",
                            "e.g. c:\\msim\\examples\\711xx.net (default)",
                            "",
                            usedefault,
                            "",
                            "Enter new path and filename:",
                            "../sim/amp.net",
                            "",
                            "",
                            "LVS model file to be used: lvsmod.21 (Default)",
                            "",
                            usemodeldefault,
                            "",
                            "New LVS Model file lvsmod.22",
                            "",
                            "Working...",
                            "Got file: ../SIM/AMP.NET",
                            "Inserted file: LVSMOD.22",
                            "Put in local directory as file: AMP.NET",
                            "Done"}))
      << shownlist(shown());
  const std::string wrapped =
      dostext({"AMPLIFIER STAGE", ".INC LVSMOD.22", ".SUBCKT SS", "R1 IN OUT 10K", "C1 OUT 0 1P",
               "Q1 OUT IN 0 NPN", ".ENDS", ".END"});
  EXPECT_EQ(workfiles(), (lines{"AMP.NET", "LVSMODEL.FIL", "P_SPICE.NET"}));
  EXPECT_EQ(project.read("work/AMP.NET"), wrapped);
  // The netlist path is stored in capitals, the model in the letter case typed.
  EXPECT_EQ(project.read("work/P_SPICE.NET"), "../SIM/AMP.NET\r\n");
  EXPECT_EQ(project.read("work/LVSMODEL.FIL"), "lvsmod.22\r\n");
  EXPECT_EQ(project.read("sim/amp.net"), dostext(netlist));
  expectrestored();

  // The next run offers both answers again and replaces the older wrapped netlist.
  project.write("work/AMP.NET", dostext(lines(40, "AN OLDER AND LONGER WRAPPED NETLIST")));
  terminal again;
  again.start({program("korax1"), {}, env, project.file("work")});
  for (const char* offered :
       {"e.g. ../SIM/AMP.NET (default)", "LVS model file to be used: lvsmod.22 (Default)"}) {
    ASSERT_TRUE(again.waitfor(offered)) << again.dump();
    ASSERT_TRUE(again.waitidle()) << again.dump();
    again.type("\r");
  }
  ASSERT_TRUE(exitswith(again, 0));
  EXPECT_EQ(project.read("work/AMP.NET"), wrapped);
  EXPECT_EQ(workfiles(), (lines{"AMP.NET", "LVSMODEL.FIL", "P_SPICE.NET"}));
}

// Forward slashes, backslashes and a drive prefix all separate directories from the bare name.
TEST_F(Korax1, PathThroughSeveralDirectoriesKeepsOnlyTheBareNameAsTheLocalName) {
  project.makedirectory("sim/deep/run1");
  const lines netlist = netlistlines(4);
  project.write("sim/deep/run1/stage_a.cir", dostext(netlist));
  std::string absolute = lowercase(project.file("sim/deep/run1/stage_a.cir"));
  std::string backslashed = absolute;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  for (const std::string& typed :
       {absolute, "c:" + backslashed, std::string("..\\sim/deep\\run1/stage_a.cir")}) {
    SCOPED_TRACE("netlist typed as " + typed);
    terminal screen;
    screen.start({program("korax1"), {}, environment(project), project.file("work")});
    for (const std::string& keys : {std::string("n"), typed + "\r", std::string("Y")}) {
      ASSERT_TRUE(screen.waitidle()) << screen.dump();
      screen.type(keys);
    }
    ASSERT_TRUE(exitswith(screen, 0));
    lines all = withouttrailingblanklines(screen.history());
    EXPECT_EQ(fromlast(all, "Working..."),
              (lines{"Working...", "Got file: " + uppercase(typed), "Inserted file: LVSMOD.21",
                     "Put in local directory as file: STAGE_A.CIR", "Done"}))
        << shownlist(all);
    EXPECT_EQ(workfiles(), (lines{"LVSMODEL.FIL", "P_SPICE.NET", "STAGE_A.CIR"}));
    EXPECT_EQ(project.read("work/STAGE_A.CIR"),
              dostext({netlist[0], ".INC LVSMOD.21", ".SUBCKT SS", netlist[3], ".ENDS", ".END"}));
    EXPECT_EQ(project.read("work/P_SPICE.NET"), uppercase(typed) + "\r\n");
    std::filesystem::remove(project.file("work/STAGE_A.CIR"));
  }
}

// Short netlists still get the include and the subcircuit lines before the closing ones; the
// longest netlist fills the line array to its last element.
TEST_F(Korax1, NetlistsOfOneTwoThreeAnd998LinesAreWrappedAsWholeSubcircuits) {
  struct size {
    int count;
    lines wrapped;
  };
  const lines longest = netlistlines(998);
  lines longestwrapped = {longest[0], ".INC LVSMOD.21", ".SUBCKT SS"};
  longestwrapped.insert(longestwrapped.end(), longest.begin() + 3, longest.end());
  longestwrapped.insert(longestwrapped.end(), {".ENDS", ".END"});
  ASSERT_EQ(longestwrapped.size(), 1000u);
  const std::vector<size> sizes = {
      {1, {"* NETLIST OF 1 LINES", ".INC LVSMOD.21", ".SUBCKT SS", ".ENDS", ".END"}},
      {2, {"* NETLIST OF 2 LINES", ".INC LVSMOD.21", ".SUBCKT SS", ".ENDS", ".END"}},
      {3, {"* NETLIST OF 3 LINES", ".INC LVSMOD.21", ".SUBCKT SS", ".ENDS", ".END"}},
      {998, longestwrapped},
  };
  for (const auto& netlist : sizes) {
    SCOPED_TRACE(std::to_string(netlist.count) + " lines");
    steprun run;
    run.project.makedirectory("work");
    run.project.makedirectory("sim");
    run.project.write("sim/n.net", dostext(netlistlines(netlist.count)));
    run.project.write("work/p_spice.NET", "../sim/n.net\r\n");
    run.startprogram("korax1", run.project.file("work"));
    for (const std::string& question : {usedefault, usemodeldefault}) {
      ASSERT_TRUE(run.term.waitfor(question)) << run.term.dump();
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    }
    ASSERT_TRUE(exitswith(run.term, 0));
    EXPECT_EQ(run.term.lastrowwith("Done"), run.term.lastrowwith("Put in local directory") + 1)
        << run.term.dump();
    EXPECT_EQ(run.project.read("work/N.NET"), dostext(netlist.wrapped));
    EXPECT_EQ(run.project.read("sim/n.net"), dostext(netlistlines(netlist.count)));
  }
}

// A netlist that the line array cannot wrap is refused through the abort report before anything
// is written.
TEST_F(Korax1, NetlistOfMoreThan998LinesIsRefusedWithNothingWritten) {
  for (int count : {999, 1000, 1001, 1400}) {
    SCOPED_TRACE(std::to_string(count) + " lines");
    steprun run;
    run.project.makedirectory("work");
    run.project.makedirectory("sim");
    run.project.write("sim/n.net", dostext(netlistlines(count)));
    run.project.write("work/p_spice.NET", "../sim/n.net\r\n");
    run.startprogram("korax1", run.project.file("work"));
    for (const std::string& question : {usedefault, usemodeldefault}) {
      ASSERT_TRUE(run.term.waitfor(question)) << run.term.dump();
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    }
    ASSERT_TRUE(run.term.waitidle()) << run.term.dump();
    const lines report = {"Working...",
                          "",
                          "Runtime error  9",
                          "",
                          "Netlist too long: N.NET wrapped would have more than 1000 lines",
                          "Program Aborted"};
    EXPECT_TRUE(endswith(run.shown(), report)) << run.term.dump();
    run.term.type(" ");
    ASSERT_TRUE(exitswith(run.term, 0));
    EXPECT_TRUE(endswith(run.shown(), report)) << run.term.dump();
    EXPECT_EQ(namesin(run.project.file("work")), (lines{"LVSMODEL.FIL", "p_spice.NET"}));
    EXPECT_EQ(run.project.read("sim/n.net"), dostext(netlistlines(count)));
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()));
  }
}

// The netlist still open for reading is the very file that the wrapped netlist would replace,
// however its path leads there.
TEST_F(Korax1, NetlistInTheCurrentDirectoryIs55AndStaysAsItWas) {
  const std::string netlist = dostext(netlistlines(5));
  const std::vector<std::string> paths = {
      "amp.net",
      "./amp.net",
      "AMP.NET",
      "c:amp.net",
      "../work/amp.net",
      project.file("work/amp.net"),
      "c:" + project.file("work/amp.net"),
  };
  for (const auto& path : paths) {
    SCOPED_TRACE("netlist typed as " + path);
    steprun run;
    run.project.makedirectory("work");
    run.project.write("work/amp.net", netlist);
    // The same place through this scratch directory.
    std::string typed = path;
    if (auto at = typed.find(project.path()); at != std::string::npos)
      typed.replace(at, project.path().size(), run.project.path());
    run.startprogram("korax1", run.project.file("work"));
    for (const std::string& keys : {std::string("N"), typed + "\r", std::string("\r")})
      ASSERT_TRUE(run.answer(keys)) << run.term.dump();
    ASSERT_TRUE(run.term.waitidle()) << run.term.dump();
    const lines report = {"Working...", "", "Runtime error  55", "", "Program Aborted"};
    EXPECT_TRUE(endswith(run.shown(), report)) << run.term.dump();
    run.term.type("\r");
    ASSERT_TRUE(exitswith(run.term, 0));
    EXPECT_EQ(run.project.read("work/amp.net"), netlist);
    EXPECT_EQ(namesin(run.project.file("work")), (lines{"LVSMODEL.FIL", "P_SPICE.NET", "amp.net"}));
  }
}

// Netlists that cannot be read: the report names the code, the problem file as typed (in
// capitals), and the hint to fetch the netlist from elsewhere.
TEST_F(Korax1, NetlistThatCannotBeReadEndsInTheReportForItsCode) {
  struct refusal {
    std::string typed;
    lines report;  // from the "Runtime error" line on
  };
  const std::vector<refusal> refusals = {
      {"",
       {"Runtime error  52", "", "Bad File Name or Number", "Problem File:  < No File Specified >",
        anotherdirectory, startagain}},
      {"../sim/none.net",
       {"Runtime error  53", "", "File not found", "Problem File:  <../SIM/NONE.NET>",
        anotherdirectory, startagain}},
      {"../nodir/amp.net",
       {"Runtime error  76", "", "path not found", "Problem File:  <../NODIR/AMP.NET>",
        anotherdirectory, startagain}},
      {"../sim/a+b.net",
       {"Runtime error  64", "", "File not found", "Problem File:  <../SIM/A+B.NET>",
        anotherdirectory, startagain}},
      {"d:\\sim\\amp.net",
       {"Runtime error  68", "", "Device Unavailable --- did you input an incorrect drive?",
        "Missing Device:  D:", startagain}},
      {"../sim/empty.net", {"Runtime error  62", "", "Program Aborted"}},
  };
  for (const auto& netlist : refusals) {
    SCOPED_TRACE("netlist typed as \"" + netlist.typed + "\"");
    steprun run;
    run.project.makedirectory("work");
    run.project.makedirectory("sim");
    run.project.write("sim/amp.net", dostext(netlistlines(4)));
    run.project.write("sim/empty.net", "");
    run.startprogram("korax1", run.project.file("work"));
    for (const std::string& keys : {std::string("N"), netlist.typed + "\r", std::string("\r")})
      ASSERT_TRUE(run.answer(keys)) << run.term.dump();
    ASSERT_TRUE(run.term.waitidle()) << run.term.dump();
    lines report = {"Working...", ""};
    report.insert(report.end(), netlist.report.begin(), netlist.report.end());
    lines all = run.shown();
    EXPECT_TRUE(endswith(all, report)) << shownlist(all);
    run.term.type("\x1b");
    ASSERT_TRUE(exitswith(run.term, 0));
    all = run.shown();
    EXPECT_TRUE(endswith(all, report)) << "printed after the key:\n" << shownlist(all);
    EXPECT_EQ(namesin(run.project.file("work")), (lines{"LVSMODEL.FIL", "P_SPICE.NET"}));
    EXPECT_EQ(run.project.read("work/P_SPICE.NET"), uppercase(netlist.typed) + "\r\n");
    EXPECT_EQ(run.project.read("sim/amp.net"), dostext(netlistlines(4)));
    EXPECT_EQ(run.project.read("sim/empty.net"), "");
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()));
  }
}

// A netlist under a long host name is found and read where it lies, but its local copy needs a
// DOS name: the report says which, and the netlist linked under such a name beside itself is
// wrapped.
TEST_F(Korax1, NetlistWithALongNameIs64AndTheReportSaysWhatNameTheLocalCopyNeeds) {
  const std::vector<std::string> longnames = {"nmos_probe.spice", "stage_amp.net", "amp.v1.net"};
  for (const std::string& name : longnames) {
    SCOPED_TRACE(name);
    steprun run;
    run.project.makedirectory("work");
    run.project.makedirectory("sim");
    run.project.write("sim/" + name, dostext(netlistlines(5)));
    run.startprogram("korax1", run.project.file("work"));
    for (const std::string& keys : {std::string("N"), "../sim/" + name + "\r", std::string("\r")})
      ASSERT_TRUE(run.answer(keys)) << run.term.dump();
    run.expectreportthenwait(
        {"Working...", "", "Runtime error  64", "", "File not found",
         "Problem File:  <" + uppercase(name) + ">",
         "Local copy needs name of up to 8 characters, extension up to 3: copy or link it",
         anotherdirectory, startagain});
    EXPECT_EQ(namesin(run.project.file("work")), (lines{"LVSMODEL.FIL", "P_SPICE.NET"}));
    EXPECT_EQ(run.project.read("sim/" + name), dostext(netlistlines(5)));
  }

  // As the line says: the netlist linked under a short name, outside the project directory.
  project.write("sim/nmos_probe.spice", dostext(netlistlines(5)));
  std::filesystem::create_symlink("nmos_probe.spice", project.file("sim/NMOSPROB.SPI"));
  remembernetlist("../sim/nmosprob.spi");
  start();
  twoenters();
  expectended();
  EXPECT_EQ(term.lastrowwith("Put in local directory as file: NMOSPROB.SPI"),
            term.lastrowwith("Done") - 1)
      << term.dump();
  lines wrapped = netlistlines(5);
  wrapped[1] = ".INC LVSMOD.21";
  wrapped[2] = ".SUBCKT SS";
  wrapped.insert(wrapped.end(), {".ENDS", ".END"});
  EXPECT_EQ(project.read("work/NMOSPROB.SPI"), dostext(wrapped));
}

TEST_F(Korax1, ReadOnlyOldWrappedNetlistIs75WithTheBareNameAndKeepsItsContent) {
  project.write("sim/amp.net", dostext(netlistlines(6)));
  const std::string old = dostext({"* THE WRAPPED NETLIST OF AN EARLIER RUN", ".END"});
  project.write("work/AMP.NET", old, 0444);
  remembernetlist("../sim/amp.net");
  env = environment(project);
  launch run = asunprivileged("korax1", project);
  run.directory = project.file("work");
  term.start(run);
  twoenters();
  expectreportthenwait({"Working...", "", "Runtime error  75", "", "path/file access error",
                        "Problem File:  <AMP.NET>", anotherdirectory, startagain});
  EXPECT_EQ(project.read("work/AMP.NET"), old);
  struct stat status {};
  ASSERT_EQ(::stat(project.file("work/AMP.NET").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);
  EXPECT_EQ(workfiles(), (lines{"AMP.NET", "LVSMODEL.FIL", "p_spice.NET"}));
  expectrestored();
}

// Codes that no real cause can raise here, from the test build's host.
TEST_F(Korax1, DiskNotReadyWhileReadingHasNoHintToFetchTheNetlistElsewhere) {
  project.write("sim/amp.net", dostext(netlistlines(4)));
  remembernetlist("../sim/amp.net");
  start({"KORAX_TEST_FAULT=open:amp.net:71"}, "korax1-faulty");
  twoenters();
  expectreportthenwait({"Working...", "", "Runtime error  71", "", "Disk Not Ready",
                        "Problem File:  <../SIM/AMP.NET>", startagain});
  EXPECT_EQ(workfiles(), (lines{"LVSMODEL.FIL", "p_spice.NET"}));
  expectrestored();
}

// The wrapped netlist reaches the disk when the program ends, after its closing report; a disk
// that fills up then ends in the report, and the older file stays whole.
TEST_F(Korax1, DiskFullWhileWritingKeepsTheOlderWrappedNetlist) {
  project.write("sim/amp.net", dostext(netlistlines(4)));
  const std::string old = dostext({"* AN EARLIER WRAP", ".END"});
  project.write("work/AMP.NET", old);
  remembernetlist("../sim/amp.net");
  start({"KORAX_TEST_FAULT=write:AMP.NET:61"}, "korax1-faulty");
  twoenters();
  expectreportthenwait({"Put in local directory as file: AMP.NET", "Done", "", "Runtime error  61",
                        "", "Program Aborted"});
  EXPECT_EQ(project.read("work/AMP.NET"), old);
  EXPECT_EQ(workfiles(), (lines{"AMP.NET", "LVSMODEL.FIL", "p_spice.NET"}));
  expectrestored();
}

// Esc at a question ends the program with that question's line; the questions answered before
// it stored their answers, the others keep their memory files, and nothing is read or written.
TEST_F(Korax1, EscAtEachQuestionEndsTheProgramWithItsOwnLine) {
  struct quit {
    int at;  // 1: the netlist question, 2: the model question
    std::string shows;
    std::string line;
    std::string netlistmemory;
  };
  const std::vector<quit> quits = {
      {1, usedefault, "Program ended", "../sim/amp.net\r\n"},
      {2, usemodeldefault, "Program ended by user", "../SIM/AMP.NET\r\n"},
  };
  for (const auto& q : quits) {
    SCOPED_TRACE("Esc at question " + std::to_string(q.at));
    steprun run;
    run.project.makedirectory("work");
    run.project.makedirectory("sim");
    run.project.write("sim/amp.net", dostext(netlistlines(4)));
    run.project.write("work/p_spice.NET", "../sim/amp.net\r\n");
    run.project.write("work/LVSmodel.fil", "oldmodel.3\r\n");
    run.startprogram("korax1", run.project.file("work"));
    for (int question = 1; question <= q.at; ++question) {
      ASSERT_TRUE(run.term.waitfor(question == 1 ? usedefault : usemodeldefault))
          << run.term.dump();
      ASSERT_TRUE(run.answer(question < q.at ? "Y" : "\x1b")) << run.term.dump();
    }
    ASSERT_TRUE(exitswith(run.term, 0));
    lines all = run.shown();
    EXPECT_EQ(fromlast(all, q.shows), (lines{q.shows, q.line})) << shownlist(all);
    EXPECT_EQ(run.term.lastrowwith("Working..."), 0);
    EXPECT_EQ(namesin(run.project.file("work")), (lines{"LVSmodel.fil", "p_spice.NET"}));
    EXPECT_EQ(run.project.read("work/p_spice.NET"), q.netlistmemory);
    EXPECT_EQ(run.project.read("work/LVSmodel.fil"), "oldmodel.3\r\n");
    EXPECT_TRUE(samemodes(run.term.modesatstart(), run.term.modes()));
    EXPECT_TRUE(run.term.scrollswholescreen(run.env)) << run.term.dump();
  }
}

// Without a terminal the transcript holds the texts exactly, blanks at their ends included.
TEST(Korax1Redirected, TranscriptKeepsTheBlanksAtTheEndsOfTheTextsOfAReport) {
  scratch project;
  project.makedirectory("work");
  project.makedirectory("sim");
  project.write("sim/amp.net", dostext(netlistlines(4)));
  project.write("work/AMP.NET", "OLD\r\n", 0444);
  launch run = asunprivileged("korax1", project);
  run.directory = project.file("work");
  redirectedrun done = runredirected(run, "n../sim/amp.net\r\rx", project.file("out.txt"));
  ASSERT_TRUE(done.end.ended) << "did not end in time";
  EXPECT_TRUE(done.end.exited && done.end.status == 0) << done.end.describe() << done.errors;
  std::optional<std::string> bytes = project.read("out.txt");
  ASSERT_TRUE(bytes.has_value());
  lines all;
  std::string line;
  for (char c : *bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      all.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  all = withouttrailingblanklines(all);
  EXPECT_EQ(fromlast(all, "Enter new path and filename: "),
            (lines{"Enter new path and filename: ", "../sim/amp.net", "", "",
                   "LVS model file to be used: lvsmod.21 (Default)", "", usemodeldefault, "",
                   "Working...", "", "Runtime error  75 ", "", "path/file access error ",
                   "Problem File:  <AMP.NET>", anotherdirectory, startagain}))
      << shownlist(all);
  EXPECT_EQ(project.read("work/AMP.NET"), "OLD\r\n");
}

}  // namespace
}  // namespace e2e
