// The path form of the POSIX host: one root, written "/", components joined by '/'; the one
// DOS drive, C:, is that root.
#include "host/posix/posixhost.h"
#include "toolkit/failure.h"

namespace toolkit::host {

pathparts posixhost::splitpath(const std::string& path) {
  pathparts parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string posixhost::joinpath(const pathparts& parts) {
  if (parts.components.empty()) return parts.root + "/";
  std::string path = parts.root;
  for (const auto& component : parts.components) path += "/" + component;
  return path;
}

std::string posixhost::driveroot(char drive) {
  if (drive != 0 && drive != 'C') fail(code::deviceunavailable, "name");
  return {};
}

}  // namespace toolkit::host
