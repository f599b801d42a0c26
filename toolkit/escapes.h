// The words of the terminal: every control sequence that the programs write to a terminal, named
// once. The screen model, the echo of a typed line, the key reader's queries and the POSIX host
// spell them from here, and the test console carries out exactly these, so that a sequence
// written anywhere else fails the tests loudly instead of passing unseen.
#pragma once

#include <string>
#include <string_view>

namespace toolkit::escape {

// ESC 7 and ESC 8 are two literals each: written as one, the digit would join the hex escape.
inline constexpr std::string_view savecursor =
    "\x1b"
    "7";
inline constexpr std::string_view restorecursor =
    "\x1b"
    "8";

// The cursor to row 1, column 1.
inline constexpr std::string_view home = "\x1b[H";

// Erases from the cursor to the end of its row.
inline constexpr std::string_view erasetorowend = "\x1b[K";

// The scroll region: rows 1 to `last`, or the whole screen. Setting a region homes the cursor,
// so the programs write them with the cursor saved before and restored after (setarea,
// resetarea).
inline std::string scrollarea(int last) {
  return "\x1b[1;" + std::to_string(last) + "r";
}
inline constexpr std::string_view wholescreenarea = "\x1b[r";

// The scroll region back to the whole screen, the cursor left where it was: savecursor,
// wholescreenarea and restorecursor in one literal, for the signal handler's prepared write.
inline constexpr std::string_view resetarea =
    "\x1b"
    "7\x1b[r\x1b"
    "8";

// Asks where the cursor stands; the terminal answers ESC [ row ; column R.
inline constexpr std::string_view querycursor = "\x1b[6n";

// Asks for the device attributes, which every terminal answers (ESC [ ? ... c).
inline constexpr std::string_view queryattributes = "\x1b[c";

// The cursor to the row and column (from 1).
inline std::string moveto(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// The scroll region rows 1 to `last`, the cursor left where it was.
inline std::string setarea(int last) {
  return std::string(savecursor) + scrollarea(last) + std::string(restorecursor);
}

}  // namespace toolkit::escape
