// The korax3 program.
#include "korax3.h"
#include "toolkit/program.h"

int main() {
  return toolkit::runprogram(korax3::mainbody);
}
