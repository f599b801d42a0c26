// The system's own command interpreter: batch files run line by line, each line one program
// found on PATH and started with its words as arguments, with no shell in between.
#pragma once

#include <cstdint>
#include <string_view>

namespace korax::command {

// The status of a command line whose program is not found or cannot be started.
inline constexpr int notfoundstatus = 127;

// How the program of each line is started: as a child in the interpreter's own process group
// (korax-command, itself the job that a step program runs), or as a job of its own, the way a
// shell runs a command (korax4, which the user runs from the shell).
enum class startas { child, job };

// The message for a program that is not found, on standard error, with a line end.
void reportbadcommand(std::string_view word);

// Runs one line of a batch file; its status, 0 for a line that runs nothing, notfoundstatus
// (after the message) for a program that is not found.
int runline(std::string_view line);

// Runs every line of the batch file open for reading on `number` and closes it, each program
// started as `how` says. The status is that of the last command run, 0 when none ran. A read that
// fails ends the batch there with a message naming `name` and status 1.
int runbatchfile(std::int16_t number, std::string_view name, startas how);

// The command given with /C: the batch file that its first word names (by the DOS name rules, a
// name without an extension tried with .BAT), else the line run as one command. A program that
// is not found gives the message and notfoundstatus, as on a batch line.
int runcommand(std::string_view line);

}  // namespace korax::command
