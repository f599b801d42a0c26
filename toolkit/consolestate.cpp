// The one console of the running program.
#include "consolestate.h"

namespace toolkit::detail {
void resetconsole() {}
}  // namespace toolkit::detail
