// DOS text files on numbered file slots (1 to 255). Names follow the DOS rules (drive C: is the
// host root, letter case ignored, 8.3 form for names that do not exist yet); every refusal of the
// host arrives as a run-time error code: 52, 53, 54, 55, 57, 61, 62, 64, 67, 68, 70, 71, 72,
// 75, 76.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/text.h"

namespace toolkit {

// The lowest file number not in use; 67 when none is free.
std::int16_t freefile();

// Opens the named file for reading. 52 (empty name, bad number), 55 (number in use, or the file
// is open for writing), 64, 68, 71, 53, 67, 70, 75, 76.
void openinput(std::string_view name, std::int16_t number);

// Opens the named file for writing, creating it or discarding its old content. 52, 55 (number in
// use, or the file is open on any number), 64, 68, 71, 67, 70, 75, 76.
void openoutput(std::string_view name, std::int16_t number);

// As openoutput, for a whole file rewritten from a line array: the old content stays on disk
// until the file is closed, then the new one replaces it at once. Refuses what an in-place open
// would refuse, with the same codes, before anything is written.
void openreplace(std::string_view name, std::int16_t number);

// The first field of what is left: quoted or up to a comma or carriage return. 52, 62.
void readvalue(std::int16_t number, text& variable);

// One line without its line end (CR LF, CR, or LF). 52, 62, 5 (longer than 32767).
void readline(std::int16_t number, text& variable);

// True when the next character is the physical end or a Ctrl-Z. 52, 54.
bool atend(std::int16_t number);

// Appends the text and CR LF. 52, 54, 61 (the file is then closed), 57, 70, 75.
void writeline(std::int16_t number, std::string_view line);

// Writes out the buffer and closes; nothing for a number not in use. 61, 57, 70, 75: the file is
// closed and its number free all the same.
void closefile(std::int16_t number);

// Writes out and closes every open file, lowest number first; the first failure travels on and
// leaves the files after it open.
void closeall();

// Closes every open file at an end that no failure may stop (a signal, a fatal failure, Ctrl-C):
// written out where possible, failures ignored. A file opened by openreplace is abandoned, so
// that the old file stays as it was.
void closeallquietly() noexcept;

// A one-line batch file on file number 15: the line and CR LF.
void writebatch(std::string_view name, std::string_view line);

}  // namespace toolkit
