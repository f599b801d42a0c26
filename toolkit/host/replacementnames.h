// The names of the new files that replacements write beside their targets, the same on every
// host: ".NAME.korax-PID-N". The leading dot keeps such a file out of the DOS-name lookups until
// it is put in place; PID tells which process wrote it, so that the leftovers of a killed one can
// be told from the files of a replacement still being written.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit::host {

// What the names of the new files of `file` (a last component) written by `process` begin with;
// a counter follows.
inline std::string replacementprefix(const std::string& file, unsigned long process) {
  return "." + file + ".korax-" + std::to_string(process) + "-";
}

// The process that wrote `name`, a new file of a replacement of `file`; nothing when the name
// is not of that form.
inline std::optional<unsigned long> replacementwriter(std::string_view name,
                                                      const std::string& file) {
  const std::string start = "." + file + ".korax-";
  if (name.substr(0, start.size()) != start) return std::nullopt;
  std::size_t dash = name.find('-', start.size());
  auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 9 &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dash == std::string_view::npos || !digits(name.substr(start.size(), dash - start.size())) ||
      !digits(name.substr(dash + 1)))
    return std::nullopt;
  return std::stoul(std::string(name.substr(start.size(), dash - start.size())));
}

}  // namespace toolkit::host
