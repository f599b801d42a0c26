// The fake console as a terminal: it carries out the sequences that the programs write, and fails
// the test on any other, so that a program that starts to write a new one is caught there.
#include "fakeconsole.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "escapes.h"

namespace toolkit {
namespace {

using testing::fakeconsole;

TEST(FakeConsole, CarriesOutTheProgramsSequencesAndFailsOnAnyOther) {
  fakeconsole console(fakeconsole::terminal);
  host::host& terminal = console;
  terminal.output(escape::moveto(3, 5) + "ab" + std::string(escape::savecursor) +
                  escape::moveto(1, 1) + "xyz" + std::string(escape::restorecursor) + "c");
  EXPECT_EQ(console.row(3), "    abc");
  EXPECT_EQ(console.row(1), "xyz");
  terminal.output(escape::moveto(1, 2) + std::string(escape::erasetorowend));
  EXPECT_EQ(console.row(1), "x");

  for (std::string_view unknown : {"\x1b[2J", "\x1b[A", "\x1b[3;1f", "\x1b[?25l", "\x1b[2;5r"}) {
    SCOPED_TRACE(std::string(unknown.substr(1)));
    EXPECT_NONFATAL_FAILURE(terminal.output(unknown), "a sequence that the programs do not write");
  }
}

}  // namespace
}  // namespace toolkit
