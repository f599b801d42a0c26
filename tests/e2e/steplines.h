// Screen rows and file lines as lists, for the end-to-end tests of the step programs: what the
// terminal showed, the tails that reports end with, DOS text files built line by line, and the
// names a directory holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

using lines = std::vector<std::string>;

// One row a line, between bars so that blanks at the ends show, for failure messages.
inline std::string shownlist(const lines& all) {
  std::ostringstream out;
  for (const auto& line : all) out << "  |" << line << "|\n";
  return out.str();
}

inline lines withouttrailingblanklines(lines all) {
  while (!all.empty() && all.back().empty()) all.pop_back();
  return all;
}

inline bool endswith(const lines& all, const lines& tail) {
  return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - tail.size());
}

// The rows from the last one that holds `first` exactly to the end.
inline lines fromlast(const lines& all, const std::string& first) {
  auto at = std::find(all.rbegin(), all.rend(), first);
  if (at == all.rend()) return {};
  return lines(std::prev(at.base()), all.end());
}

// A DOS text file: every line followed by CR LF.
inline std::string dostext(const lines& all) {
  std::string bytes;
  for (const auto& line : all) bytes += line + "\r\n";
  return bytes;
}

// The names in a directory, in byte order.
inline lines namesin(const std::string& directory) {
  lines all;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    all.push_back(entry.path().filename());
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace e2e
