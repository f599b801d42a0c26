// The one console of the running program: the screen model and the key reader, bound to the
// host in use. Internal to the toolkit; the tests reach it to start each case afresh.
#pragma once

namespace toolkit::detail {

// Forgets the screen model and the keys read ahead, so that the next output or key wait starts
// from the host in use as if the program had just begun.
void resetconsole();

}  // namespace toolkit::detail
