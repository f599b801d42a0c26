// Win32 error to run-time error code, per operation: the rows shared by every operation first,
// then what differs between opening, reading, writing and closing.
#include "host/windows/errors.h"

#include <windows.h>

#include "toolkit/failure.h"

namespace toolkit::host::windows {

std::int16_t codefor(operation op, unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return op == operation::openinput ? code::filenotfound
             : isopen(op)               ? code::pathnotfound
                                        : defaultcode(op);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return isopen(op) ? code::pathnotfound : defaultcode(op);
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return op == operation::currentdirectory ? defaultcode(op) : code::accesserror;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return code::permissiondenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return isopen(op) ? code::toomanyfiles : defaultcode(op);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      // No room for a new directory entry at creation; no room for data later.
      return op == operation::openoutput ? code::toomanyfiles : code::diskfull;
    case ERROR_NOT_READY:
      return code::disknotready;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return code::deviceunavailable;
    case ERROR_WRONG_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return code::diskmedia;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return code::deviceio;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return isopen(op) ? code::badfilename : defaultcode(op);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return code::outofmemory;
    default:
      return defaultcode(op);
  }
}

void failfor(operation op, unsigned long error, const char* where) {
  fail(codefor(op, error), where);
}

void failforlast(operation op, const char* where) {
  failfor(op, GetLastError(), where);
}

}  // namespace toolkit::host::windows
