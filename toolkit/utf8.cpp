// Well-formed UTF-8 sequences: no overlong forms, no surrogates, nothing beyond U+10FFFF.
#include "utf8.h"

namespace toolkit::detail {

namespace {

// The range the second byte of a sequence must lie in, which depends on its lead byte.
bool fitssecond(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return second >= 0x80 && second <= 0xBF;
  }
}

}  // namespace

std::size_t utf8length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool utf8prefix(std::string_view bytes) {
  if (bytes.empty()) return false;
  auto lead = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() > utf8length(lead)) return false;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    bool fits = i == 1 ? fitssecond(lead, byte) : byte >= 0x80 && byte <= 0xBF;
    if (!fits) return false;
  }
  return true;
}

std::size_t characterlength(std::string_view text, std::size_t at) {
  std::size_t length = utf8length(static_cast<unsigned char>(text[at]));
  if (length > 1 && at + length <= text.size() && utf8prefix(text.substr(at, length)))
    return length;
  return 1;
}

std::size_t charactercount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += characterlength(text, at)) ++count;
  return count;
}

std::size_t characteroffset(std::string_view text, std::size_t index) {
  std::size_t at = 0;
  for (; at < text.size() && index > 0; --index) at += characterlength(text, at);
  return at;
}

std::size_t nextboundary(std::string_view text, std::size_t at) {
  std::size_t boundary = 0;
  while (boundary < at && boundary < text.size()) boundary += characterlength(text, boundary);
  return boundary;
}

std::size_t previouscharacter(std::string_view text, std::size_t at) {
  // Forward from the start: going back from `at` cannot tell a stray continuation byte from the
  // end of a sequence.
  std::size_t start = 0;
  for (std::size_t next = 0; next < at; next += characterlength(text, next)) start = next;
  return start;
}

}  // namespace toolkit::detail
