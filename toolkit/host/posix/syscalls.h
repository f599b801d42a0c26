// The system-call seam of the POSIX host: every call that the host makes to the file system and
// for its child programs goes through this one list, so that a test can put its own function in
// place of one, or make the Nth call of one fail with a chosen errno, and prove that each
// run-time error code comes from its real cause.
#pragma once

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string_view>

// The list of calls, each as
//   X(name, result type, (parameters), (arguments), failure result, releases)
// where `releases` says that the call gives up its descriptor even when it fails, as close does:
// an armed failure of such a call still makes the real one. The failure result of posix_spawn
// is the error itself, as that call reports it. Every other piece of the seam (the
// names, the table, the calls the host makes, the armed failures) is made from this list.
#define KORAX_POSIX_SYSCALLS(X)                                                                  \
  X(open, int, (const char* path, int flags, mode_t mode), (path, flags, mode), -1, false)       \
  X(close, int, (int fd), (fd), -1, true)                                                        \
  X(read, ssize_t, (int fd, void* buffer, std::size_t size), (fd, buffer, size), -1, false)      \
  X(write, ssize_t, (int fd, const void* bytes, std::size_t size), (fd, bytes, size), -1, false) \
  X(fstat, int, (int fd, struct stat* status), (fd, status), -1, false)                          \
  X(stat, int, (const char* path, struct stat* status), (path, status), -1, false)               \
  X(lstat, int, (const char* path, struct stat* status), (path, status), -1, false)              \
  X(fsync, int, (int fd), (fd), -1, false)                                                       \
  X(rename, int, (const char* from, const char* to), (from, to), -1, false)                      \
  X(unlink, int, (const char* path), (path), -1, false)                                          \
  X(opendir, DIR*, (const char* path), (path), nullptr, false)                                   \
  X(readdir, struct dirent*, (DIR * directory), (directory), nullptr, false)                     \
  X(closedir, int, (DIR * directory), (directory), -1, true)                                     \
  X(getcwd, char*, (char* buffer, std::size_t size), (buffer, size), nullptr, false)             \
  X(fchmod, int, (int fd, mode_t mode), (fd, mode), -1, false)                                   \
  X(fchown, int, (int fd, uid_t owner, gid_t group), (fd, owner, group), -1, false)              \
  X(realpath, char*, (const char* path, char* resolved), (path, resolved), nullptr, false)       \
  X(getpid, pid_t, (), (), -1, false)                                                            \
  X(kill, int, (pid_t process, int signal), (process, signal), -1, false)                        \
  X(waitpid, pid_t, (pid_t process, int* status, int options), (process, status, options), -1,   \
    false)                                                                                       \
  X(access, int, (const char* path, int mode), (path, mode), -1, false)                          \
  X(readlink, ssize_t, (const char* path, char* buffer, std::size_t size), (path, buffer, size), \
    -1, false)                                                                                   \
  X(posix_spawn, int,                                                                            \
    (pid_t * child, const char* path, const posix_spawn_file_actions_t* actions,                 \
     const posix_spawnattr_t* attributes, char* const* argv, char* const* envp),                 \
    (child, path, actions, attributes, argv, envp), error, false)

namespace toolkit::host::posix {

// The calls of the list, by name.
enum class call {
#define KORAX_CALL_ENUMERATOR(name, result, parameters, arguments, failed, releases) name,
  KORAX_POSIX_SYSCALLS(KORAX_CALL_ENUMERATOR)
#undef KORAX_CALL_ENUMERATOR
      count,
};

// The name of a call as the list spells it, and the call of a name (nothing when none).
std::string_view callname(call which);
std::optional<call> callnamed(std::string_view name);

// The functions the host calls. Each one sets errno and returns the call's own failure result
// (-1, nullptr) when it fails, exactly as the system call would.
struct syscalltable {
#define KORAX_CALL_POINTER(name, result, parameters, arguments, failed, releases) \
  result(*name) parameters;
  KORAX_POSIX_SYSCALLS(KORAX_CALL_POINTER)
#undef KORAX_CALL_POINTER
};

// The table in use. Tests may overwrite entries; `restoresyscalls` puts the system's own back.
syscalltable& syscalls();
void restoresyscalls();

// Makes calls `nth`, `nth`+1, ... `nth`+`times`-1 of `which`, counted from now (1 is the very
// next call), fail with `error` without reaching the system. Arming a call again replaces what
// was armed for it before.
void failcall(call which, int nth, int error, int times = 1);

// The calls of `which` made since it was armed, the failed ones included.
long callsmade(call which);

// Forgets every armed failure.
void clearfailures();

// The calls the host makes: the table entry in use, unless an armed failure is due.
namespace sys {
#define KORAX_CALL_DECLARATION(name, result, parameters, arguments, failed, releases) \
  result name parameters;
KORAX_POSIX_SYSCALLS(KORAX_CALL_DECLARATION)
#undef KORAX_CALL_DECLARATION
}  // namespace sys

}  // namespace toolkit::host::posix
