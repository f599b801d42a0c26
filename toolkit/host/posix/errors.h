// The one place of the POSIX host that turns errno values into run-time error codes. The errors
// that no row names get the operation's default (host/operations.h).
#pragma once

#include <cstdint>

#include "host/operations.h"

namespace toolkit::host::posix {

using ::toolkit::host::operation;

// The run-time error code for `error` (an errno value) met by `op`: a translation, unlike
// toolkit::errorcode(), which is the code of the failure being handled.
std::int16_t codefor(operation op, int error);

// Throws the failure for `error` met by `op`, naming `where` for the fatal report.
[[noreturn]] void failfor(operation op, int error, const char* where);

}  // namespace toolkit::host::posix
