// The korax2 program.
#include "korax2.h"
#include "toolkit/program.h"

int main() {
  return toolkit::runprogram(korax2::mainbody);
}
