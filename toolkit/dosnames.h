// The DOS rules of file names as pure functions: the drive, the components, the characters a
// name cannot hold, the 8.3 form and the length of a full path. Failures: 52 (empty name), 64
// (bad file name).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::dosnames {

// The longest full path DOS takes, "C:\" included.
inline constexpr std::size_t maxpathlength = 129;

// A name split at its backslashes and slashes, the drive taken off. Empty components (two
// separators in a row, one at the end) are left out.
struct splitname {
  char drive = 0;         // the drive letter in capitals, 0 when the name gives none
  bool absolute = false;  // starts at the root of the drive
  std::vector<std::string> components;
};

// 52 for the empty name. Which drives there are is the host's to say.
splitname split(std::string_view name);

// A character that no name can hold: codes 0 to 31, " + , : ; < = > [ ] | and the wildcards.
bool forbidden(unsigned char character);

// 64 when the component holds a forbidden character.
void checkcharacters(std::string_view component);

// The component brought to the 8.3 form, letter case kept: a dot goes in front of a ninth
// character of a name without one, characters after the third behind the dot are dropped, and a
// dot at the end is no part of the name. Empty when the rules refuse it: a second dot (counting
// an inserted one), a leading dot, three dots in a row, a forbidden character. "." and ".." are
// no names and are refused too.
std::optional<std::string> shape(std::string_view component);

// The DOS form of a new component: shaped, in capitals. 64 when the rules refuse it.
std::string dosform(std::string_view component);

// The full path "C:\A\B" of the components, as DOS counts its length.
std::size_t fullpathlength(const std::vector<std::string>& components);

}  // namespace toolkit::dosnames
