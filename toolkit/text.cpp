// Joining texts, and the letter case of a to z.
#include "toolkit/text.h"

#include <algorithm>

#include "toolkit/failure.h"

namespace toolkit {

text join(std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (auto piece : pieces) length += piece.size();
  if (length > maxtextlength) fail(code::illegalfunction, "joining texts");
  text joined;
  joined.reserve(length);
  for (auto piece : pieces) joined.append(piece);
  return joined;
}

text upcase(std::string_view value) {
  text result(value);
  for (char& c : result) c = upcase(c);
  return result;
}

bool equalignoringcase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upcase(x) == upcase(y); });
}

}  // namespace toolkit
