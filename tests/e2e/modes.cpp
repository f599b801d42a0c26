// Comparing terminal modes flag by flag.
#include "modes.h"

#include <cstring>
#include <sstream>

namespace e2e {

bool samemodes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string modesdifference(const termios& before, const termios& after) {
  std::ostringstream out;
  out << std::hex;
  auto flags = [&](const char* name, tcflag_t was, tcflag_t now) {
    if (was != now) out << name << " 0x" << was << " -> 0x" << now << "; ";
  };
  flags("iflag", before.c_iflag, after.c_iflag);
  flags("oflag", before.c_oflag, after.c_oflag);
  flags("cflag", before.c_cflag, after.c_cflag);
  flags("lflag", before.c_lflag, after.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i)
    if (before.c_cc[i] != after.c_cc[i])
      out << "cc[" << std::dec << i << std::hex << "] 0x" << +before.c_cc[i] << " -> 0x"
          << +after.c_cc[i] << "; ";
  std::string text = out.str();
  return text.empty() ? "none" : text;
}

}  // namespace e2e
