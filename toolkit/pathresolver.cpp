// Resolution of DOS names against the host's directories, one component at a time.
//
// A host directory may hold entries that DOS would take for one name: K_ORAX2.BAT beside
// K_orax2.bat, or two long names with the same 8.3 form. Every spelling of a name must reach the
// same one of them, for reading and for writing alike, or a program writes one file and runs
// another. So a component reaches, in this order:
//   1. the entries whose name equals it without regard to letter case, else
//   2. the entries whose name, brought to the 8.3 form, equals its 8.3 form, letter case aside;
// and among several of the same step, the one in capitals (the form the programs create), else
// the first in byte order. The choice depends on the directory only, never on the spelling asked
// for nor on the order in which the host lists the entries. A component that reaches no entry is
// new, and is created under its capital DOS form.
#include "pathresolver.h"

#include <algorithm>
#include <iterator>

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

bool incapitals(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// One of several entries that a component reaches: the one in capitals (the form the programs
// create), else the first in byte order. Never the one that happens to be spelt as asked, and
// never the directory's own order.
std::string pick(const std::vector<std::string>& candidates) {
  if (candidates.empty()) return {};
  std::vector<std::string> capitals;
  std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(capitals), incapitals);
  const auto& from = capitals.empty() ? candidates : capitals;
  return *std::min_element(from.begin(), from.end());
}

}  // namespace

std::string matchentry(const std::vector<std::string>& names, std::string_view component) {
  std::vector<std::string> candidates;
  for (const auto& name : names) {
    if (dosnames::samenamefold(name, component)) candidates.push_back(name);
  }
  if (!candidates.empty()) return pick(candidates);

  auto shaped = dosnames::shape(component);
  if (!shaped) return {};
  for (const auto& name : names) {
    auto twin = dosnames::shape(name);
    if (twin && dosnames::samenamefold(*twin, *shaped)) candidates.push_back(name);
  }
  return pick(candidates);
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
