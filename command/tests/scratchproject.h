// A scratch project directory for the interpreter tests, made with mkdtemp and removed again,
// with a folder of stand-in programs (small sh scripts) and a way to run a built program there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korax::command::testing {

namespace fs = std::filesystem;

// What a finished program left behind.
struct outcome {
  int status = -1;  // exit status, 128 + signal when killed
  std::string out;  // its standard output
  std::string err;  // its standard error
};

class scratchproject {
 public:
  scratchproject();
  ~scratchproject();
  scratchproject(const scratchproject&) = delete;
  scratchproject& operator=(const scratchproject&) = delete;

  const fs::path& path() const { return root_; }
  // The folder of stand-ins, first on the PATH the programs get.
  fs::path tools() const { return root_ / "tools"; }

  // Writes a file of exactly these bytes into the project (or anywhere under the scratch root).
  void put(const fs::path& name, const std::string& bytes) const;
  std::string contents(const fs::path& name) const;
  bool exists(const fs::path& name) const { return fs::exists(root_ / name); }

  // A stand-in program in tools/ (or `folder`): an sh script of this body, made executable.
  void standin(const std::string& name, const std::string& body, const fs::path& folder = {}) const;
  // A stand-in that appends one line to calls.log: its name and each argument in brackets, and
  // exits with `status`.
  void recorder(const std::string& name, int status = 0, const fs::path& folder = {}) const;
  // What the recorders logged, one line per call.
  std::string calls() const;

  // Runs `program` with `arguments` in the project directory, with PATH set to `searchpath`
  // (tools/ and the system's folders when empty), HOME to the project, no COMSPEC, and
  // standard input empty.
  outcome run(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& searchpath = {}) const;

 private:
  fs::path root_;
};

}  // namespace korax::command::testing
