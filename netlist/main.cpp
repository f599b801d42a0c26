// The korax1 program.
#include "korax1.h"
#include "toolkit/program.h"

int main() {
  return toolkit::runprogram(korax1::mainbody);
}
