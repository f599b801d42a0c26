// Finding the program that a command names: on PATH, without regard to letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korax::command {

// The path of the program `word` names. A word with a slash in it is a path already and is
// returned as it is. Otherwise each folder of `searchpath` (PATH; an empty entry is the current
// directory) is searched in order for a regular executable file of that name: one spelled
// exactly so wins, then the others that differ only in letter case, in byte order.
std::optional<std::string> findprogram(std::string_view word, std::string_view searchpath);

// PATH as the environment has it, or the system's usual search path when it is unset.
std::string searchpath();

}  // namespace korax::command
