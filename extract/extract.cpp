// KORAX3: writes and runs K_ORAX3.BAT for the extractor, then marks the layout in test.lay and
// writes KORAX4.BAT, the LVS command line that the user runs as the next step.
#include <cstdint>
#include <memory>
#include <string>

#include "korax3.h"
#include "toolkit/toolkit.h"

namespace korax3 {

using namespace toolkit;

namespace {

// The lines of test.lay that the rewrite can take: a next-to-last line, and no more than the
// line array holds.
constexpr std::int16_t shortesttestlay = 2;
const text testlaylimits = join({"test.lay must have ", std::to_string(shortesttestlay), " to ",
                                 std::to_string(linearray::last), " lines"});

// The name of the run file, and how the report of a missing one says to make it: the LVS stage
// only needs a next-to-last line to put the layout's .ext line in.
constexpr std::string_view testlay = "test.lay";
text howtomaketestlay(const text& layout) {
  return join({"Make test.lay, the LVS run file, of two lines: .ext ",
               layout.empty() ? text("LAYOUT") : layout, ".ext and .end"});
}

// The abort report of both stages: the code, and for 53 and 64 the missing-file lines. A
// missing test.lay, the file `reading` names while it is read, gets a line on how to make one.
void abortreport(std::string_view reading = {}, const text& layout = {}) {
  printpart("Runtime error ");
  printnumber(errorcode());
  const std::int16_t reported = errorcode();
  if (reported == code::filenotfound || reported == code::badfilename) {
    if (reported == code::badfilename) waitkey();
    printline("File not found");
    printline("Missing File:  ");
    if (reported == code::filenotfound && reading == testlay) printline(howtomaketestlay(layout));
    printline("Program Aborted --- Start Again");
    if (reported == code::filenotfound) waitkey();
  } else {
    if (reported == code::subscript) printline(testlaylimits);
    printline("Program Aborted");
    waitkey();
  }
  endprogram();
}

void nlestep(text& layout) {
  text rules;
  text commandline;
  std::int16_t state = choice::undecided;
  reportscope scope([] { abortreport(); });
  scope.run([&] {
    clearscreen();
    printline("KORAX3");
    printline("");
    printline("Net-List Extractor - creates a netlist from the layout");
    printline("");
    asknlerules(rules, state);
    printline("");
    extract::asklayout(layout, state);
    commandline = batchline({"NLE", rules, layout, layout});
    writebatch("K_ORAX3.BAT", commandline);
    printline("");
    printline("Creating: K_orax3.bat");
    printline("");
    printpart("RUNNING: ");
    printline(commandline);
    runbatch("K_ORAX3.BAT");
  });
}

// The next-to-last line names the layout; the whole file is written back and put in place here,
// inside the step, so that a full disk is the step's failure and no KORAX4.BAT follows it.
void fixtestlay(text& layout, std::int16_t& count, linearray& lines) {
  lines[static_cast<std::int16_t>(count - 1)] = join({".ext ", layout, ".ext"});
  writelines("test.lay", lines, count, writeform::close);
}

// True when the file holds more lines than the line array, which the rewrite would lose.
bool longerthanarray(std::string_view name) {
  const std::int16_t number = freefile();
  openinput(name, number);
  text line;
  for (int i = linearray::first; i <= linearray::last; ++i) readline(number, line);
  const bool more = !atend(number);
  closefile(number);
  return more;
}

void lvsstep(text& layout) {
  std::string_view reading;
  reportscope scope([&] { abortreport(reading, layout); });
  scope.run([&] {
    const std::int16_t number = freefile();
    openinput("layout.chk", number);
    readvalue(number, layout);
    closefile(number);
    auto lines = std::make_unique<linearray>();
    std::int16_t count = 0;
    reading = testlay;
    readlines(testlay, count, *lines, readform::close);
    reading = {};
    // One line has no next-to-last line; more than the array holds would be cut short.
    if (count < shortesttestlay || (count == linearray::last && longerthanarray("test.lay")))
      fail(code::subscript, "lvsstep");
    fixtestlay(layout, count, *lines);
    writebatch("KORAX4.BAT", batchline({"lvs", "control.lvs", join({layout, ".net"}), "test.lay"}));
    printline("If there are no errors, type korax4 to run lvs program");
  });
}

}  // namespace

void mainbody() {
  text layout;
  nlestep(layout);
  lvsstep(layout);
  endprogram();
}

}  // namespace korax3
