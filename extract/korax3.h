// KORAX3, step 3 of the verification flow: the net-list extraction and the LVS preparation.
#pragma once

namespace korax3 {

// Runs both stages, then ends the program.
void mainbody();

}  // namespace korax3
