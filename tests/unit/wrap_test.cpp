// The wrapped netlist of KORAX1: which lines korax1's include and subcircuit lines replace and
// which they go in before, the netlist's own end left out, and what fits into the line array.
#include "wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/failure.h"

namespace korax1 {
namespace {

using toolkit::linearray;
using lines = std::vector<std::string>;

// The netlist loaded into a line array as the reader leaves it.
void load(const lines& netlist, linearray& array) {
  for (std::size_t i = 0; i < netlist.size(); ++i)
    array[static_cast<std::int16_t>(i + 1)] = netlist[i];
}

lines wrapped(const lines& netlist, const std::string& model = "LVSMOD.21") {
  linearray array;
  load(netlist, array);
  std::int16_t n = wraplines(model, static_cast<std::int16_t>(netlist.size()), array);
  lines all;
  for (std::int16_t i = 1; i <= n; ++i) all.push_back(array[i]);
  return all;
}

// A netlist of n lines: the head, then one resistor a line.
lines netlistof(lines head, int n) {
  for (int i = static_cast<int>(head.size()) + 1; i <= n; ++i)
    head.push_back("R" + std::to_string(i) + " N" + std::to_string(i) + " 0 1K");
  return head;
}

struct shape {
  std::string what;
  lines netlist;
  lines wrap;
};

TEST(Wraplines, KeepsEveryCardAndReplacesOnlyCommentOrBlankLinesTwoAndThree) {
  const std::vector<shape> shapes = {
      {"P-Spice header lines",
       {"* Schematics Netlist *", "* line two", "", "R_R1 1 0 1k", "V_V1 1 0 1"},
       {"* Schematics Netlist *", ".INC LVSMOD.21", ".SUBCKT SS", "R_R1 1 0 1k", "V_V1 1 0 1",
        ".ENDS", ".END"}},
      {"xschem, a device on line 3",
       {"** sch_path: /home/ana/nmos_probe.sch", "**.subckt nmos_probe",
        "XM1 d g 0 0 nfet L=0.15 W=1", "V1 g 0 1.8", "**.ends", ".GLOBAL GND", ".end"},
       {"** sch_path: /home/ana/nmos_probe.sch", ".INC LVSMOD.21", ".SUBCKT SS",
        "XM1 d g 0 0 nfet L=0.15 W=1", "V1 g 0 1.8", "**.ends", ".GLOBAL GND", ".ENDS", ".END"}},
      {"xschem subcircuit, .subckt on line 2",
       {"** sch_path: /home/ana/inv.sch", ".subckt inv A Y VDD VSS", "*.ipin A",
        "XM1 Y A VSS VSS nfet", ".ends", ".end"},
       {"** sch_path: /home/ana/inv.sch", ".INC LVSMOD.21", ".SUBCKT SS", ".subckt inv A Y VDD VSS",
        "*.ipin A", "XM1 Y A VSS VSS nfet", ".ends", ".ENDS", ".END"}},
      {"KiCad, .include on line 2",
       {".title KiCad schematic", ".include \"/lib/models.lib\"", "R1 in out 1k", ".end"},
       {".title KiCad schematic", ".INC LVSMOD.21", ".SUBCKT SS", ".include \"/lib/models.lib\"",
        "R1 in out 1k", ".ENDS", ".END"}},
      {"a card on line 2 continued on line 3",
       {"* amp", "M1 d g 0 0 nmos", "+ W=1u L=1u", ".END"},
       {"* amp", ".INC LVSMOD.21", ".SUBCKT SS", "M1 d g 0 0 nmos", "+ W=1u L=1u", ".ENDS",
        ".END"}},
      {"a card on line 2, a comment on line 3 stays",
       {"amp", "R1 a 0 1", "* three", "R2 a 0 1"},
       {"amp", ".INC LVSMOD.21", ".SUBCKT SS", "R1 a 0 1", "* three", "R2 a 0 1", ".ENDS", ".END"}},
      {"a blank line 2 and a card on line 3",
       {"amp", "", "R1 a 0 1"},
       {"amp", ".INC LVSMOD.21", ".SUBCKT SS", "R1 a 0 1", ".ENDS", ".END"}},
      {"comments of every form on lines 2 and 3",
       {"amp", "  \t* indented", "; ngspice", "$ ngspice", "R1 a 0 1"},
       {"amp", ".INC LVSMOD.21", ".SUBCKT SS", "$ ngspice", "R1 a 0 1", ".ENDS", ".END"}},
      {"blanks only on lines 2 and 3",
       {"amp", " ", "\t", "R1 a 0 1"},
       {"amp", ".INC LVSMOD.21", ".SUBCKT SS", "R1 a 0 1", ".ENDS", ".END"}},
      {"one line",
       {"* title only"},
       {"* title only", ".INC LVSMOD.21", ".SUBCKT SS", ".ENDS", ".END"}},
      {"two lines, a comment",
       {"* title", "* two"},
       {"* title", ".INC LVSMOD.21", ".SUBCKT SS", ".ENDS", ".END"}},
      {"two lines, a card",
       {"* title", "R1 a 0 1"},
       {"* title", ".INC LVSMOD.21", ".SUBCKT SS", "R1 a 0 1", ".ENDS", ".END"}},
      {"three lines of a P-Spice header",
       {"* title", "*", "*"},
       {"* title", ".INC LVSMOD.21", ".SUBCKT SS", ".ENDS", ".END"}},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(wrapped(s.netlist), s.wrap);
  }
}

TEST(Wraplines, LeavesOutTheNetlistsOwnEndButNoOtherLine) {
  const lines header = {"* title", "*", "*", "R1 a 0 1"};
  struct ending {
    lines tail;  // behind the header
    lines kept;  // what of it stands between the header's card and ".ENDS"
  };
  const std::vector<ending> endings = {
      {{".end"}, {}},
      {{".End"}, {}},
      {{"  .END  "}, {}},
      {{"\t.end\t$ done"}, {}},
      {{".end;"}, {}},
      {{".end", "", "* written by hand", ""}, {"", "* written by hand", ""}},
      {{"* before", ".end"}, {"* before"}},
      // Not the end card, or not at the end: the line stays.
      {{".ends"}, {".ends"}},
      {{".endc"}, {".endc"}},
      {{".endl"}, {".endl"}},
      {{".end_of_it"}, {".end_of_it"}},
      {{".end", "R2 a 0 1"}, {".end", "R2 a 0 1"}},
      {{".end", ".end"}, {".end"}},
  };
  for (const auto& e : endings) {
    lines netlist = header;
    netlist.insert(netlist.end(), e.tail.begin(), e.tail.end());
    lines expected = {"* title", ".INC M.LIB", ".SUBCKT SS", "R1 a 0 1"};
    expected.insert(expected.end(), e.kept.begin(), e.kept.end());
    expected.insert(expected.end(), {".ENDS", ".END"});
    SCOPED_TRACE("netlist ending " + testing::PrintToString(e.tail));
    EXPECT_EQ(wrapped(netlist, "M.LIB"), expected);
  }
  // Line 1 is the title, whatever it reads.
  EXPECT_EQ(wrapped({".end"}), (lines{".end", ".INC LVSMOD.21", ".SUBCKT SS", ".ENDS", ".END"}));
}

// The wrap must fit into the 1000 elements of the line array: the netlist's lines without its
// own end, korax1's lines that go in rather than replace one, and the two closing lines.
TEST(Wraplines, RefusesWith9AndChangesNothingWhenTheWrapDoesNotFit) {
  const lines pspice = {"* Schematics Netlist *", "", ""};
  const lines noheader = {"hand-written deck", "R2 N2 0 1K"};
  lines ownend = netlistof(pspice, 998);
  ownend.push_back(".end");
  struct size {
    std::string what;
    lines netlist;
    int wrapped;  // 0: refused
  };
  const std::vector<size> sizes = {
      {"998 lines with a P-Spice header", netlistof(pspice, 998), 1000},
      {"999 lines with a P-Spice header", netlistof(pspice, 999), 0},
      {"999 lines, the last its own end", ownend, 1000},
      {"996 lines, a card on line 2", netlistof(noheader, 996), 1000},
      {"997 lines, a card on line 2", netlistof(noheader, 997), 0},
      {"1000 lines", netlistof(pspice, 1000), 0},
  };
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.what);
    linearray array;
    load(s.netlist, array);
    auto count = static_cast<std::int16_t>(s.netlist.size());
    if (s.wrapped > 0) {
      EXPECT_EQ(wraplines("M", count, array), s.wrapped);
      EXPECT_EQ(array[static_cast<std::int16_t>(s.wrapped - 1)], ".ENDS");
      EXPECT_EQ(array[static_cast<std::int16_t>(s.wrapped)], ".END");
      continue;
    }
    try {
      wraplines("M", count, array);
      ADD_FAILURE() << "wrapped";
    } catch (const toolkit::failure& refused) {
      EXPECT_EQ(refused.code, toolkit::code::subscript);
    }
    for (std::size_t i = 0; i < s.netlist.size(); ++i)
      ASSERT_EQ(array[static_cast<std::int16_t>(i + 1)], s.netlist[i]) << "line " << i + 1;
  }
  // The reader's count -1: the netlist is longer than the array.
  linearray full;
  load(netlistof(pspice, 1000), full);
  EXPECT_THROW(wraplines("M", -1, full), toolkit::failure);
  EXPECT_EQ(full[1000], "R1000 N1000 0 1K");
}

}  // namespace
}  // namespace korax1
