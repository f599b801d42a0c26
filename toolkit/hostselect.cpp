// Which host the services use: the platform's own, unless a test put another in its place.
#include "host/host.h"

namespace toolkit::host {

namespace {
host* inuse = nullptr;
}

host& current() {
  return inuse != nullptr ? *inuse : platform();
}

void use(host& replacement) {
  inuse = &replacement;
}

}  // namespace toolkit::host
