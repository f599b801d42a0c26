// The wrapped netlist: which netlist lines make way for korax1's lines, which line is the
// netlist's own end, and the shifts inside the line array that never leave its bounds.
#include "wrap.h"

#include "toolkit/failure.h"
#include "toolkit/text.h"

namespace korax1 {

using namespace toolkit;

namespace {

constexpr std::string_view blanks = " \t";

std::string_view withoutleadingblanks(std::string_view line) {
  auto start = line.find_first_not_of(blanks);
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// A line that no SPICE reader takes for a card: blank, or a comment. `*` starts a comment line
// everywhere; ngspice also takes `$` and `;` as the start of a comment.
bool commentorblank(std::string_view line) {
  std::string_view rest = withoutleadingblanks(line);
  return rest.empty() || rest.front() == '*' || rest.front() == '$' || rest.front() == ';';
}

// `.END` in any letter case, alone or followed by blanks or a comment.
bool endcard(std::string_view line) {
  std::string_view rest = withoutleadingblanks(line);
  if (rest.size() < 4 || !equalignoringcase(rest.substr(0, 4), ".END")) return false;
  if (rest.size() == 4) return true;
  char after = rest[4];
  return after == ' ' || after == '\t' || after == '$' || after == ';';
}

}  // namespace

std::int16_t wraplines(std::string_view modelname, std::int16_t count, linearray& lines) {
  if (count < linearray::first) fail(code::subscript, "wraplines");
  auto at = [&lines](int index) -> text& { return lines[static_cast<std::int16_t>(index)]; };
  int last = count;  // the netlist's last line, as the edits below move it

  // The netlist's own end is its last card, with at most comments and blank lines behind it;
  // line 1 is the title and never a card.
  int endline = last;
  while (endline > 1 && commentorblank(at(endline))) --endline;
  bool ownend = endline > 1 && endcard(at(endline));

  // The first netlist line behind the title that stays: a comment or blank line 2 makes way for
  // the include, and only then a comment or blank line 3 for the subcircuit line.
  int kept = 2;
  if (last >= 2 && commentorblank(at(2))) {
    kept = 3;
    if (last >= 3 && commentorblank(at(3))) kept = 4;
  }
  int inserted = 4 - kept;  // korax1's lines that go in rather than take a line's place
  int wrapped = last - (ownend ? 1 : 0) + inserted + 2;
  if (wrapped > linearray::last) fail(code::subscript, "wraplines");

  if (ownend) {
    for (int i = endline; i < last; ++i) at(i) = std::move(at(i + 1));
    --last;
  }
  for (int i = last; i >= kept && inserted > 0; --i) at(i + inserted) = std::move(at(i));
  last += inserted;
  at(2) = join({".INC ", modelname});
  at(3) = ".SUBCKT SS";
  at(last + 1) = ".ENDS";
  at(last + 2) = ".END";
  return static_cast<std::int16_t>(wrapped);
}

}  // namespace korax1
