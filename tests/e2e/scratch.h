// The scratch project directory of one test (made by mkdtemp, removed with all in it at the
// end) and the file helpers the tests use on it. Contents are compared as exact bytes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

class scratch {
 public:
  scratch();
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  void write(std::string_view name, std::string_view bytes, unsigned mode = 0644) const;
  void makedirectory(std::string_view name) const;
  // The file's exact bytes; nothing when it does not exist or is not a file.
  std::optional<std::string> read(std::string_view name) const;
  // The names in the directory, in byte order.
  std::vector<std::string> names() const;
  // Hands the directory and all in it to another user, so that a program run as that user can
  // work in it.
  void giveto(uid_t user, gid_t group) const;

 private:
  std::string path_;
};

}  // namespace e2e
