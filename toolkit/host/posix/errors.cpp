// errno to run-time error code, per operation: the rows shared by every operation first, then
// what differs between opening, reading, writing and closing.
#include "host/posix/errors.h"

#include <cerrno>

#include "toolkit/failure.h"

namespace toolkit::host::posix {

std::int16_t codefor(operation op, int error) {
  switch (error) {
    // Disk faults: the same code whatever the operation.
    case EROFS:
      return code::permissiondenied;
    case ENOMEDIUM:
      return code::disknotready;
    case EMEDIUMTYPE:
      return code::diskmedia;
    case ENXIO:
    case ENODEV:
      return code::deviceunavailable;
    case EIO:
      return code::deviceio;

    // Sharing and locking.
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
    case EDEADLK:
    case ENOLCK:
      return code::permissiondenied;

    case EMFILE:
    case ENFILE:
      return isopen(op) ? code::toomanyfiles : defaultcode(op);

    case EACCES:
    case EPERM:
    case EISDIR:
      return op == operation::currentdirectory ? defaultcode(op) : code::accesserror;

    case ENOTDIR:
    case ELOOP:
      return isopen(op) ? code::pathnotfound : defaultcode(op);
    case ENOENT:
      // A missing file when reading; with creation only a missing directory can be missing.
      if (op == operation::openinput) return code::filenotfound;
      if (op == operation::openoutput) return code::pathnotfound;
      return defaultcode(op);

    case ENAMETOOLONG:
      return isopen(op) ? code::badfilename : defaultcode(op);

    case ENOSPC:
    case EDQUOT:
      // No room for a new directory entry at creation ("directory full"); no room for data later.
      if (op == operation::openoutput) return code::toomanyfiles;
      if (op == operation::write || op == operation::close || op == operation::rename)
        return code::diskfull;
      return defaultcode(op);
    case EFBIG:
      return op == operation::write ? code::diskfull : defaultcode(op);

    default:
      return defaultcode(op);
  }
}

void failfor(operation op, int error, const char* where) {
  fail(codefor(op, error), where);
}

}  // namespace toolkit::host::posix
