// Whole text files as line arrays: loaded line by line, edited by index, written back.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "toolkit/text.h"

namespace toolkit {

// Exactly 1000 texts, indices 1 to 1000, every one empty at the start. An index outside them
// fails with 9 and stores nothing.
class linearray {
 public:
  static constexpr std::int16_t first = 1;
  static constexpr std::int16_t last = 1000;
  text& operator[](std::int16_t index);
  const text& operator[](std::int16_t index) const;

 private:
  std::array<text, last> elements_;
};

enum class readform {
  keepopen,  // count -1 when the file has more than 1000 lines; the file stays open for reading
  close,     // count 1000 and the rest ignored; the file is closed before returning
};

// Reads the named file into lines 1 upward; `count` is updated after every line. An empty file
// fails with 62 before anything is set; opening failures keep their codes.
void readlines(std::string_view name, std::int16_t& count, linearray& lines, readform form);

enum class writeform {
  keepopen,  // the file stays open and replaces the old one when the program ends
  close,     // the file is closed, and so put in place of the old one, before returning
};

// Writes lines 1 to n, each with CR LF, to the named file, which replaces the old one whole when
// it is closed; until then, and after any failure, the old content stays.
void writelines(std::string_view name, const linearray& lines, std::int16_t n,
                writeform form = writeform::keepopen);

}  // namespace toolkit
