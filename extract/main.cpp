// The entry of KORAX3 on the real host. The step itself is a library of its own, so that a test
// build can run the same body on a fault-injecting host instead (tests/e2e/faultymain.cpp).
#include "korax3.h"
#include "toolkit/program.h"

int main() {
  return toolkit::runprogram(korax3::mainbody);
}
