// Placeholder until the file system lands.
#include "host/posix/posixhost.h"
#include "toolkit/failure.h"

namespace toolkit::host {
std::string posixhost::currentdirectory() { return "/"; }
std::vector<std::string> posixhost::entries(const std::string&) { return {}; }
entrykind posixhost::kind(const std::string&) { return entrykind::missing; }
std::optional<fileidentity> posixhost::identity(const std::string&) { return std::nullopt; }
filehandle posixhost::open(const std::string&, openmode) { fail(code::filenotfound, "open"); }
std::size_t posixhost::read(filehandle, char*, std::size_t) { return 0; }
void posixhost::write(filehandle, const char*, std::size_t) {}
void posixhost::close(filehandle) {}
void posixhost::discard(filehandle) noexcept {}
}  // namespace toolkit::host
