// Line arrays and the two whole-file services on them: readlines and writelines.
#include "toolkit/linefiles.h"

#include "toolkit/failure.h"
#include "toolkit/files.h"

namespace toolkit {

namespace {

std::size_t offset(std::int16_t index) {
  if (index < linearray::first || index > linearray::last) fail(code::subscript, "linearray");
  return static_cast<std::size_t>(index - linearray::first);
}

}  // namespace

text& linearray::operator[](std::int16_t index) {
  return elements_[offset(index)];
}

const text& linearray::operator[](std::int16_t index) const {
  return elements_[offset(index)];
}

void readlines(std::string_view name, std::int16_t& count, linearray& lines, readform form) {
  std::int16_t number = freefile();
  openinput(name, number);
  // The end is tested after each line, never before the first: an empty file fails in readline.
  for (std::int16_t i = linearray::first; i <= linearray::last; ++i) {
    readline(number, lines[i]);
    count = i;
    if (atend(number)) break;
  }
  if (form == readform::keepopen) {
    if (!atend(number)) count = -1;
    return;
  }
  closefile(number);
}

void writelines(std::string_view name, const linearray& lines, std::int16_t n, writeform form) {
  // An element beyond the array is refused before the old file is touched, so that a short
  // rewrite is never put in its place.
  if (n > linearray::last) fail(code::subscript, "writelines");
  std::int16_t number = freefile();
  openreplace(name, number);
  for (std::int16_t i = linearray::first; i <= n; ++i) writeline(number, lines[i]);
  if (form == writeform::close) closefile(number);
}

}  // namespace toolkit
