// The programs under test and their environment.
#include "programs.h"

#include <unistd.h>

#include <cstdlib>

namespace e2e {

std::string bindirectory() {
  return KORAX_E2E_BIN;
}

std::string program(std::string_view name) {
  return bindirectory() + "/" + std::string(name);
}

std::string toolsdirectory() {
  return KORAX_E2E_TOOLS;
}

std::vector<std::string> environment(const scratch& project,
                                     const std::vector<std::string>& extra) {
  std::vector<std::string> all = {
      "PATH=" + toolsdirectory() + ":/usr/local/bin:/usr/bin:/bin",
      "HOME=" + project.path(),
      "TERM=xterm",
      "LANG=C",
  };
  for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(passed)) all.push_back(std::string(passed) + "=" + value);
  for (const auto& entry : extra) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(all, [&](const std::string& old) { return old.starts_with(name); });
    all.push_back(entry);
  }
  return all;
}

launch inproject(std::string_view name, const scratch& project,
                 const std::vector<std::string>& extra) {
  return {program(name), {}, environment(project, extra), project.path()};
}

launch asunprivileged(std::string_view name, const scratch& project,
                      const std::vector<std::string>& extra) {
  // A test run by an ordinary user is unprivileged already.
  if (::geteuid() != 0) return inproject(name, project, extra);
  project.giveto(unprivileged, unprivileged);
  const std::string id = std::to_string(unprivileged);
  return {"/usr/bin/setpriv",
          {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program(name)},
          environment(project, extra),
          project.path()};
}

}  // namespace e2e
