// Characters of more than one byte: a well-formed UTF-8 sequence is one character (one key, one
// column, one editing unit); any other byte is a character of its own, as in the DOS code pages.
#pragma once

#include <cstddef>
#include <string_view>

namespace toolkit::detail {

// How many bytes the well-formed sequence that a lead byte begins has; 1 for a byte that begins
// none (ASCII, a continuation byte, a byte that UTF-8 never uses).
std::size_t utf8length(unsigned char lead);

// Whether `bytes`, the start of the sequence that bytes[0] leads, can still become or already
// is a well-formed character: true while each continuation byte so far fits its place.
bool utf8prefix(std::string_view bytes);

// The length of the character at `at`: the sequence when it is whole and well-formed, else 1.
std::size_t characterlength(std::string_view text, std::size_t at);

// The number of characters of a text, each well-formed sequence counting once.
std::size_t charactercount(std::string_view text);

// The byte offset of the character numbered `index` (text.size() at or past the end).
std::size_t characteroffset(std::string_view text, std::size_t index);

// The first character boundary at or after `at`.
std::size_t nextboundary(std::string_view text, std::size_t at);

// The byte offset of the character that ends at `at` (a character boundary), 0 at the start.
std::size_t previouscharacter(std::string_view text, std::size_t at);

}  // namespace toolkit::detail
