// Texts: byte strings of 0 to 32767 characters, as the screen, the files and the questions use
// them. Joining past the limit is failure 5.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace toolkit {

using text = std::string;

inline constexpr std::size_t maxtextlength = 32767;

// The pieces joined into one text; fails with 5 when the result would exceed maxtextlength.
text join(std::initializer_list<std::string_view> pieces);

// Letters a to z become A to Z; every other byte stays as it is. The one letter-case rule of the
// system: names, answers and batch words compare and store by it, whatever the host's locale.
constexpr char upcase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
text upcase(std::string_view value);

// Equal once both are upcased.
bool equalignoringcase(std::string_view a, std::string_view b);

// The one-character text of a character code.
inline text chr(unsigned char code) {
  return text(1, static_cast<char>(code));
}

}  // namespace toolkit
