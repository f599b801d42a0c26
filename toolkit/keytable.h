// The keys of the DOS keyboard as data: the character codes of the ordinary keys that the
// programs tell apart, and the extended keys with the scan codes of their plain, Shift, Ctrl and
// Alt forms, and of the Alt-character keys. The key decoder maps terminal sequences onto these
// rows; the line editor, the keyboard services and the questions name keys only from here.
#pragma once

#include <cstddef>
#include <string_view>

#include "toolkit/text.h"

namespace toolkit::detail {

// The character codes of the ordinary keys that have a meaning of their own.
namespace keycode {
inline constexpr unsigned char ctrlbreak = 0;  // the scan code of Ctrl-Break, behind code 0
inline constexpr unsigned char ctrlc = 3;
inline constexpr unsigned char bell = 7;
inline constexpr unsigned char backspace = 8;
inline constexpr unsigned char tab = 9;
inline constexpr unsigned char enter = 13;
inline constexpr unsigned char escape = 27;
inline constexpr unsigned char del = 127;  // what many terminals send for Backspace
}  // namespace keycode

// The shift key held with a key, reduced to the one that picks the DOS key.
enum class modifier { none, shift, ctrl, alt };

// The extended keys, in the order of their rows in `extendedkeys`.
enum class extended : std::size_t {
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  home,
  up,
  pageup,
  left,
  right,
  end,
  down,
  pagedown,
  insert,
  del,
};

struct extendedkeyrow {
  extended key;
  const char* name;
  // The scan codes of the key alone and with each modifier; 0 where DOS gave no key.
  unsigned char plain, shift, ctrl, alt;
};

inline constexpr extendedkeyrow extendedkeys[] = {
    {extended::f1, "F1", 59, 84, 94, 104},
    {extended::f2, "F2", 60, 85, 95, 105},
    {extended::f3, "F3", 61, 86, 96, 106},
    {extended::f4, "F4", 62, 87, 97, 107},
    {extended::f5, "F5", 63, 88, 98, 108},
    {extended::f6, "F6", 64, 89, 99, 109},
    {extended::f7, "F7", 65, 90, 100, 110},
    {extended::f8, "F8", 66, 91, 101, 111},
    {extended::f9, "F9", 67, 92, 102, 112},
    {extended::f10, "F10", 68, 93, 103, 113},
    {extended::f11, "F11", 133, 135, 137, 139},
    {extended::f12, "F12", 134, 136, 138, 140},
    // The cursor and editing keys: Shift gives the plain key, as on the DOS keyboard.
    {extended::home, "Home", 71, 71, 119, 151},
    {extended::up, "Up", 72, 72, 141, 152},
    {extended::pageup, "PgUp", 73, 73, 132, 153},
    {extended::left, "Left", 75, 75, 115, 155},
    {extended::right, "Right", 77, 77, 116, 157},
    {extended::end, "End", 79, 79, 117, 159},
    {extended::down, "Down", 80, 80, 145, 160},
    {extended::pagedown, "PgDn", 81, 81, 118, 161},
    {extended::insert, "Ins", 82, 82, 146, 162},
    {extended::del, "Del", 83, 83, 147, 163},
};

constexpr const extendedkeyrow& row(extended key) {
  return extendedkeys[static_cast<std::size_t>(key)];
}

// The scan code of the key with the modifier held; 0 when that combination gives no key.
constexpr unsigned char scancode(extended key, modifier held = modifier::none) {
  const extendedkeyrow& keys = row(key);
  switch (held) {
    case modifier::shift:
      return keys.shift;
    case modifier::ctrl:
      return keys.ctrl;
    case modifier::alt:
      return keys.alt;
    case modifier::none:
      break;
  }
  return keys.plain;
}

// Extended keys of their own, with no row of modifiers.
namespace scan {
inline constexpr unsigned char ctrl2 = 3;  // Ctrl-2 or Ctrl-Space: code 0 on the terminal
inline constexpr unsigned char shifttab = 15;
}  // namespace scan

// Alt and a character: its scan code. The letters (in capitals) and digits go by rows of the
// keyboard, each row's keys numbered on from its first.
struct altrow {
  std::string_view characters;
  unsigned char first;
};
inline constexpr altrow altrows[] = {
    {"QWERTYUIOP[]", 16}, {"\r", 28},   {"ASDFGHJKL;'`", 30}, {"\\ZXCVBNM,./", 43},
    {"123456789", 120},   {"0-=", 129}, {"\x1b", 1},          {"\t", 165},
};
// Backspace (8 or 127) with Alt.
inline constexpr unsigned char altbackspace = 14;

// The scan code of Alt and the character, a letter in either case; 0 for a character without one.
constexpr unsigned char altscan(unsigned char character) {
  character = static_cast<unsigned char>(upcase(static_cast<char>(character)));
  if (character == keycode::backspace || character == keycode::del) return altbackspace;
  for (const auto& keys : altrows) {
    auto at = keys.characters.find(static_cast<char>(character));
    if (at != std::string_view::npos) return static_cast<unsigned char>(keys.first + at);
  }
  return 0;
}

// The two-character text of an extended key.
inline text extendedkey(unsigned char scancode) {
  return text{'\0', static_cast<char>(scancode)};
}
inline text extendedkey(extended key, modifier held = modifier::none) {
  return extendedkey(scancode(key, held));
}

}  // namespace toolkit::detail
