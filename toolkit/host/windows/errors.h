// The one place of the Windows host that turns Win32 error numbers into run-time error codes.
// Each operation has its own default for the errors that no row names, as the DOS refusals had.
#pragma once

#include <cstdint>

namespace toolkit::host::windows {

enum class operation {
  openinput,         // opening an existing file for reading; default 53
  openoutput,        // opening or creating a file for writing; default 67
  read,              // default 57
  write,             // default 57
  close,             // closing or flushing a file; default 57
  rename,            // putting a replacement in place of the old file; default 75
  currentdirectory,  // reading the current directory; default 68
  drive,             // reaching the root of a drive; default 68
};

// The run-time error code for `error` (a GetLastError value) met by `op`: a translation, unlike
// toolkit::errorcode(), which is the code of the failure being handled.
std::int16_t codefor(operation op, unsigned long error);

// Throws the failure for `error` met by `op`, naming `where` for the fatal report.
[[noreturn]] void failfor(operation op, unsigned long error, const char* where);

// The same for the calling thread's last error.
[[noreturn]] void failforlast(operation op, const char* where);

}  // namespace toolkit::host::windows
