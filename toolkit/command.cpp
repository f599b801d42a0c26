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
std::string interpreter(host::host& host) {
  if (auto named = host.environment("COMSPEC")) return *named;
  return host.siblingprogram(owninterpreter);
}

}  // namespace

void runbatch(std::string_view command) {
  if (command.size() > longestcommand) fail(code::illegalfunction, "runbatch");
  host::host& host = host::current();
  const std::string program = interpreter(host);
  const std::vector<std::string> arguments = {"/C", std::string(command)};

  detail::handconsoletochild();
  try {
    host.runjob(program, arguments);  // its exit status is not read
  } catch (...) {
    detail::takeconsoleback();
    throw;
  }
  detail::takeconsoleback();
}

}  // namespace toolkit
