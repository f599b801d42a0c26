// A file's bytes as they are on disk, written and read back whole, for the tests' scratch
// directories on every host.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace toolkit::testing {

inline void putbytes(const std::filesystem::path& name, const std::string& bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << bytes;
}

// Empty for a file that cannot be read.
inline std::string readbytes(const std::filesystem::path& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace toolkit::testing
