// The main of a test build: the program's body on the fault-injecting host. The build names the
// body's header and routine (KORAX_BODY_HEADER, KORAX_MAINBODY).
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "faultyhost.h"
#include "host/host.h"
#include "toolkit/program.h"
#include KORAX_BODY_HEADER

int main() {
  e2e::faultplan plan;
  try {
    const char* rules = std::getenv("KORAX_TEST_FAULT");
    plan = e2e::faultplan::parse(rules != nullptr ? rules : "");
  } catch (const std::invalid_argument& refused) {
    std::cerr << refused.what() << "\n";
    return 2;
  }
  static e2e::faultyhost host(std::move(plan));
  toolkit::host::use(host);
  return toolkit::runprogram(KORAX_MAINBODY);
}
