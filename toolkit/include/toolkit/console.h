// The text screen: printing by the line-fit rule within the printing area (every row but the
// last), numbers with a sign position and a trailing blank, the bell, and the typed-line editor.
// None of these fail; Ctrl-C or Ctrl-Break while a line is typed ends the program ("*Break*").
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/text.h"

namespace toolkit {

void clearscreen();

// The text by the line-fit rule, then a line end.
void printline(std::string_view item);

// The text by the line-fit rule, without a line end.
void printpart(std::string_view item);

// Sign position, digits, one blank (one item for the line-fit rule), then a line end.
void printnumber(std::int16_t value);

// Shows the prompt, lets the user type and edit one line of up to 255 characters and stores it
// in `variable` exactly as typed. Esc clears the text; Ctrl-C or Ctrl-Break end the program.
void readtyped(std::string_view prompt, text& variable);

}  // namespace toolkit
