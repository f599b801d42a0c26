// What the program entry and the command runner need of the console besides printing: starting
// on a new line, lending the terminal to a child program and taking it back, and a stop from
// outside at a key wait.
#pragma once

#include <string_view>

namespace toolkit::detail {

// A line end when the cursor is not in column 1.
void startnewline();

// Gives the terminal to a child program in the user's normal mode (full-screen scrolling).
void handconsoletochild();

// Takes the terminal back after the child: raw keys and the printing area again, the cursor
// asked of the terminal (the bottom row when no answer comes), and a line end when the child
// left the cursor on the screen's last row. An end from outside that came meanwhile ends the
// program here (programend with the host's status for it).
void takeconsoleback();

// The question of the key wait to come: each piece printed is noted, and a key that answers
// forgets them. Only the pieces of the last screenful are kept.
void noteprinted(std::string_view item, bool lineend);
void answered();

// A stop from outside at a key wait: the cursor on a new line and the terminal given back as it
// was found, the program stopped; on the continue the terminal taken again (as after a child
// program) and the question printed anew on a new line. A typed line is then drawn anew by its
// editor from where the cursor stands.
void stopatquestion();

// Drops the keys typed ahead: those the console has read already and those the terminal holds.
void discardkeys();

}  // namespace toolkit::detail
