// Placeholder until the line files land.
#include "toolkit/linefiles.h"

#include "toolkit/failure.h"

namespace toolkit {
text& linearray::operator[](std::int16_t index) { return elements_.at(index - 1); }
const text& linearray::operator[](std::int16_t index) const { return elements_.at(index - 1); }
void readlines(std::string_view, std::int16_t&, linearray&, readform) {
  fail(code::filenotfound, "readlines");
}
void writelines(std::string_view, const linearray&, std::int16_t) {
  fail(code::toomanyfiles, "writelines");
}
}  // namespace toolkit
