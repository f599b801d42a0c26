// KORAX1, step 1 of the verification flow: the netlist preparation.
#pragma once

#include "toolkit/linefiles.h"
#include "toolkit/text.h"

namespace korax1 {

// Runs the step, then ends the program.
void mainbody();

// Cuts the directories off the path, in place, and copies what is left into the local name.
void stripdir(toolkit::text& path, toolkit::text& localname);

}  // namespace korax1
