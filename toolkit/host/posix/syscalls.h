// The system-call seam of the POSIX host: every file system call goes through this replaceable
// table, so that a test can put its own function in place of one, or make the Nth call of one
// fail with a chosen errno, and prove that each run-time error code comes from its real cause.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace toolkit::host::posix {

// The calls of the table, by name.
enum class call {
  open,
  close,
  read,
  write,
  fstat,
  stat,
  lstat,
  fsync,
  rename,
  unlink,
  opendir,
  readdir,
  closedir,
  getcwd,
  fchmod,
  fchown,
  realpath,
  count,
};

// The functions the host calls. Each one sets errno and returns the call's own failure value
// (-1, nullptr) when it fails, exactly as the system call would.
struct syscalltable {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fstat)(int fd, struct stat* status);
  int (*stat)(const char* path, struct stat* status);
  int (*lstat)(const char* path, struct stat* status);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* directory);
  int (*closedir)(DIR* directory);
  char* (*getcwd)(char* buffer, std::size_t size);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  char* (*realpath)(const char* path, char* resolved);
};

// The table in use. Tests may overwrite entries; `restoresyscalls` puts the system's own back.
syscalltable& syscalls();
void restoresyscalls();

// Makes calls `nth`, `nth`+1, ... `nth`+`times`-1 of `which`, counted from now (1 is the very
// next call), fail with `error` without reaching the system. Arming a call again replaces what
// was armed for it before.
void failcall(call which, int nth, int error, int times = 1);

// Forgets every armed failure.
void clearfailures();

// The calls the host makes: the table entry in use, unless an armed failure is due.
namespace sys {
int open(const char* path, int flags, mode_t mode = 0);
int close(int fd);
ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t write(int fd, const void* bytes, std::size_t size);
int fstat(int fd, struct stat* status);
int stat(const char* path, struct stat* status);
int lstat(const char* path, struct stat* status);
int fsync(int fd);
int rename(const char* from, const char* to);
int unlink(const char* path);
DIR* opendir(const char* path);
struct dirent* readdir(DIR* directory);
int closedir(DIR* directory);
char* getcwd(char* buffer, std::size_t size);
int fchmod(int fd, mode_t mode);
int fchown(int fd, uid_t owner, gid_t group);
char* realpath(const char* path, char* resolved);
}  // namespace sys

}  // namespace toolkit::host::posix
