// The file operations whose host errors each platform's translator turns into run-time error
// codes, and the code each operation gives for an error that no row of a translator names, as
// the DOS refusals had. Shared by the hosts so that their defaults cannot drift apart.
#pragma once

#include <cstdint>

#include "toolkit/failure.h"

namespace toolkit::host {

enum class operation {
  openinput,         // opening an existing file for reading; default 53
  openoutput,        // opening or creating a file for writing; default 67
  read,              // default 57
  write,             // default 57
  close,             // closing, syncing or flushing a file or its directory; default 57
  rename,            // putting a replacement in place of the old file; default 75
  currentdirectory,  // reading the current directory; default 68
  drive,             // reaching the root of a drive (hosts with drive letters); default 68
};

constexpr bool isopen(operation op) {
  return op == operation::openinput || op == operation::openoutput;
}

constexpr std::int16_t defaultcode(operation op) {
  switch (op) {
    case operation::openinput:
      return code::filenotfound;
    case operation::openoutput:
      return code::toomanyfiles;
    case operation::rename:
      return code::accesserror;
    case operation::currentdirectory:
    case operation::drive:
      return code::deviceunavailable;
    case operation::read:
    case operation::write:
    case operation::close:
      return code::deviceio;
  }
  return code::deviceio;
}

}  // namespace toolkit::host
