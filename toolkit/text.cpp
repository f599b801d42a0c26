// Joining and upper-casing texts.
#include "toolkit/text.h"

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
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace toolkit
