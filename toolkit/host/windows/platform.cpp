// The Windows host is the platform's own on this build.
#include "host/windows/windowshost.h"

namespace toolkit::host {

host& platform() {
  static windowshost instance;
  return instance;
}

}  // namespace toolkit::host
