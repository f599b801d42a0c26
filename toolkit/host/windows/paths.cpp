// The path form of the Windows host: a root that is a drive ("C:") or a share ("\\server\share"),
// components joined by backslashes; forward slashes are taken as separators too. Drive letters
// are the real drives: one that does not exist is 68, one without a readable disk 71.
#include <windows.h>

#include "host/windows/errors.h"
#include "host/windows/windowshost.h"
#include "toolkit/failure.h"

namespace toolkit::host {

namespace {

bool isseparator(char c) {
  return c == '\\' || c == '/';
}

std::vector<std::string> components(const std::string& path, std::size_t from) {
  std::vector<std::string> parts;
  std::size_t start = from;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isseparator(path[end])) ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

char capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

pathparts windowshost::splitpath(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':')
    return {std::string{capital(path[0]), ':'}, components(path, 2)};
  if (path.size() >= 2 && isseparator(path[0]) && isseparator(path[1])) {
    // \\server\share: the share is the root.
    std::vector<std::string> parts = components(path, 2);
    std::string root = "\\\\";
    for (std::size_t i = 0; i < 2 && !parts.empty(); ++i) {
      root += (i == 0 ? "" : "\\") + parts.front();
      parts.erase(parts.begin());
    }
    return {root, parts};
  }
  return {{}, components(path, 0)};
}

std::string windowshost::joinpath(const pathparts& parts) {
  std::string path = parts.root;
  if (parts.components.empty()) return path + "\\";
  for (const auto& component : parts.components) {
    if (!path.empty() && !isseparator(path.back())) path += '\\';
    path += component;
  }
  return path;
}

std::string windowshost::driveroot(char drive) {
  if (drive == 0) return splitpath(currentdirectory()).root;
  std::string root{drive, ':', '\\'};
  UINT type = GetDriveTypeA(root.c_str());
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) fail(code::deviceunavailable, "name");
  // A drive whose disk is out (a card reader, an empty DVD drive) answers no volume query.
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  BOOL ready =
      GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
  DWORD error = GetLastError();
  SetErrorMode(previous);
  if (!ready && error == ERROR_NOT_READY) fail(code::disknotready, "name");
  return root.substr(0, 2);
}

}  // namespace toolkit::host
