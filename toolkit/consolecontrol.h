// What the program entry and the command runner need of the console besides printing: starting
// on a new line, and lending the terminal to a child program and taking it back.
#pragma once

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

// Drops the keys typed ahead: those the console has read already and those the terminal holds.
void discardkeys();

}  // namespace toolkit::detail
