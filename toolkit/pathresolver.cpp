// Resolution of DOS names against the host's directories, one component at a time.
#include "pathresolver.h"

#include <algorithm>

#include "dosnames.h"
#include "host/host.h"
#include "toolkit/failure.h"
#include "toolkit/text.h"

namespace toolkit::detail {

namespace {

// Host paths are absolute and use '/', which both hosts accept.
std::vector<std::string> hostcomponents(const std::string& path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::string hostpath(const std::vector<std::string>& components) {
  if (components.empty()) return "/";
  std::string path;
  for (const auto& component : components) path += "/" + component;
  return path;
}

std::string child(std::vector<std::string> path, std::string name) {
  path.push_back(std::move(name));
  return hostpath(path);
}

// The first in byte order of the candidates in the same letter case, else of all of them.
std::string pick(const std::vector<std::string>& candidates,
                 const std::vector<std::string>& samecase) {
  const auto& from = samecase.empty() ? candidates : samecase;
  if (from.empty()) return {};
  return *std::min_element(from.begin(), from.end());
}

}  // namespace

std::string matchentry(const std::vector<std::string>& names, std::string_view component) {
  std::vector<std::string> candidates;
  std::vector<std::string> samecase;
  for (const auto& name : names) {
    if (!dosnames::samenamefold(name, component)) continue;
    candidates.push_back(name);
    if (name == component) samecase.push_back(name);
  }
  if (!candidates.empty()) return pick(candidates, samecase);

  auto shaped = dosnames::shape(component);
  if (!shaped) return {};
  for (const auto& name : names) {
    auto twin = dosnames::shape(name);
    if (!twin || !dosnames::samenamefold(*twin, *shaped)) continue;
    candidates.push_back(name);
    if (*twin == *shaped) samecase.push_back(name);
  }
  return pick(candidates, samecase);
}

std::string resolvepath(std::string_view name) {
  auto split = dosnames::split(name);
  auto& files = host::current();

  std::vector<std::string> path;
  std::size_t inherited = 0;  // leading components that the current directory gave
  if (!split.absolute) {
    path = hostcomponents(files.currentdirectory());
    inherited = path.size();
  }

  for (const auto& component : split.components) {
    dosnames::checkcharacters(component);
    if (component == ".") continue;
    if (component == "..") {
      if (path.empty()) fail(code::badfilename, "name");
      path.pop_back();
      inherited = std::min(inherited, path.size());
      continue;
    }
    auto names = files.entries(hostpath(path));
    auto found = matchentry(names, component);
    // A directory that cannot be listed may still be searched: the name as typed.
    if (found.empty() && names.empty() &&
        files.kind(child(path, component)) != host::entrykind::missing)
      found = component;
    path.push_back(found.empty() ? dosnames::dosform(component) : found);
  }

  std::vector<std::string> added(path.begin() + static_cast<std::ptrdiff_t>(inherited), path.end());
  if (dosnames::fullpathlength(added) > dosnames::maxpathlength) fail(code::badfilename, "name");
  return hostpath(path);
}

}  // namespace toolkit::detail
