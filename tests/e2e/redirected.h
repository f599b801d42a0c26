// A program run without a terminal, for the end-to-end tests of piped and logged runs: standard
// input fed from a text (then closed), standard output into a file, standard error captured.
#pragma once

#include <string>
#include <string_view>

#include "process.h"

namespace e2e {

struct redirectedrun {
  ending end;
  std::string errors;
};

// Runs the program so; it is killed when it outlasts the limit (end.ended stays false).
redirectedrun runredirected(const launch& what, std::string_view input,
                            const std::string& outputfile, duration limit = patience());

}  // namespace e2e
