// The command interpreter: runs one command line as a child program on the same console.
#pragma once

#include <string_view>

namespace toolkit {

// Starts the interpreter (COMSPEC, else the system's own beside this program) with "/C" and the
// command, waits for it, and carries on where it left the cursor. Its exit status is not read.
// 5: command longer than 124 characters, or the interpreter cannot be started; 7: no memory.
void runbatch(std::string_view command);

}  // namespace toolkit
