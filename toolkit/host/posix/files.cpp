// The file group of the POSIX host: directory listings, opening in the three modes, reading,
// writing, and the atomic replacement of a rewritten file. Every call goes through the
// system-call seam (syscalls.h); every errno becomes a run-time error code in errors.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/posix/errors.h"
#include "host/posix/posixhost.h"
#include "host/posix/signals.h"
#include "host/posix/syscalls.h"
#include "host/replacementnames.h"
#include "toolkit/failure.h"

namespace toolkit::host {

namespace {

using posix::operation;
using posix::uninterrupted;
namespace sys = posix::sys;

// A file opened with openmode::replace: written under `temporary`, put in place of `target`
// when it is closed.
struct replacement {
  std::string target;
  std::string temporary;
};

std::map<filehandle, replacement> replacements;
unsigned long temporarycounter = 0;

std::string parentof(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastcomponent(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isdirectory(const std::string& path) {
  struct stat status {};
  return sys::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Opening never waits: not for the writer of a FIFO, nor for a device, nor to become the
// controlling terminal. What is opened is then checked to be a regular file.
int opennow(const std::string& path, int flags, mode_t mode = 0) {
  return uninterrupted(
      [&] { return sys::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode); });
}

// True when the path names something other than a regular file: a directory, a FIFO, a device,
// a socket. DOS refused each of them as a file (75), and opening some would block.
bool notafile(const std::string& path) {
  struct stat status {};
  return sys::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// The descriptor of a regular file, or 75 after closing what turned out to be something else
// (the path changed since it was looked at).
filehandle onlyafile(int fd, operation op) {
  struct stat status {};
  if (sys::fstat(fd, &status) != 0) {
    int error = errno;
    sys::close(fd);
    posix::failfor(op, error, "open");
  }
  if (!S_ISREG(status.st_mode)) {
    sys::close(fd);
    fail(code::accesserror, "open");
  }
  return fd;
}

filehandle openforinput(const std::string& path) {
  if (notafile(path)) fail(code::accesserror, "open");
  int fd = opennow(path, O_RDONLY);
  if (fd < 0) {
    int error = errno;
    // A missing file is 53, but a missing directory on the way to it is 76.
    if (error == ENOENT && !isdirectory(parentof(path))) fail(code::pathnotfound, "open");
    posix::failfor(operation::openinput, error, "open");
  }
  return onlyafile(fd, operation::openinput);
}

filehandle openforoutput(const std::string& path) {
  if (notafile(path)) fail(code::accesserror, "open");
  int fd = opennow(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) posix::failfor(operation::openoutput, errno, "open");
  return onlyafile(fd, operation::openoutput);
}

// The file that a replacement stands in for: the target of a symbolic link, so that the link
// survives the rewrite.
std::string replacedfile(const std::string& path) {
  struct stat status {};
  if (sys::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* resolved = sys::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// The new file of a replacement, beside its target (replacementnames.h).
std::string temporaryprefix(const std::string& target, pid_t process) {
  return parentof(target) + "/" +
         replacementprefix(lastcomponent(target), static_cast<unsigned long>(process));
}

// Removes the new files that earlier replacements of `target` left behind when their process
// was killed before it could put them in place or remove them. Only those of processes that are
// gone: a live one may still be writing its own, and this process keeps its own.
void removeleftovers(const std::string& target) {
  const std::string directory = parentof(target);
  const std::string file = lastcomponent(target);
  const pid_t self = sys::getpid();
  DIR* listing = sys::opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> gone;
  while (const struct dirent* entry = sys::readdir(listing)) {
    std::optional<unsigned long> writer = replacementwriter(entry->d_name, file);
    if (!writer || *writer == static_cast<unsigned long>(self) || *writer == 0) continue;
    if (sys::kill(static_cast<pid_t>(*writer), 0) != 0 && errno == ESRCH)
      gone.push_back(entry->d_name);
  }
  sys::closedir(listing);
  for (const auto& name : gone) {
    std::string path = directory + "/" + name;
    struct stat status {};
    if (sys::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
      sys::unlink(path.c_str());
  }
}

// Whatever an in-place open would refuse (read-only, not a regular file, a read-only disk) is
// refused before anything is written; the probe neither creates nor truncates. The old file's
// status, when there is one.
std::optional<struct stat> probereplaced(const std::string& target) {
  if (notafile(target)) fail(code::accesserror, "open");
  int probe = opennow(target, O_WRONLY);
  if (probe < 0) {
    if (errno != ENOENT) posix::failfor(operation::openoutput, errno, "open");
    return std::nullopt;
  }
  struct stat old {};
  bool known = sys::fstat(probe, &old) == 0;
  sys::close(probe);
  if (!known) return std::nullopt;
  if (!S_ISREG(old.st_mode)) fail(code::accesserror, "open");
  return old;
}

// The replacement keeps the old file's owner where the host allows it, and its permissions.
void keepownerandmode(int fd, const std::string& temporary, const struct stat& old) {
  (void)sys::fchown(fd, old.st_uid, old.st_gid);
  if (sys::fchmod(fd, old.st_mode & 07777) != 0) {
    int error = errno;
    sys::close(fd);
    sys::unlink(temporary.c_str());
    posix::failfor(operation::openoutput, error, "open");
  }
}

filehandle openforreplacement(const std::string& path) {
  std::string target = replacedfile(path);
  std::optional<struct stat> old = probereplaced(target);
  removeleftovers(target);
  std::string prefix = temporaryprefix(target, sys::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = prefix + std::to_string(++temporarycounter);
    int fd = opennow(temporary, O_WRONLY | O_CREAT | O_EXCL, old ? 0600 : 0666);
    if (fd < 0) {
      int error = errno;
      if (error == EEXIST) continue;
      // A writable file in a directory that takes no new names: write it in place, as the
      // in-place open that the probe allowed would.
      if (old && (error == EACCES || error == EPERM)) return openforoutput(target);
      posix::failfor(operation::openoutput, error, "open");
    }
    if (old) keepownerandmode(fd, temporary, *old);
    replacements[fd] = {target, temporary};
    return fd;
  }
  fail(code::toomanyfiles, "open");
}

// Flushes the directory entry of a rename to the disk; a file system that cannot do so still
// has the new name in place, so nothing is reported. Nor is an interruption: the file is in
// place, and a recorded signal ends the program at its next wait.
void syncdirectory(const std::string& directory) {
  int fd = opennow(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  (void)sys::fsync(fd);
  sys::close(fd);
}

void putinplace(filehandle file, const replacement& r) {
  // Until the rename the old file stays, whatever ends the replacement, a signal included.
  try {
    // A file system without fsync (EINVAL) still takes the file: nothing more can be done there.
    if (uninterrupted([&] { return sys::fsync(file); }) != 0 && errno != EINVAL && errno != EROFS)
      posix::failfor(operation::close, errno, "close");
  } catch (...) {
    sys::close(file);
    sys::unlink(r.temporary.c_str());
    throw;
  }
  auto abandon = [&](operation op, int error) {
    sys::unlink(r.temporary.c_str());
    posix::failfor(op, error, "close");
  };
  if (sys::close(file) != 0 && errno != EINTR) abandon(operation::close, errno);
  if (sys::rename(r.temporary.c_str(), r.target.c_str()) != 0) abandon(operation::rename, errno);
  syncdirectory(parentof(r.target));
}

}  // namespace

std::string posixhost::currentdirectory() {
  std::vector<char> buffer(4096);
  while (sys::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) posix::failfor(operation::currentdirectory, errno, "currentdirectory");
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::vector<std::string> posixhost::entries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = sys::opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (const struct dirent* entry = sys::readdir(listing)) {
    std::string name(entry->d_name);
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  sys::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

entrykind posixhost::kind(const std::string& path) {
  struct stat status {};
  if (sys::stat(path.c_str(), &status) != 0) {
    // Anything but a plain absence (a refused look) may still be there.
    return errno == ENOENT || errno == ENOTDIR ? entrykind::missing : entrykind::other;
  }
  if (S_ISREG(status.st_mode)) return entrykind::file;
  if (S_ISDIR(status.st_mode)) return entrykind::directory;
  return entrykind::other;
}

std::optional<fileidentity> posixhost::identity(const std::string& path) {
  struct stat status {};
  if (sys::stat(path.c_str(), &status) != 0) return std::nullopt;
  return fileidentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

filehandle posixhost::open(const std::string& path, openmode mode) {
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

std::size_t posixhost::read(filehandle file, char* buffer, std::size_t size) {
  ssize_t got = uninterrupted([&] { return sys::read(file, buffer, size); });
  if (got < 0) posix::failfor(operation::read, errno, "read");
  return static_cast<std::size_t>(got);
}

void posixhost::write(filehandle file, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = uninterrupted([&] { return sys::write(file, bytes, size); });
    if (put < 0) posix::failfor(operation::write, errno, "write");
    // A regular file that takes no byte has no room left.
    if (put == 0) fail(code::diskfull, "write");
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

void posixhost::close(filehandle file) {
  auto found = replacements.find(file);
  if (found != replacements.end()) {
    replacement r = std::move(found->second);
    replacements.erase(found);
    putinplace(file, r);
    return;
  }
  // After EINTR the descriptor is gone on this host; the data went with the writes.
  if (sys::close(file) != 0 && errno != EINTR) posix::failfor(operation::close, errno, "close");
}

void posixhost::discard(filehandle file) noexcept {
  auto found = replacements.find(file);
  if (found != replacements.end()) {
    sys::unlink(found->second.temporary.c_str());
    replacements.erase(found);
  }
  sys::close(file);
}

}  // namespace toolkit::host
