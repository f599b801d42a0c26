// Finding the program that a command names: on PATH without regard to letter case, or by the
// file-name rules when the command word holds a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korax::command {

// The host path of the program `word` names, nullopt when there is none. A word that holds a
// path (a slash, a backslash or a drive) is resolved by the file-name rules, like every name the
// programs open, so that "C:\TOOLS\DRCAA" reaches c:/tools/drcaa. Otherwise each folder that the
// host searches for programs (PATH) is searched in order for a program of that name: one spelled
// exactly so wins, then the others that differ only in letter case, in byte order. Where the host
// lets a command leave out its program's extension, each of them is tried in the host's order.
// Ahead of PATH comes the folder of the tools installed with the programs for their batch files
// (KORAX_TOOL_FOLDER, relative to the running program's folder), when it is there: so a system
// command of the same name (the volume manager's lvs) never runs in their place, and PATH itself
// is left as the user set it.
std::optional<std::string> findprogram(std::string_view word);

}  // namespace korax::command
