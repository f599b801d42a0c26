// Placeholder until the command runner lands.
#include "toolkit/command.h"

#include "toolkit/failure.h"

namespace toolkit {
void runbatch(std::string_view) { fail(code::illegalfunction, "runbatch"); }
}  // namespace toolkit
