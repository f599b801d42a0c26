// The characters that cmd reads as its own in a word, in a batch file as on a command line:
// separators of commands and of arguments (blanks, tabs, comma, semicolon, equals sign),
// redirections and pipes, its escape ^, blocks, and variables (% always, ! with delayed
// expansion). A word holding one reaches a program as that word only in double quotes.
#pragma once

#include <string_view>

namespace toolkit::host {

inline constexpr std::string_view cmdsyntax = " \t&|<>^()!,;=%";

}  // namespace toolkit::host
