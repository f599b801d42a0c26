// The system-call table of the POSIX host and its armed failures.
#include "host/posix/syscalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace toolkit::host::posix {

namespace {

int systemopen(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
int systemstat(const char* path, struct stat* status) {
  return ::stat(path, status);
}
int systemlstat(const char* path, struct stat* status) {
  return ::lstat(path, status);
}
int systemfstat(int fd, struct stat* status) {
  return ::fstat(fd, status);
}

constexpr syscalltable systemtable = {
    .open = systemopen,
    .close = ::close,
    .read = ::read,
    .write = ::write,
    .fstat = systemfstat,
    .stat = systemstat,
    .lstat = systemlstat,
    .fsync = ::fsync,
    .rename = ::rename,
    .unlink = ::unlink,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .getcwd = ::getcwd,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .realpath = ::realpath,
};

syscalltable table = systemtable;

struct armedfailure {
  long calls = 0;  // calls of this function since it was armed
  long first = 0;  // the first call that fails; 0 when nothing is armed
  long last = 0;
  int error = 0;
};

std::array<armedfailure, static_cast<std::size_t>(call::count)> armed{};

// True when this call of `which` is one that a test made fail; errno is then set.
bool failsnow(call which) {
  auto& entry = armed[static_cast<std::size_t>(which)];
  if (entry.first == 0) return false;
  ++entry.calls;
  if (entry.calls < entry.first || entry.calls > entry.last) return false;
  errno = entry.error;
  return true;
}

}  // namespace

syscalltable& syscalls() {
  return table;
}

void restoresyscalls() {
  table = systemtable;
}

void failcall(call which, int nth, int error, int times) {
  armed[static_cast<std::size_t>(which)] = {0, nth, nth + times - 1, error};
}

void clearfailures() {
  armed.fill({});
}

namespace sys {

int open(const char* path, int flags, mode_t mode) {
  return failsnow(call::open) ? -1 : table.open(path, flags, mode);
}
int close(int fd) {
  if (failsnow(call::close)) {
    // A failed close still releases the descriptor, as the kernel's own does.
    table.close(fd);
    errno = armed[static_cast<std::size_t>(call::close)].error;
    return -1;
  }
  return table.close(fd);
}
ssize_t read(int fd, void* buffer, std::size_t size) {
  return failsnow(call::read) ? -1 : table.read(fd, buffer, size);
}
ssize_t write(int fd, const void* bytes, std::size_t size) {
  return failsnow(call::write) ? -1 : table.write(fd, bytes, size);
}
int fstat(int fd, struct stat* status) {
  return failsnow(call::fstat) ? -1 : table.fstat(fd, status);
}
int stat(const char* path, struct stat* status) {
  return failsnow(call::stat) ? -1 : table.stat(path, status);
}
int lstat(const char* path, struct stat* status) {
  return failsnow(call::lstat) ? -1 : table.lstat(path, status);
}
int fsync(int fd) {
  return failsnow(call::fsync) ? -1 : table.fsync(fd);
}
int rename(const char* from, const char* to) {
  return failsnow(call::rename) ? -1 : table.rename(from, to);
}
int unlink(const char* path) {
  return failsnow(call::unlink) ? -1 : table.unlink(path);
}
DIR* opendir(const char* path) {
  return failsnow(call::opendir) ? nullptr : table.opendir(path);
}
struct dirent* readdir(DIR* directory) {
  return failsnow(call::readdir) ? nullptr : table.readdir(directory);
}
int closedir(DIR* directory) {
  if (failsnow(call::closedir)) {
    table.closedir(directory);
    errno = armed[static_cast<std::size_t>(call::closedir)].error;
    return -1;
  }
  return table.closedir(directory);
}
char* getcwd(char* buffer, std::size_t size) {
  return failsnow(call::getcwd) ? nullptr : table.getcwd(buffer, size);
}
int fchmod(int fd, mode_t mode) {
  return failsnow(call::fchmod) ? -1 : table.fchmod(fd, mode);
}
int fchown(int fd, uid_t owner, gid_t group) {
  return failsnow(call::fchown) ? -1 : table.fchown(fd, owner, group);
}
char* realpath(const char* path, char* resolved) {
  return failsnow(call::realpath) ? nullptr : table.realpath(path, resolved);
}

}  // namespace sys

}  // namespace toolkit::host::posix
