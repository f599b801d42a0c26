// korax4 (also KORAX4), step 4 of the flow: runs KORAX4.BAT of the current directory, the LVS
// command line that KORAX3 wrote, through the system's own interpreter, and exits with the
// status of its last command. It asks nothing and takes no arguments.
#include <cstdio>
#include <string>

#include "host/host.h"
#include "interpreter.h"
#include "toolkit/failure.h"
#include "toolkit/files.h"

namespace {

constexpr const char* batchfile = "KORAX4.BAT";

std::string currentdirectory() {
  try {
    return toolkit::host::current().currentdirectory();
  } catch (const toolkit::failure&) {
    return "the current directory";
  }
}

// Runs KORAX4.BAT; 1 when it cannot be read.
int runlvsbatch() {
  std::int16_t number = 0;
  try {
    number = toolkit::freefile();
    toolkit::openinput(batchfile, number);
  } catch (const toolkit::failure& failed) {
    if (failed.code == toolkit::code::filenotfound)
      std::fprintf(stderr, "korax4: no %s in %s (KORAX3 writes it)\n", batchfile,
                   currentdirectory().c_str());
    else
      std::fprintf(stderr, "korax4: cannot read %s in %s\n", batchfile, currentdirectory().c_str());
    return 1;
  }
  return korax::command::runbatchfile(number, batchfile, korax::command::startas::job);
}

}  // namespace

int main() {
  // Ended from outside while the LVS program runs, it passes the end on to all that program
  // started and ends so itself once they have gone.
  auto& host = toolkit::host::current();
  host.watchends();
  try {
    return runlvsbatch();
  } catch (const toolkit::programend& ended) {
    host.raiseend(ended.outside);
  }
}
