// A scratch directory for a fuzz target: made once under the temporary directory and removed when
// the target ends, so that the target's files never reach the tree or each other. Each run works
// inside it and leaves it again, so that libFuzzer's own relative paths keep their meaning.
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
    std::string pattern = (std::filesystem::temp_directory_path() / "korax-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    root_ = pattern;
  }
  ~scratchdirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  scratchdirectory(const scratchdirectory&) = delete;
  scratchdirectory& operator=(const scratchdirectory&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// The current directory is the scratch directory while this lives.
class workinginside {
 public:
  explicit workinginside(const scratchdirectory& scratch)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(scratch.root());
  }
  ~workinginside() { std::filesystem::current_path(previous_); }
  workinginside(const workinginside&) = delete;
  workinginside& operator=(const workinginside&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace korax::fuzzing
