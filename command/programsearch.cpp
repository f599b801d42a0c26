// The PATH search of the interpreter, straight on the POSIX directory calls.
#include "programsearch.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace korax::command {

namespace {

// What execvp searches when PATH is unset.
constexpr const char* usualpath = "/bin:/usr/bin";

char capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool samename(std::string_view one, std::string_view other) {
  return one.size() == other.size() &&
         std::equal(one.begin(), one.end(), other.begin(),
                    [](char a, char b) { return capital(a) == capital(b); });
}

bool isprogram(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The entries of `folder` named `word` in some letter case, the exact spelling first, the
// others in byte order.
std::vector<std::string> candidates(const std::string& folder, std::string_view word) {
  std::vector<std::string> found;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return found;
  while (const dirent* entry = ::readdir(directory))
    if (samename(entry->d_name, word)) found.emplace_back(entry->d_name);
  ::closedir(directory);
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    if ((a == word) != (b == word)) return a == word;
    return a < b;
  });
  return found;
}

}  // namespace

std::optional<std::string> findprogram(std::string_view word, std::string_view path) {
  if (word.empty()) return std::nullopt;
  if (word.find('/') != std::string_view::npos) return std::string(word);
  for (;;) {
    std::size_t colon = path.find(':');
    std::string folder(path.substr(0, colon));
    if (folder.empty()) folder = ".";
    // The exact spelling needs no listing of the folder, which is slow for the big ones.
    std::string exact = folder + "/" + std::string(word);
    if (isprogram(exact)) return exact;
    for (const auto& name : candidates(folder, word)) {
      std::string full = folder + "/" + name;
      if (name != word && isprogram(full)) return full;
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::string searchpath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : usualpath;
}

}  // namespace korax::command
