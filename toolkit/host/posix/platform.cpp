// The POSIX host is the platform's own on this build.
#include "host/posix/posixhost.h"

namespace toolkit::host {

host& platform() {
  static posixhost instance;
  return instance;
}

}  // namespace toolkit::host
