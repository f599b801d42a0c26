// A scratch folder for the command runner tests (mkdtemp, removed again) holding stand-in
// programs written as sh scripts, and the reading of what they recorded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "environmentvalue.h"

namespace toolkit::testing {

class commandscratch {
 public:
  commandscratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korax-runner-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~commandscratch() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  commandscratch(const commandscratch&) = delete;
  commandscratch& operator=(const commandscratch&) = delete;

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  // An executable sh script of this body.
  std::string script(const std::string& name, const std::string& body) const {
    {
      std::ofstream file(root_ / name, std::ios::trunc);
      file << "#!/bin/sh\n" << body << "\n";
    }
    std::filesystem::permissions(root_ / name, std::filesystem::perms::owner_all);
    return path(name);
  }

  // A script that writes its argument count and then each argument on a line of its own to
  // `record`, and exits with `status`.
  std::string recorder(const std::string& name, int status = 0) const {
    return script(name, "printf '%s\\n' \"$#\" \"$@\" > '" + path("record") + "'\nexit " +
                            std::to_string(status));
  }

  std::optional<std::string> recorded() const {
    std::ifstream file(root_ / "record", std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
};

}  // namespace toolkit::testing
