// Where the built programs and the stand-in outside tools are, and the world a test starts a
// program in: its scratch project directory, the stand-ins first on PATH, no COMSPEC.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scratch.h"
#include "terminal.h"

namespace e2e {

// The folder of the built programs (bin/ of the build tree), and a program in it.
std::string bindirectory();
std::string program(std::string_view name);
// The folder of the stand-in tools (DRCAA, NLE, lvs and their variants).
std::string toolsdirectory();

// The environment of a program under test: PATH (stand-ins, then the system's), HOME (the
// scratch directory), TERM, LANG, the sanitizer settings of the test run, then `extra`
// (NAME=value, replacing an entry of the same name).
std::vector<std::string> environment(const scratch& project,
                                     const std::vector<std::string>& extra = {});

// Starting the named program of bin/ in the scratch directory.
launch inproject(std::string_view name, const scratch& project,
                 const std::vector<std::string>& extra = {});

// The same, as the unprivileged user `nobody` (uid and gid 65534), through setpriv; the scratch
// directory is handed to that user first. A test run by an ordinary user runs it as itself.
inline constexpr unsigned unprivileged = 65534;
launch asunprivileged(std::string_view name, const scratch& project,
                      const std::vector<std::string>& extra = {});

}  // namespace e2e
