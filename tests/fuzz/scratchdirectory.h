// A scratch directory for a fuzz target: made once under the temporary directory, entered, and
// removed when the target ends, so that the target's files never reach the tree or each other.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace korax::fuzzing {

class scratchdirectory {
 public:
  scratchdirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korax-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    root_ = pattern;
    std::filesystem::current_path(root_);
  }
  ~scratchdirectory() {
    std::error_code ignored;
    std::filesystem::current_path(root_.parent_path(), ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  scratchdirectory(const scratchdirectory&) = delete;
  scratchdirectory& operator=(const scratchdirectory&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace korax::fuzzing
