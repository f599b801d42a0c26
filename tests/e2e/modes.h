// The terminal modes that a test compares before and after a program: the same in every flag and
// control character, or what differs, for failure messages.
#pragma once

#include <termios.h>

#include <string>

namespace e2e {

bool samemodes(const termios& a, const termios& b);
std::string modesdifference(const termios& before, const termios& after);

}  // namespace e2e
