// The file group of the Windows host: directory listings, opening in the three modes, reading,
// writing, and the atomic replacement of a rewritten file (flushed, then put in place by
// ReplaceFile, or MoveFileEx where there is no old file). Every Win32 error becomes a run-time
// error code in errors.cpp. Handles are numbered for the portable side, as descriptors are.
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/replacementnames.h"
#include "host/windows/errors.h"
#include "host/windows/windowshost.h"
#include "toolkit/failure.h"

namespace toolkit::host {

namespace {

using windows::operation;

struct openfile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  // For openmode::replace: written under `temporary`, put in place of `target` when closed.
  std::string target;
  std::string temporary;
};

std::map<filehandle, openfile> files;
filehandle lastnumber = 0;
unsigned long temporarycounter = 0;

filehandle number(openfile file) {
  filehandle taken = ++lastnumber;
  files[taken] = std::move(file);
  return taken;
}

openfile& fileof(filehandle file) {
  auto found = files.find(file);
  if (found == files.end()) fail(code::badfilenameornumber, "file");
  return found->second;
}

std::string parentof(const std::string& path) {
  auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
}

std::string lastcomponent(const std::string& path) {
  auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

DWORD attributesof(const std::string& path) {
  return GetFileAttributesA(path.c_str());
}

bool isdirectory(const std::string& path) {
  DWORD attributes = attributesof(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Only a file on a disk is a file: a console, a pipe or a device is refused as DOS refused it.
void refuseunlessdisk(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    fail(code::accesserror, "open");
  }
}

filehandle openforinput(const std::string& path) {
  if (isdirectory(path)) fail(code::accesserror, "open");
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A missing file is 53, but a missing directory on the way to it is 76.
    if (error == ERROR_FILE_NOT_FOUND && !isdirectory(parentof(path)))
      fail(code::pathnotfound, "open");
    windows::failfor(operation::openinput, error, "open");
  }
  refuseunlessdisk(handle);
  return number({handle, {}, {}});
}

HANDLE createforoutput(const std::string& path, DWORD disposition) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, sharing, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

filehandle openforoutput(const std::string& path) {
  if (isdirectory(path)) fail(code::accesserror, "open");
  // OPEN_ALWAYS and a truncation rather than CREATE_ALWAYS, which refuses hidden files and drops
  // the old file's attributes.
  HANDLE handle = createforoutput(path, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) windows::failforlast(operation::openoutput, "open");
  if (GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle)) {
    DWORD error = GetLastError();
    CloseHandle(handle);
    windows::failfor(operation::openoutput, error, "open");
  }
  refuseunlessdisk(handle);
  return number({handle, {}, {}});
}

bool processgone(unsigned long process) {
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD status = 0;
  bool ended = GetExitCodeProcess(handle, &status) && status != STILL_ACTIVE;
  CloseHandle(handle);
  return ended;
}

// Removes the new files that earlier replacements of `target` left behind when their process
// was killed before it could put them in place or remove them. Only those of processes that are
// gone: a live one may still be writing its own, and this process keeps its own.
void removeleftovers(const std::string& target) {
  const std::string directory = parentof(target);
  const std::string file = lastcomponent(target);
  const unsigned long self = GetCurrentProcessId();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\." + file + ".korax-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> gone;
  do {
    std::optional<unsigned long> writer = replacementwriter(found.cFileName, file);
    if (writer && *writer != self && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        processgone(*writer))
      gone.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  for (const auto& name : gone) DeleteFileA((directory + "\\" + name).c_str());
}

filehandle openforreplacement(const std::string& target) {
  // Whatever an in-place open would refuse (read-only, a directory, a locked file) is refused
  // now, before anything is written. The probe neither creates nor truncates.
  if (isdirectory(target)) fail(code::accesserror, "open");
  bool exists = false;
  HANDLE probe = createforoutput(target, OPEN_EXISTING);
  if (probe != INVALID_HANDLE_VALUE) {
    exists = true;
    bool disk = GetFileType(probe) == FILE_TYPE_DISK;
    CloseHandle(probe);
    if (!disk) fail(code::accesserror, "open");
  } else if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
    windows::failfor(operation::openoutput, error, "open");
  }

  removeleftovers(target);
  std::string prefix =
      parentof(target) + "\\" + replacementprefix(lastcomponent(target), GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = prefix + std::to_string(++temporarycounter);
    HANDLE handle = createforoutput(temporary, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      // A writable file in a directory that takes no new names: write it in place.
      if (exists && error == ERROR_ACCESS_DENIED) return openforoutput(target);
      windows::failfor(operation::openoutput, error, "open");
    }
    return number({handle, target, temporary});
  }
  fail(code::toomanyfiles, "open");
}

void putinplace(openfile& file) {
  auto abandon = [&](operation op, DWORD error) {
    DeleteFileA(file.temporary.c_str());
    windows::failfor(op, error, "close");
  };
  if (!FlushFileBuffers(file.handle)) {
    DWORD error = GetLastError();
    CloseHandle(file.handle);
    abandon(operation::close, error);
  }
  if (!CloseHandle(file.handle)) abandon(operation::close, GetLastError());
  // ReplaceFile keeps the old file's attributes and security; without an old file there is
  // nothing to keep, and a plain move puts the new one in place.
  if (attributesof(file.target) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileA(file.target.c_str(), file.temporary.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return;
  if (!MoveFileExA(file.temporary.c_str(), file.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    abandon(operation::rename, GetLastError());
}

}  // namespace

std::string windowshost::currentdirectory() {
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) windows::failforlast(operation::currentdirectory, "currentdirectory");
  std::string path(needed, '\0');
  DWORD length = GetCurrentDirectoryA(needed, path.data());
  if (length == 0 || length >= needed)
    windows::failforlast(operation::currentdirectory, "currentdirectory");
  path.resize(length);
  return path;
}

std::vector<std::string> windowshost::entries(const std::string& directory) {
  std::vector<std::string> names;
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name(found.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

entrykind windowshost::kind(const std::string& path) {
  DWORD attributes = attributesof(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    // Anything but a plain absence (a refused look) may still be there.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? entrykind::missing
                                                                          : entrykind::other;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return entrykind::directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return entrykind::other;
  return entrykind::file;
}

std::optional<fileidentity> windowshost::identity(const std::string& path) {
  HANDLE handle = CreateFileA(path.c_str(), 0, sharing, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  BOOL known = GetFileInformationByHandle(handle, &information);
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return fileidentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

filehandle windowshost::open(const std::string& path, openmode mode) {
  switch (mode) {
    case openmode::input:
      return openforinput(path);
    case openmode::output:
      return openforoutput(path);
    case openmode::replace:
      return openforreplacement(path);
  }
  fail(code::illegalfunction, "open");
}

std::size_t windowshost::read(filehandle file, char* buffer, std::size_t size) {
  HANDLE handle = fileof(file).handle;
  DWORD got = 0;
  DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(handle, buffer, wanted, &got, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    windows::failfor(operation::read, error, "read");
  }
  return got;
}

void windowshost::write(filehandle file, const char* bytes, std::size_t size) {
  HANDLE handle = fileof(file).handle;
  while (size > 0) {
    DWORD put = 0;
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(handle, bytes, wanted, &put, nullptr))
      windows::failforlast(operation::write, "write");
    // A file that takes no byte has no room left.
    if (put == 0) fail(code::diskfull, "write");
    bytes += put;
    size -= put;
  }
}

void windowshost::close(filehandle file) {
  auto found = files.find(file);
  if (found == files.end()) fail(code::badfilenameornumber, "close");
  openfile closing = std::move(found->second);
  files.erase(found);
  if (!closing.temporary.empty()) {
    putinplace(closing);
    return;
  }
  if (!CloseHandle(closing.handle)) windows::failforlast(operation::close, "close");
}

void windowshost::discard(filehandle file) noexcept {
  auto found = files.find(file);
  if (found == files.end()) return;
  CloseHandle(found->second.handle);
  if (!found->second.temporary.empty()) DeleteFileA(found->second.temporary.c_str());
  files.erase(found);
}

}  // namespace toolkit::host
