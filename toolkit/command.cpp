// runbatch: one command line run by the command interpreter as a child on the same console.
#include "toolkit/command.h"

#include <string>

#include "consolecontrol.h"
#include "host/host.h"
#include "toolkit/failure.h"

namespace toolkit {

namespace {

constexpr std::size_t longestcommand = 124;

// The system's own interpreter, installed beside the step programs.
constexpr const char* owninterpreter = "korax-command";

// The program that COMSPEC names, else the system's own interpreter beside this program.
std::string interpreter(host::host& system) {
  if (auto named = system.environment("COMSPEC")) return *named;
  return system.siblingprogram(owninterpreter);
}

}  // namespace

void runbatch(std::string_view command) {
  if (command.size() > longestcommand) fail(code::illegalfunction, "runbatch");
  host::host& system = host::current();
  const std::string program = interpreter(system);
  const std::vector<std::string> arguments = {"/C", std::string(command)};

  detail::handconsoletochild();
  try {
    system.runchild(program, arguments);  // its exit status is not read
  } catch (...) {
    detail::takeconsoleback();
    throw;
  }
  detail::takeconsoleback();
}

}  // namespace toolkit
