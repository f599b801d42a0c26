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

std::string child(host::host& host, host::pathparts path, std::string name) {
  path.components.push_back(std::move(name));
  return host.joinpath(path);
}

// Where a name starts: the current directory for a relative name on the current drive, else the
// root of the drive it names (or of the current one).
host::pathparts start(host::host& host, const dosnames::splitname& split) {
  std::string root = host.driveroot(split.drive);
  if (split.absolute) return {root, {}};
  host::pathparts current = host.splitpath(host.currentdirectory());
  if (split.drive != 0 && root != current.root) return {root, {}};
  return current;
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
    if (equalignoringcase(name, component)) candidates.push_back(name);
  }
  if (!candidates.empty()) return pick(candidates);

  auto shaped = dosnames::shape(component);
  if (!shaped) return {};
  for (const auto& name : names) {
    auto twin = dosnames::shape(name);
    if (twin && equalignoringcase(*twin, *shaped)) candidates.push_back(name);
  }
  return pick(candidates);
}

std::string resolvepath(std::string_view name) {
  auto split = dosnames::split(name);
  auto& host = host::current();

  host::pathparts path = start(host, split);
  auto& components = path.components;
  std::size_t inherited = components.size();  // leading components that the current directory gave

  for (const auto& component : split.components) {
    dosnames::checkcharacters(component);
    if (component == ".") continue;
    if (component == "..") {
      if (components.empty()) fail(code::badfilename, "name");
      components.pop_back();
      inherited = std::min(inherited, components.size());
      continue;
    }
    auto names = host.entries(host.joinpath(path));
    auto found = matchentry(names, component);
    // A directory that cannot be listed may still be searched: the name as typed.
    if (found.empty() && names.empty() &&
        host.kind(child(host, path, component)) != host::entrykind::missing)
      found = component;
    components.push_back(found.empty() ? dosnames::dosform(component) : found);
  }

  std::vector<std::string> added(components.begin() + static_cast<std::ptrdiff_t>(inherited),
                                 components.end());
  if (dosnames::fullpathlength(added) > dosnames::maxpathlength) fail(code::badfilename, "name");
  return host.joinpath(path);
}

}  // namespace toolkit::detail
