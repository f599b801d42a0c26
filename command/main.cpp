// korax-command, the system's own command interpreter, which the step programs start when
// COMSPEC is unset: korax-command /C <command line>. It is not a user command. It uses the
// terminal as it finds it and never changes it.
#include <cstdio>
#include <string>
#include <string_view>

#include "host/host.h"
#include "interpreter.h"
#include "toolkit/failure.h"

int main(int argc, char** argv) {
  if (argc < 3 || (std::string_view(argv[1]) != "/C" && std::string_view(argv[1]) != "/c")) {
    std::fputs("usage: korax-command /C command\n", stderr);
    return 1;
  }
  // The command comes as one argument; more are taken as its further words.
  std::string command = argv[2];
  for (int word = 3; word < argc; ++word) command += std::string(" ") + argv[word];
  // Ended from outside while a program of the batch runs, it passes the end on to that program
  // and ends so itself, so that nothing of the batch outlives it.
  auto& host = toolkit::host::current();
  host.watchends();
  try {
    return korax::command::runcommand(command);
  } catch (const toolkit::failure& failed) {
    std::fprintf(stderr, "korax-command: %s\n", toolkit::failuremessage(failed.code));
    return 1;
  } catch (const toolkit::programend& ended) {
    host.raiseend(ended.outside);
  }
}
