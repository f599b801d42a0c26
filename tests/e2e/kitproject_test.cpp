// A project for a kit's cell end to end, with KLayout behind the batch lines: a shell in a
// pseudo-terminal of 80 x 25, korax-kit typed at its prompt as the manual prints it, then the
// four steps, each answered with the keys that korax-kit printed for it, to the LVS verdict.
// The kit is a tree of the project's own: the example decks, the sample layout under a kit
// cell's long name, and a netlist of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "screentexts.h"
#include "shellsession.h"
#include "steptest.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string prompt = "kit$";

fs::path sourcedirectory() {
  return fs::path(toolsdirectory()).parent_path().parent_path().parent_path();
}

bool klayoutinstalled() {
  return std::system("command -v klayout > /dev/null 2>&1") == 0;
}

// The korax-kit command of the manual's example, its continued lines joined, the kit's place
// there (/opt/kit) replaced by `kit`.
std::string manualcommand(const fs::path& manual, const std::string& kit) {
  std::ifstream in(manual);
  std::string line;
  std::string command;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line.rfind("korax\\-kit \\-\\-drc", 0) != 0) continue;
    inside = true;
    bool continued = line.size() >= 2 && line.compare(line.size() - 2, 2, "\\e") == 0;
    if (continued) line.erase(line.size() - 2);
    command += line.substr(line.find_first_not_of(' '));
    if (!continued) break;
  }
  command = std::regex_replace(command, std::regex(R"(\\-)"), "-");
  command = std::regex_replace(command, std::regex(" +"), " ");
  return std::regex_replace(command, std::regex("/opt/kit/"), kit + "/");
}

// The keys that korax-kit printed, by step in their order: "Enter" is Enter, "N, then VALUE and
// Enter" is N, then the value and Enter. A row it cannot read is kept as it is, to fail on.
struct step {
  std::string name;
  std::vector<std::string> keys;
};

std::vector<step> printedkeys(const lines& shown, std::vector<std::string>& unread) {
  const std::regex first(R"(^  (\S+) +([A-Za-z ]+): +(.*)$)");
  const std::regex further(R"(^ {11}([A-Za-z ]+): +(.*)$)");
  const std::regex typed(R"(^N, then (\S+) and Enter$)");
  std::vector<step> steps;
  bool table = false;
  for (const std::string& row : shown) {
    if (row.rfind("Then, in ", 0) == 0) {
      table = true;
      continue;
    }
    if (!table) continue;
    if (row.rfind(prompt, 0) == 0) break;
    std::smatch parts;
    std::string question;
    std::string keys;
    if (std::regex_match(row, parts, first)) {
      steps.push_back({parts[1], {}});
      question = parts[2];
      keys = parts[3];
    } else if (std::regex_match(row, parts, further) && !steps.empty()) {
      question = parts[1];
      keys = parts[2];
    } else {
      unread.push_back(row);
      continue;
    }
    std::smatch value;
    if (question == "no questions") continue;
    if (keys == "Enter") {
      steps.back().keys.push_back("\r");
    } else if (std::regex_match(keys, value, typed)) {
      steps.back().keys.push_back("N");
      steps.back().keys.push_back(value[1].str() + "\r");
    } else {
      unread.push_back(row);
    }
  }
  return steps;
}

// One kit project in a scratch directory of its own: the kit's tree with the cell's netlist and
// the LVS deck as given (a deck of several parts is the folder of its main part), and a shell at
// its prompt above it.
class kitwalk : public steprun {
 public:
  void start(const std::string& netlist, const fs::path& lvsdeck) {
    const fs::path adapters = sourcedirectory() / "tools" / "klayout";
    kit = project.file("kit");
    for (const char* folder :
         {"kit", "kit/klayout", "kit/klayout/drc", "kit/klayout/lvs", "kit/cells"})
      project.makedirectory(folder);
    fs::copy_file(adapters / "examples" / "kitdrc.drc", kit + "/klayout/drc/kit.drc");
    const fs::path lvsfolder = kit + "/klayout/lvs";
    fs::copy(lvsdeck.parent_path(), lvsfolder, fs::copy_options::recursive);
    if (lvsdeck.filename() != "kit.lvs")
      fs::copy_file(lvsfolder / lvsdeck.filename(), lvsfolder / "kit.lvs");
    const std::string makesample = "klayout -b -r '" +
                                   (adapters / "scripts" / "makesample.rb").string() +
                                   "' -rd 'dir=" + kit + "/cells' > /dev/null 2>&1";
    ASSERT_EQ(std::system(makesample.c_str()), 0);
    fs::rename(kit + "/cells/711xx.gds", kit + "/cells/rdiv_poly_2x1k.gds");
    fs::remove(kit + "/cells/711xxbad.gds");
    project.write("kit/cells/rdiv_poly_2x1k.spice", netlist);

    env = environment(project, {"PATH=" + (adapters / "bin").string() + ":" + bindirectory() +
                                    ":/usr/local/bin:/usr/bin:/bin",
                                "PS1=" + prompt + " "});
    session.emplace(term, launch{"/bin/sh", {"-i"}, env, project.path()}, prompt);
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
  }

  void expectstatus(int status) {
    session->type("echo status $?\r");
    EXPECT_TRUE(session->waitprompt("status " + std::to_string(status))) << term.dump();
  }

  // The manual's command, then each step typed by the name and with the keys it printed.
  void walk() {
    const std::string command =
        manualcommand(sourcedirectory() / "tools" / "klayout" / "korax-klayout.7", kit);
    ASSERT_NE(command.find("korax-kit --drc " + kit + "/"), std::string::npos) << command;
    session->type(command + "\r");
    ASSERT_TRUE(session->waitprompt("korax4   no questions")) << term.dump();
    expectstatus(0);

    std::vector<std::string> unread;
    const std::vector<step> steps = printedkeys(term.history(), unread);
    EXPECT_TRUE(unread.empty()) << shownlist(unread);
    std::vector<std::string> names;
    for (const step& s : steps) names.push_back(s.name);
    ASSERT_EQ(names, (std::vector<std::string>{"korax1", "KORAX2", "KORAX3", "korax4"}));
    EXPECT_NE(term.lastrowwith(".sch RDIV_POL.NET"), 0) << term.dump();

    session->type("cd rdiv\r");
    ASSERT_TRUE(session->waitprompt(prompt)) << term.dump();
    // What each step shows last, once its keys are typed.
    const std::map<std::string, std::string> last = {
        {"korax1", "Done"}, {"KORAX2", drcnext}, {"KORAX3", lvsnext}, {"korax4", "lvs: MATCH"}};
    for (const step& s : steps) {
      SCOPED_TRACE(s.name);
      session->type(s.name + "\r");
      for (const std::string& keys : s.keys) {
        ASSERT_TRUE(session->waitprogram("")) << "before " << keys << "\n" << term.dump();
        session->type(keys);
      }
      ASSERT_TRUE(session->waitprompt(last.at(s.name))) << term.dump();
      expectstatus(0);
    }
  }

  std::string kit;
  std::optional<shellsession> session;
};

// A simulator's netlist of the design, which korax1 wraps as SS, and a kit's netlist of the
// cell, its own subcircuit, starting with the card on line 1 that korax1 would take for a title;
// the example LVS deck of one file, and a kit's deck of several parts, with a logger, its own
// end, and a netlist written beside the layout unless it is told where.
TEST(KitProject, ManualsCommandThenTheFourStepsWithThePrintedKeysEndInMatch) {
  if (!klayoutinstalled()) {
    if (std::getenv("CI") != nullptr) FAIL() << "klayout is not installed, and CI must run this";
    GTEST_SKIP() << "klayout is not installed (apt-get install klayout)";
  }
  const std::string simulators =
      "RESISTOR DIVIDER\n* from the simulator\n*\nR1 IN MID 1K\nR2 MID 0 1K\n.END\n";
  const fs::path example = sourcedirectory() / "tools" / "klayout" / "examples" / "kitlvs.lvs";
  const fs::path parts =
      sourcedirectory() / "tools" / "klayout" / "tests" / "kit" / "lvs" / "demo.lvs";
  struct kitcase {
    std::string name;
    std::string netlist;
    fs::path lvsdeck;
    std::string match;  // the start of lvs's last line but one
  };
  const std::vector<kitcase> cases = {
      {"the simulator's netlist", simulators, example,
       "lvs: MATCH - the layout 711XX is the schematic SS (3 of 3 nets and 2"},
      {"the kit's netlist of the cell",
       ".subckt rdiv_poly_2x1k IN MID\nR1 IN MID 1K\nR2 MID 0 1K\n.ends\n", example,
       "lvs: MATCH - the layout 711XX is the schematic RDIV_POLY_2X1K (3 of 3 nets and 2"},
      {"a kit's LVS deck of several parts", simulators, parts,
       "lvs: MATCH - the layout 711XX is the schematic SS (3 of 3 nets and 2"},
  };
  for (const kitcase& c : cases) {
    SCOPED_TRACE(c.name);
    kitwalk run;
    ASSERT_NO_FATAL_FAILURE(run.start(c.netlist, c.lvsdeck));
    ASSERT_NO_FATAL_FAILURE(run.walk());
    EXPECT_NE(run.term.lastrowwith(c.match), 0) << run.term.dump();
    // Nothing is written into the kit.
    std::vector<std::string> cells;
    for (const auto& entry : fs::directory_iterator(run.kit + "/cells"))
      cells.push_back(entry.path().filename());
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<std::string>{"rdiv_poly_2x1k.gds", "rdiv_poly_2x1k.spice"}));

    // The netlist came in under its DOS name, and the layout's long name runs through the files.
    EXPECT_EQ(run.project.read("rdiv/P_SPICE.NET"), "SIM\\RDIV_POL.NET\r\n");
    const std::optional<std::string> wrapped = run.project.read("rdiv/RDIV_POL.NET");
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_NE(wrapped->find("R1 IN MID 1K\r\nR2 MID 0 1K\r\n"), std::string::npos) << *wrapped;
    EXPECT_EQ(run.project.read("rdiv/K_ORAX2.BAT"), "DRCAA KITDRC RDIV_POLY_2X1K err\r\n");
    EXPECT_EQ(run.project.read("rdiv/K_ORAX3.BAT"), "NLE KITLVS RDIV_POLY_2X1K RDIV_POLY_2X1K\r\n");
    EXPECT_EQ(run.project.read("rdiv/KORAX4.BAT"),
              "lvs control.lvs RDIV_POLY_2X1K.net test.lay\r\n");
    EXPECT_TRUE(run.project.read("rdiv/RDIV_POLY_2X1K.ext").has_value());
    EXPECT_TRUE(run.project.read("rdiv/RDIV_POLY_2X1K.lvsdb").has_value());
    run.session->type("exit\r");
    run.expectended();
  }
}

}  // namespace
}  // namespace e2e
