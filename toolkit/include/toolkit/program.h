// How a step program starts and ends.
#pragma once

namespace toolkit {

// The program entry: takes the console over, runs the main body, and turns every way out into
// the exit code, giving the terminal back exactly as it was found. A failure that no trap takes
// gets the fatal report and exit code 255; an end from outside ends the process so once restored.
int runprogram(void (*mainbody)());

// Writes out and closes every open file (a failure of it is an ordinary failure, reaching the
// trap in force), then ends the program with exit code 0.
[[noreturn]] void endprogram();

// Ctrl-C or Ctrl-Break while a line is typed: closes the files, shows "Hit any key to return to
// system", discards the waiting keys, waits for one, and ends with exit code 0.
[[noreturn]] void breakprogram();

}  // namespace toolkit
