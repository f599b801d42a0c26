// Placeholder until the screen model lands: plain output, no line-fit rule.
#include "toolkit/console.h"

#include <string>

#include "consolecontrol.h"
#include "host/host.h"

namespace toolkit {
void clearscreen() {}
void printline(std::string_view item) { host::current().output(std::string(item) + "\n"); }
void printpart(std::string_view item) { host::current().output(item); }
void printnumber(std::int16_t value) { printline(" " + std::to_string(value) + " "); }
void readtyped(std::string_view prompt, text& variable) {
  printpart(prompt);
  variable.clear();
}
namespace detail {
void startnewline() {}
void handconsoletochild() {}
void takeconsoleback() {}
}  // namespace detail
}  // namespace toolkit
