// The program search of the interpreter, through the host's folders, endings and listings.
#include "programsearch.h"

#include <algorithm>
#include <vector>

#include "host/host.h"
#include "pathresolver.h"
#include "toolkit/failure.h"
#include "toolkit/text.h"

namespace korax::command {

namespace {

bool holdspath(std::string_view word) {
  return word.find_first_of("/\\") != std::string_view::npos ||
         (word.size() >= 2 && word[1] == ':');
}

std::optional<std::string> findbyname(toolkit::host::host& host, std::string_view word) {
  for (const auto& ending : host.programendings()) {
    try {
      std::string path = toolkit::detail::resolvepath(std::string(word) + ending);
      if (host.isprogram(path)) return path;
    } catch (const toolkit::failure&) {
      // Not a name the rules take, or on no drive there is: no program by that ending.
    }
  }
  return std::nullopt;
}

// The program `name` in `folder`: spelled so, else another entry that differs only in letter case,
// the first in byte order of the listing.
std::optional<std::string> findinfolder(toolkit::host::host& host, const std::string& folder,
                                        const std::string& name) {
  auto inside = [&](const std::string& entry) { return host.joinpath({folder, {entry}}); };
  // The exact spelling needs no listing of the folder, which is slow for the big ones.
  if (std::string exact = inside(name); host.isprogram(exact)) return exact;
  for (const auto& entry : host.entries(folder)) {
    if (entry == name || !toolkit::equalignoringcase(entry, name)) continue;
    if (std::string path = inside(entry); host.isprogram(path)) return path;
  }
  return std::nullopt;
}

// The installed tool folder, when it is there, then the host's folders.
std::vector<std::string> searchfolders(toolkit::host::host& host) {
  std::vector<std::string> folders;
  try {
    toolkit::host::pathparts tools{host.programdirectory(), {}};
    std::string_view relative = KORAX_TOOL_FOLDER;
    for (std::size_t slash; (slash = relative.find('/')) != std::string_view::npos;
         relative.remove_prefix(slash + 1))
      tools.components.emplace_back(relative.substr(0, slash));
    tools.components.emplace_back(relative);
    if (std::string folder = host.joinpath(tools);
        host.kind(folder) == toolkit::host::entrykind::directory)
      folders.push_back(folder);
  } catch (const toolkit::failure&) {
    // Without the program's own folder there is no installed tool folder to put first.
  }
  for (auto& folder : host.programfolders()) folders.push_back(std::move(folder));
  return folders;
}

}  // namespace

std::optional<std::string> findprogram(std::string_view word) {
  if (word.empty()) return std::nullopt;
  auto& host = toolkit::host::current();
  if (holdspath(word)) return findbyname(host, word);
  const std::vector<std::string> endings = host.programendings();
  for (const auto& folder : searchfolders(host))
    for (const auto& ending : endings)
      if (auto found = findinfolder(host, folder, std::string(word) + ending)) return found;
  return std::nullopt;
}

}  // namespace korax::command
