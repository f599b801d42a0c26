// The entry of KORAX2 on the real host. The step itself is a library of its own, so that a test
// build can run the same body on a fault-injecting host instead (tests/e2e/faultymain.cpp).
#include "korax2.h"
#include "toolkit/program.h"

int main() {
  return toolkit::runprogram(korax2::mainbody);
}
