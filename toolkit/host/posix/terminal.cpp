// Placeholder until the terminal lands.
#include <unistd.h>

#include <cstdlib>

#include "host/posix/posixhost.h"

namespace toolkit::host {
void posixhost::openconsole() {}
void posixhost::closeconsole() noexcept {}
void posixhost::lendconsole() {}
void posixhost::reclaimconsole() {}
bool posixhost::outputisterminal() { return false; }
bool posixhost::inputisterminal() { return false; }
bool posixhost::sameterminal() { return false; }
screensize posixhost::screen() { return {}; }
void posixhost::output(std::string_view bytes) {
  if (::write(1, bytes.data(), bytes.size()) < 0) return;
}
readresult posixhost::input(char* buffer, std::size_t size, int) {
  auto n = ::read(0, buffer, size);
  if (n <= 0) return {readstatus::ended};
  return {readstatus::data, static_cast<std::size_t>(n)};
}
void posixhost::discardinput() {}
void posixhost::pause(int) {}
int posixhost::takesignal() { return 0; }
bool posixhost::takeresize() { return false; }
void posixhost::raisesignal(int) { std::_Exit(1); }
}  // namespace toolkit::host
