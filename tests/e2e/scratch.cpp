// Scratch directories for the end-to-end tests.
#include "scratch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

scratch::scratch() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korax-e2e-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  path_ = pattern;
}

scratch::~scratch() {
  std::error_code ignored;
  // A test may have left a directory without write permission behind.
  for (auto& entry : fs::recursive_directory_iterator(path_, ignored))
    if (entry.is_directory(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void scratch::write(std::string_view name, std::string_view bytes, unsigned mode) const {
  std::string target = file(name);
  {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + target);
  }
  if (::chmod(target.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + target);
}

void scratch::makedirectory(std::string_view name) const {
  fs::create_directories(file(name));
}

std::optional<std::string> scratch::read(std::string_view name) const {
  std::error_code error;
  if (!fs::is_regular_file(file(name), error)) return std::nullopt;
  std::ifstream in(file(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> scratch::names() const {
  std::vector<std::string> all;
  for (auto& entry : fs::directory_iterator(path_)) all.push_back(entry.path().filename());
  std::sort(all.begin(), all.end());
  return all;
}

void scratch::giveto(uid_t user, gid_t group) const {
  if (::chown(path_.c_str(), user, group) != 0) throw std::runtime_error("cannot chown " + path_);
  for (auto& entry : fs::recursive_directory_iterator(path_))
    if (::lchown(entry.path().c_str(), user, group) != 0)
      throw std::runtime_error("cannot chown " + entry.path().string());
}

}  // namespace e2e
