// KORAX1 on the netlists of today's tools next to a P-Spice one: xschem (a top level and a
// subcircuit), KiCad and an ngspice deck written by hand. The wrapped netlist keeps every card,
// ends in its one .END, and loads in ngspice as the subcircuit SS of a small top deck, whose
// operating point shows the circuit inside SS whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "redirected.h"
#include "steptest.h"

namespace e2e {
namespace {

// The LVS model file of the project, under the name that the default answer includes.
const lines lvsmodels = {"* LVS device models", ".model nmos nmos level=1 vto=0.7 kp=100u",
                         ".model pmos pmos level=1 vto=-0.7 kp=40u"};

// A text file as today's tools write it: lines ended by LF alone.
std::string unixtext(const lines& all) {
  std::string bytes;
  for (const auto& line : all) bytes += line + "\n";
  return bytes;
}

bool ngspiceinstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && std::filesystem::exists(folder + "/ngspice")) return true;
  return false;
}

// What ngspice printed for each `print v(...)` of a scalar: "v(xss.mid) = 1.666667e+00".
std::map<std::string, double> printedvoltages(const std::string& output) {
  std::map<std::string, double> voltages;
  std::stringstream all(output);
  for (std::string line; std::getline(all, line);) {
    auto equals = line.find(" = ");
    if (line.rfind("v(", 0) != 0 || equals == std::string::npos) continue;
    voltages[line.substr(0, equals)] = std::strtod(line.c_str() + equals + 3, nullptr);
  }
  return voltages;
}

// ngspice's "Error: ..." and "Fatal error: ..." lines.
bool reportserror(const std::string& messages) {
  return messages.find("Error") != std::string::npos || messages.find("error") != std::string::npos;
}

struct netlistshape {
  std::string what;
  std::string name;                        // of the netlist in sim/, a DOS name as typed
  std::string bytes;                       // the netlist as its tool writes it
  lines wrapped;                           // the wrapped netlist korax1 must write
  std::map<std::string, double> voltages;  // nodes inside SS at the operating point
};

class Korax1Simulators : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ngspiceinstalled()) return;
    if (std::getenv("CI")) FAIL() << "ngspice is not installed, and CI must run these tests";
    GTEST_SKIP() << "ngspice is not installed (apt-get install ngspice)";
  }
};

TEST_F(Korax1Simulators, WrappedNetlistsOfTodaysToolsLoadInNgspiceAsSubcircuitSS) {
  scratch kicadlibrary;  // where the KiCad netlist's include lies, by its absolute path
  const std::string kicadmodels = "kicad-models.lib";
  std::vector<netlistshape> shapes = {
      {"P-Spice",
       "pspice.net",
       dostext({"* Schematics Netlist *", "", "", "R_R1         IN MID  1k",
                "R_R2         MID 0  1k", "V_V1         IN 0 DC 2"}),
       {"* Schematics Netlist *", ".INC LVSMOD.21", ".SUBCKT SS", "R_R1         IN MID  1k",
        "R_R2         MID 0  1k", "V_V1         IN 0 DC 2", ".ENDS", ".END"},
       {{"v(xss.mid)", 1.0}}},
      {"xschem, its first device on line 3",
       "probe.spi",
       unixtext({"** sch_path: /home/ana/probe/nmos_probe.sch", "**.subckt nmos_probe",
                 "M1 d g 0 0 nmos L=1u W=10u m=1", "R1 vdd d 1k m=1", "V1 vdd 0 1.8", "V2 g 0 1.8",
                 "**** begin user architecture code", "**** end user architecture code", "**.ends",
                 ".GLOBAL GND", ".end"}),
       {"** sch_path: /home/ana/probe/nmos_probe.sch", ".INC LVSMOD.21", ".SUBCKT SS",
        "M1 d g 0 0 nmos L=1u W=10u m=1", "R1 vdd d 1k m=1", "V1 vdd 0 1.8", "V2 g 0 1.8",
        "**** begin user architecture code", "**** end user architecture code", "**.ends",
        ".GLOBAL GND", ".ENDS", ".END"},
       // In saturation: 1.8 V less 1 kOhm times 100u / 2 * 10 * (1.8 - 0.7)^2.
       {{"v(xss.d)", 1.195}}},
      {"xschem subcircuit, .subckt on line 2",
       "inv.spi",
       unixtext({"** sch_path: /home/ana/cells/inv.sch", ".subckt inv A Y VDD VSS", "*.ipin A",
                 "*.opin Y", "M1 Y A VSS VSS nmos L=1u W=2u m=1",
                 "M2 Y A VDD VDD pmos L=1u W=4u m=1", ".ends", ".end"}),
       {"** sch_path: /home/ana/cells/inv.sch", ".INC LVSMOD.21", ".SUBCKT SS",
        ".subckt inv A Y VDD VSS", "*.ipin A", "*.opin Y", "M1 Y A VSS VSS nmos L=1u W=2u m=1",
        "M2 Y A VDD VDD pmos L=1u W=4u m=1", ".ends", ".ENDS", ".END"},
       {}},
      {"KiCad, .include on line 2",
       "kicad.cir",
       unixtext({".title KiCad schematic", ".include \"" + kicadlibrary.file(kicadmodels) + "\"",
                 "V1 in 0 DC 3", "R1 in out 1k", "R2 out 0 {rload}", ".end"}),
       {".title KiCad schematic", ".INC LVSMOD.21", ".SUBCKT SS",
        ".include \"" + kicadlibrary.file(kicadmodels) + "\"", "V1 in 0 DC 3", "R1 in out 1k",
        "R2 out 0 {rload}", ".ENDS", ".END"},
       {{"v(xss.out)", 2.0}}},
      {"ngspice deck by hand, .include and continuation lines",
       "ladder.cir",
       unixtext({"* two resistor ladder, written by hand", ".include ladder.inc", "R1 top mid",
                 "+ 2k", "R2 mid 0 {rbottom} $ the lower leg", "R3 mid out 1k ; to the output",
                 "R4 out 0 1k", "Vs top 0 DC 5", "", ".END", ""}),
       {"* two resistor ladder, written by hand", ".INC LVSMOD.21", ".SUBCKT SS",
        ".include ladder.inc", "R1 top mid", "+ 2k", "R2 mid 0 {rbottom} $ the lower leg",
        "R3 mid out 1k ; to the output", "R4 out 0 1k", "Vs top 0 DC 5", "", "", ".ENDS", ".END"},
       {{"v(xss.mid)", 5.0 / 3}, {"v(xss.out)", 5.0 / 6}}},
  };
  kicadlibrary.write(kicadmodels,
                     unixtext({"* parameters of the KiCad project", ".param rload=2k"}));

  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.what);
    steprun run;
    run.project.makedirectory("work");
    run.project.makedirectory("sim");
    run.project.write("sim/" + shape.name, shape.bytes);
    run.project.write("work/LVSMOD.21", dostext(lvsmodels));
    // A relative include is read from where the wrapped copy lies, as the model file is.
    run.project.write("work/ladder.inc", unixtext({".param rbottom=2k"}));
    run.project.write("work/p_spice.NET", "../sim/" + shape.name + "\r\n");
    run.startprogram("korax1", run.project.file("work"));
    for (int question = 1; question <= 2; ++question)
      ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    ASSERT_TRUE(exitswith(run.term, 0));
    EXPECT_NE(run.term.lastrowwith("Done"), 0) << run.term.dump();

    std::string local;
    for (char c : shape.name)
      local += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::optional<std::string> wrapped = run.project.read("work/" + local);
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_EQ(*wrapped, dostext(shape.wrapped));
    EXPECT_EQ(run.project.read("sim/" + shape.name), shape.bytes);

    lines top = {"* top deck: the wrapped netlist as the subcircuit SS",
                 ".include " + local,
                 "XSS SS",
                 "Vref ref 0 1",
                 "Rref ref 0 1k",
                 ".control",
                 "op",
                 "print v(ref)"};
    for (const auto& [node, volts] : shape.voltages) top.push_back("print " + node);
    top.insert(top.end(), {".endc", ".end"});
    run.project.write("work/top.cir", unixtext(top));
    redirectedrun spice =
        runredirected({"ngspice", {"-b", "top.cir"}, run.env, run.project.file("work")}, "",
                      run.project.file("ngspice.out"));
    ASSERT_TRUE(spice.end.ended) << "ngspice did not end in time";
    std::string output = run.project.read("ngspice.out").value_or("");
    EXPECT_FALSE(reportserror(spice.errors)) << spice.errors << output;
    std::map<std::string, double> printed = printedvoltages(output);
    // The top deck's own node shows that the circuit was built and solved.
    EXPECT_EQ(printed["v(ref)"], 1.0) << spice.errors << output;
    for (const auto& [node, volts] : shape.voltages) {
      ASSERT_EQ(printed.count(node), 1u) << node << " not printed\n" << spice.errors << output;
      EXPECT_NEAR(printed[node], volts, 1e-4) << node;
    }
  }
}

}  // namespace
}  // namespace e2e
