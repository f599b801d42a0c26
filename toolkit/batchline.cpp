// The words of a batch line: quoted where cmd would read them as syntax.
#include "toolkit/batchline.h"

#include "host/cmdsyntax.h"
#include "toolkit/failure.h"

namespace toolkit {

text batchword(std::string_view word) {
  if (word.find('"') != std::string_view::npos) fail(code::badfilename, "batchword");
  if (word.find_first_of(host::cmdsyntax) == std::string_view::npos) return text(word);
  text doubled;
  for (char c : word) {
    doubled += c;
    if (c == '%') doubled += '%';
  }
  return join({"\"", doubled, "\""});
}

text batchline(std::initializer_list<std::string_view> words) {
  text line;
  bool first = true;
  for (std::string_view word : words) {
    line = first ? batchword(word) : join({line, " ", batchword(word)});
    first = false;
  }
  return line;
}

}  // namespace toolkit
