// Turns a DOS file name into the host path of the file it names: each component matched
// against the host directory without regard to letter case, a new one in its capital 8.3 form.
// Failures: 52 (empty name), 64 (bad file name), 68 (no such drive, current directory
// unreadable), 71 (no readable disk).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace toolkit::detail {

// The entry of `names` that a typed component reaches: first one equal to it without regard to
// letter case, else one whose capital 8.3 form is the component's DOS form. Among several, the
// one in capitals, else the first in byte order, whatever the spelling asked for. Empty when none
// matches.
std::string matchentry(const std::vector<std::string>& names, std::string_view component);

// The host path of the file that `name` denotes. A relative name starts from the host's current
// directory as it is; the DOS rules apply to what the name adds to it. The 129-character limit
// counts "C:\" and the components the name adds, as though the current directory were the root.
std::string resolvepath(std::string_view name);

}  // namespace toolkit::detail
