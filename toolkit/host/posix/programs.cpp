// Placeholder until child programs land.
#include "host/posix/posixhost.h"
#include "toolkit/failure.h"

namespace toolkit::host {
std::optional<std::string> posixhost::environment(const std::string&) { return std::nullopt; }
std::string posixhost::programdirectory() { return "."; }
int posixhost::runchild(const std::string&, const std::vector<std::string>&) {
  fail(code::illegalfunction, "runchild");
}
}  // namespace toolkit::host
