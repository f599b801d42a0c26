// The words of a batch line: quoted where cmd would read them as syntax.
#include "toolkit/batchline.h"

#include "toolkit/failure.h"

namespace toolkit {

namespace {

// What cmd reads as syntax in a word of a batch file: separators of commands and arguments,
// redirections, its escape, blocks, variables of both kinds. Tabs separate words as blanks do.
constexpr std::string_view cmdsyntax = " \t&|<>^()!,;=%";

}  // namespace

text batchword(std::string_view word) {
  if (word.find('"') != std::string_view::npos) fail(code::badfilename, "batchword");
  if (word.find_first_of(cmdsyntax) == std::string_view::npos) return text(word);
  text quoted = "\"";
  for (char c : word) {
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  if (quoted.size() > maxtextlength) fail(code::illegalfunction, "joining texts");
  return quoted;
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
