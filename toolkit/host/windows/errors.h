// The one place of the Windows host that turns Win32 error numbers into run-time error codes.
// The errors that no row names get the operation's default (host/operations.h).
#pragma once

#include <cstdint>

#include "host/operations.h"

namespace toolkit::host::windows {

using ::toolkit::host::operation;

// The run-time error code for `error` (a GetLastError value) met by `op`: a translation, unlike
// toolkit::errorcode(), which is the code of the failure being handled.
std::int16_t codefor(operation op, unsigned long error);

// Throws the failure for `error` met by `op`, naming `where` for the fatal report.
[[noreturn]] void failfor(operation op, unsigned long error, const char* where);

// The same for the calling thread's last error.
[[noreturn]] void failforlast(operation op, const char* where);

}  // namespace toolkit::host::windows
