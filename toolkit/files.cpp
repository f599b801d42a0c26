// Placeholder until the file slots land.
#include "toolkit/files.h"

#include "toolkit/failure.h"

namespace toolkit {
std::int16_t freefile() { return 1; }
void openinput(std::string_view, std::int16_t) { fail(code::filenotfound, "openinput"); }
void openoutput(std::string_view, std::int16_t) { fail(code::toomanyfiles, "openoutput"); }
void openreplace(std::string_view, std::int16_t) { fail(code::toomanyfiles, "openoutput"); }
void readvalue(std::int16_t, text&) { fail(code::badfilenameornumber, "readvalue"); }
void readline(std::int16_t, text&) { fail(code::badfilenameornumber, "readline"); }
bool atend(std::int16_t) { fail(code::badfilenameornumber, "atend"); }
void writeline(std::int16_t, std::string_view) { fail(code::badfilenameornumber, "writeline"); }
void closefile(std::int16_t) {}
void closeall() {}
void closeallquietly() noexcept {}
void writebatch(std::string_view name, std::string_view line) {
  openoutput(name, 15);
  writeline(15, line);
  closefile(15);
}
}  // namespace toolkit
