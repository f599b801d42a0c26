// The whole flow end to end: a shell in a pseudo-terminal of 80 x 25, in one scratch project,
// with the built programs and the stand-in outside tools on PATH; the four steps typed at its
// prompt by the names that the programs print, and the files left at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "screentexts.h"
#include "shellsession.h"
#include "steptest.h"

namespace e2e {
namespace {

const std::string prompt = "flow$";

// The word behind "type " in the instruction shown on the screen: what the user types next.
std::string nameafter(const terminal& term, const std::string& instruction) {
  int row = term.lastrowwith(instruction);
  if (row == 0) return {};
  std::string shown = term.row(row);
  auto at = shown.find("type ");
  if (at == std::string::npos) return {};
  return shown.substr(at + 5, shown.find(' ', at + 5) - at - 5);
}

// The lines of a DOS text file.
lines doslines(const std::string& bytes) {
  lines all;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      all.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) all.push_back(line);
  return all;
}

class Flow : public steptest {
 protected:
  // A shell in the project, the build's programs and then the stand-ins first on PATH.
  void startshell(const std::string& directory, const std::string& standins) {
    env = environment(project,
                      {"PATH=" + bindirectory() + ":" + standins + ":/usr/local/bin:/usr/bin:/bin",
                       "PS1=" + prompt + " "});
    session.emplace(term, launch{"/bin/sh", {"-i"}, env, directory}, prompt);
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
  }

  // A command typed at the prompt; the program it starts shows `first` and waits for a key.
  void command(const std::string& name, const std::string& first) {
    session->type(name + "\r");
    ASSERT_TRUE(session->waitprogram(first)) << name << "\n" << term.dump();
  }

  // Keys for the program once it waits for them; it then shows `next`.
  void answer(const std::string& keys, const std::string& next) {
    session->type(keys);
    ASSERT_TRUE(session->waitprogram(next)) << "after " << keys << "\n" << term.dump();
  }

  // The last keys: the program ends, shows `last`, and the shell prompts again; the program's
  // exit status, as the shell saw it, is 0.
  void lastanswer(const std::string& keys, const std::string& last) {
    session->type(keys);
    ASSERT_TRUE(session->waitprompt(last)) << "after " << keys << "\n" << term.dump();
    expectstatus(0);
  }

  void expectstatus(int status) {
    session->type("echo status $?\r");
    EXPECT_TRUE(session->waitprompt("status " + std::to_string(status))) << term.dump();
  }

  void endshell() {
    session->type("exit\r");
    expectended();
  }

  std::optional<shellsession> session;
};

TEST_F(Flow, FourStepsTypedAsTheProgramsNameThemLeaveTheProjectFiles) {
  const lines netlist = {"TWO STAGE AMPLIFIER",  "* written by the simulator",
                         "* second header line", "Q1 C1 B1 0 NPN",
                         "Q2 OUT C1 0 NPN",      "R1 VCC C1 10K"};
  const lines lay = {".lay AMP.gds", ".sch AMP.NET", ".ext layout.ext", ".end"};
  project.makedirectory("sim");
  project.write("sim/amp.net", dostext(netlist));
  project.write("test.lay", dostext(lay));
  startshell(project.path(), toolsdirectory());

  // Step 1: the netlist from the simulator's directory.
  command("korax1", usedefault);
  answer("N", "Enter new path and filename:");
  answer("sim/amp.net\r", "Use Default -- [Y] or N");
  lastanswer("\r", "Done");
  EXPECT_NE(term.lastrowwith("Put in local directory as file: AMP.NET"), 0) << term.dump();

  // Step 2: the design-rule check of the layout amp.
  command("KORAX2", drcquestion("DRCAA"));
  answer("\r", "e.g. 700drc (default)");
  answer("\r", "e.g. 711xx (default)");
  answer("N", "Please type Layout to be checked");
  lastanswer("amp\r", drcnext);
  EXPECT_NE(term.lastrowwith("Running: DRCAA 700DRC AMP err"), 0) << term.dump();
  EXPECT_NE(term.lastrowwith("DRCAA stand-in: [700DRC] [AMP] [err]"), 0) << term.dump();

  // Step 3, by the name that step 2 printed: the layout of step 2 is offered.
  const std::string third = nameafter(term, drcnext);
  EXPECT_EQ(third, "KORAX3");
  command(third, "e.g. 700nle (default)");
  answer("\r", "e.g. AMP (default)");
  lastanswer("\r", lvsnext);
  EXPECT_NE(term.lastrowwith("RUNNING: NLE 700NLE AMP AMP"), 0) << term.dump();
  EXPECT_NE(term.lastrowwith("NLE stand-in: [700NLE] [AMP] [AMP]"), 0) << term.dump();

  // Step 4, by the name that step 3 printed: the LVS program gets the batch line's arguments.
  const std::string fourth = nameafter(term, lvsnext);
  EXPECT_EQ(fourth, "korax4");
  session->type(fourth + "\r");
  ASSERT_TRUE(session->waitprompt("lvs stand-in:")) << term.dump();
  EXPECT_EQ(term.row(term.lastrowwith("lvs stand-in:")),
            "lvs stand-in: [control.lvs] [AMP.net] [test.lay]");
  expectstatus(0);
  endshell();

  EXPECT_EQ(project.names(), (lines{"AMP.NET", "DESIGN.FIL", "DRCPROG.FIL", "KORAX4.BAT",
                                    "K_ORAX2.BAT", "K_ORAX3.BAT", "LAYOUT.CHK", "LVSMODEL.FIL",
                                    "NLRDES.RUL", "P_SPICE.NET", "sim", "test.lay"}));
  EXPECT_EQ(project.read("sim/amp.net"), dostext(netlist));
  EXPECT_EQ(project.read("AMP.NET"),
            dostext({"TWO STAGE AMPLIFIER", ".INC LVSMOD.21", ".SUBCKT SS", "Q1 C1 B1 0 NPN",
                     "Q2 OUT C1 0 NPN", "R1 VCC C1 10K", ".ENDS", ".END"}));
  EXPECT_EQ(project.read("P_SPICE.NET"), "SIM/AMP.NET\r\n");
  EXPECT_EQ(project.read("LVSMODEL.FIL"), "lvsmod.21\r\n");
  EXPECT_EQ(project.read("DRCPROG.FIL"), "DRCAA\r\n");
  EXPECT_EQ(project.read("DESIGN.FIL"), "700DRC\r\n");
  EXPECT_EQ(project.read("LAYOUT.CHK"), "AMP\r\n");
  EXPECT_EQ(project.read("K_ORAX2.BAT"), "DRCAA 700DRC AMP err\r\n");
  EXPECT_EQ(project.read("NLRDES.RUL"), "700NLE\r\n");
  EXPECT_EQ(project.read("K_ORAX3.BAT"), "NLE 700NLE AMP AMP\r\n");
  EXPECT_EQ(project.read("test.lay"),
            dostext({".lay AMP.gds", ".sch AMP.NET", ".ext AMP.ext", ".end"}));
  EXPECT_EQ(project.read("KORAX4.BAT"), "lvs control.lvs AMP.net test.lay\r\n");
}

// The demo project as the README's run command makes it, walked with Enter at every question:
// the sample netlist is offered under the layout's name, the demo's stand-in tools run, and the
// extraction is left beside korax1's wrapped netlist, which stays as korax1 wrote it.
TEST_F(Flow, DemoProjectWalksThroughWithTheOfferedAnswers) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(toolsdirectory()).parent_path().parent_path().parent_path();
  const std::string maker = (source / "tools" / "make-demo-project").string();
  ASSERT_EQ(std::system(("sh '" + maker + "' '" + project.file("demo") + "'").c_str()), 0);
  const std::optional<std::string> sample = project.read("demo/sim/711xx.net");
  const std::optional<std::string> lay = project.read("demo/test.lay");
  ASSERT_TRUE(sample && lay);
  startshell(project.file("demo"), (source / "tools" / "standins").string());

  command("korax1", "e.g. sim/711xx.net (default)");
  answer("\r", "Use Default -- [Y] or N");
  lastanswer("\r", "Done");
  EXPECT_NE(term.lastrowwith("Put in local directory as file: 711XX.NET"), 0) << term.dump();
  command("KORAX2", drcquestion("DRCAA"));
  answer("\r", "e.g. 700drc (default)");
  answer("\r", "e.g. 711xx (default)");
  lastanswer("\r", drcnext);
  command(nameafter(term, drcnext), "e.g. 700nle (default)");
  answer("\r", "e.g. 711XX (default)");
  lastanswer("\r", lvsnext);
  EXPECT_NE(term.lastrowwith(
                "NLE stand-in: extraction rules 700NLE.rul, layout 711XX, extraction to 711XX.ext"),
            0)
      << term.dump();
  session->type(nameafter(term, lvsnext) + "\r");
  ASSERT_TRUE(session->waitprompt("lvs stand-in: nothing compared")) << term.dump();
  EXPECT_NE(
      term.lastrowwith("lvs stand-in: control control.lvs, schematic 711XX.net, run file test.lay"),
      0)
      << term.dump();
  EXPECT_NE(term.lastrowwith("lvs stand-in: extraction 711XX.ext"), 0) << term.dump();
  expectstatus(0);
  endshell();

  // The wrapped sample, by the rule: line 1, the include, the subcircuit, lines 4 on, the ends;
  // neither the extraction nor the LVS run has written over it.
  lines netlist = doslines(*sample);
  ASSERT_GE(netlist.size(), 3u);
  lines wrapped = {netlist[0], ".INC LVSMOD.21", ".SUBCKT SS"};
  wrapped.insert(wrapped.end(), netlist.begin() + 3, netlist.end());
  wrapped.insert(wrapped.end(), {".ENDS", ".END"});
  EXPECT_EQ(project.read("demo/711XX.NET"), dostext(wrapped));
  lines marked = doslines(*lay);
  ASSERT_GE(marked.size(), 2u);
  marked[marked.size() - 2] = ".ext 711XX.ext";
  EXPECT_EQ(project.read("demo/test.lay"), dostext(marked));
  EXPECT_EQ(project.read("demo/K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
  EXPECT_EQ(project.read("demo/K_ORAX3.BAT"), "NLE 700NLE 711XX 711XX\r\n");
  EXPECT_EQ(project.read("demo/KORAX4.BAT"), "lvs control.lvs 711XX.net test.lay\r\n");
  // What the stand-ins leave: the DRC report and the extraction under the run file's name.
  EXPECT_TRUE(project.read("demo/err.drc").has_value());
  EXPECT_TRUE(project.read("demo/711XX.ext").has_value());
}

}  // namespace
}  // namespace e2e
