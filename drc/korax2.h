// KORAX2, step 2 of the verification flow: the design-rule check.
#pragma once

namespace korax2 {

// Runs the step, then ends the program.
void mainbody();

}  // namespace korax2
