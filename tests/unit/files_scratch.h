// A scratch directory per test for the file services: made with mkdtemp, entered, and removed
// again with every file slot closed and every armed system-call failure forgotten.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "filebytes.h"
#include "host/posix/syscalls.h"
#include "toolkit/failure.h"
#include "toolkit/files.h"

namespace toolkit::testing {

namespace fs = std::filesystem;

class scratchtest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korax-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    previous = fs::current_path();
    fs::current_path(scratch);
  }

  void TearDown() override {
    host::posix::clearfailures();
    closeallquietly();
    fs::current_path(previous);
    fs::remove_all(scratch);
  }

  static void put(const fs::path& name, const std::string& bytes) { putbytes(name, bytes); }

  static std::string contents(const fs::path& name) { return readbytes(name); }

  // The names in the scratch directory, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(scratch))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path scratch;
  fs::path previous;
};

// The code of the failure that `statement` throws; 0 when it throws none.
inline std::int16_t codeof(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const failure& failed) {
    return failed.code;
  }
  return 0;
}

// Runs `statement` in a forked child and gives its result (0 to 255). With `unprivileged` the
// child first becomes the user nobody, so that the access rules that root ignores apply.
inline int inchild(const std::function<int()>& statement, bool unprivileged = true) {
  pid_t child = ::fork();
  if (child == 0) {
    if (unprivileged) {
      constexpr uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
          ::setresuid(nobody, nobody, nobody) != 0)
        ::_exit(254);
    }
    ::_exit(statement() & 0xff);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace toolkit::testing
