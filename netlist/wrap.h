// The wrapped netlist: a simulator netlist in the line array made into the subcircuit SS behind
// the include of the LVS model file, every card of the netlist kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/linefiles.h"

namespace korax1 {

// Wraps the netlist in lines 1 to count in place and returns the number of lines of the wrap:
// line 1 (the title), ".INC " and the model name, ".SUBCKT SS", the netlist's other lines,
// ".ENDS" and ".END". The two lines of korax1 take the place of lines 2 and 3 where those are
// comment or blank lines (the header of a P-Spice netlist) and go in before the first card
// otherwise; the netlist's own .END is left out. 9, with nothing changed, when the wrap would not
// fit into the line array, also for the count -1 of a netlist longer than the array.
std::int16_t wraplines(std::string_view modelname, std::int16_t count, toolkit::linearray& lines);

}  // namespace korax1
