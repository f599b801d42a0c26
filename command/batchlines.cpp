// Splitting batch text into lines and command words.
#include "batchlines.h"

#include "toolkit/text.h"

namespace korax::command {

namespace {

bool isblank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view skipblanks(std::string_view line) {
  while (!line.empty() && isblank(line.front())) line.remove_prefix(1);
  return line;
}

// REM in any letter case, followed by a blank or the end of the line.
bool isremark(std::string_view line) {
  if (line.size() < 3) return false;
  if (!toolkit::equalignoringcase(line.substr(0, 3), "REM")) return false;
  return line.size() == 3 || isblank(line[3]);
}

}  // namespace

std::vector<std::string> physicallines(std::string_view dosline) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t feed = dosline.find('\n', start);
    lines.emplace_back(dosline.substr(start, feed == std::string_view::npos ? feed : feed - start));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
    if (start < dosline.size() && dosline[start] == '\r') ++start;
  }
  return lines;
}

std::vector<std::string> commandwords(std::string_view line) {
  line = skipblanks(line);
  if (!line.empty() && line.front() == '@') line = skipblanks(line.substr(1));
  if (line.empty() || line.front() == ':' || isremark(line)) return {};

  std::vector<std::string> words;
  while (!line.empty()) {
    std::string word;
    bool quoted = false;
    std::size_t at = 0;
    for (; at < line.size() && (quoted || !isblank(line[at])); ++at) {
      if (line[at] == '"') {
        quoted = !quoted;
        continue;
      }
      word += line[at];
      if (line[at] == '%' && at + 1 < line.size() && line[at + 1] == '%') ++at;
    }
    words.push_back(std::move(word));
    line = skipblanks(line.substr(at));
  }
  return words;
}

}  // namespace korax::command
