// The scratch project of the interpreter tests and the runner of the built programs.
#include "scratchproject.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "filebytes.h"

namespace korax::command::testing {

using toolkit::testing::readbytes;

scratchproject::scratchproject() {
  std::string pattern = (fs::temp_directory_path() / "korax-command-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::create_directory(tools());
  fs::create_directory(root_ / "output");
}

scratchproject::~scratchproject() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void scratchproject::put(const fs::path& name, const std::string& bytes) const {
  fs::create_directories((root_ / name).parent_path());
  toolkit::testing::putbytes(root_ / name, bytes);
}

std::string scratchproject::contents(const fs::path& name) const {
  return readbytes(root_ / name);
}

void scratchproject::standin(const std::string& name, const std::string& body,
                             const fs::path& folder) const {
  fs::path where = (folder.empty() ? tools() : root_ / folder) / name;
  fs::create_directories(where.parent_path());
  toolkit::testing::putbytes(where, "#!/bin/sh\n" + body + "\n");
  fs::permissions(where, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

void scratchproject::recorder(const std::string& name, int status, const fs::path& folder) const {
  standin(name,
          "{ printf '%s' '" + name +
              "'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
              "printf '\\n'; } >> '" +
              (root_ / "output" / "calls.log").string() + "'\nexit " + std::to_string(status),
          folder);
}

std::string scratchproject::calls() const {
  return readbytes(root_ / "output" / "calls.log");
}

outcome scratchproject::run(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& searchpath) const {
  const fs::path out = root_ / "output" / "stdout";
  const fs::path err = root_ / "output" / "stderr";
  std::vector<std::string> environment = {
      "PATH=" + (searchpath.empty() ? tools().string() + ":/usr/bin:/bin" : searchpath),
      "HOME=" + root_.string(), "LANG=C"};
  for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(passed))
      environment.push_back(std::string(passed) + "=" + value);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
        ::chdir(root_.c_str()) != 0)
      ::_exit(250);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(251);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  outcome result;
  result.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  result.out = readbytes(out);
  result.err = readbytes(err);
  return result;
}

}  // namespace korax::command::testing
