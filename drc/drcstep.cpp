// KORAX2: asks for the DRC program, the design rules and the layout, writes K_ORAX2.bat with the
// one command line, runs it, and says how to look at the errors and what to type next.
#include <cstdint>

#include "korax2.h"
#include "toolkit/toolkit.h"

namespace korax2 {

using namespace toolkit;

namespace {

// Ends the program after a failure that reached the step, showing its code and the command line.
void abortreport(const text& commandline) {
  printline("");
  printpart("Runtime error ");
  printnumber(errorcode());
  const std::int16_t reported = errorcode();
  switch (reported) {
    case code::filenotfound:
      printline("File not found");
      printpart("Missing File:  ");
      printline(commandline);
      printline("Program Aborted --- Start Again");
      waitkey();
      endprogram();
    case code::badfilename:
      waitkey();
      printpart("Problem File:  ");
      printline(commandline);
      printline("Program Aborted --- Start Again");
      endprogram();
    default:
      printline("Program Aborted");
      waitkey();
      endprogram();
  }
}

void drcstep() {
  text drcprogram;
  text rules;
  text layout;
  text commandline;
  std::int16_t state = choice::undecided;
  reportscope scope([&] { abortreport(commandline); });
  scope.run([&] {
    clearscreen();
    printline("KORAX2");
    printline("");
    printline("DRC - this step checks for proper cell markings");
    printline("");
    askdrcprog(drcprogram, state);
    askrules(rules, state);
    printline("");
    drc::asklayout(layout, state);
    printline("");
    commandline = batchline({drcprogram, rules, layout, "err"});
    printpart("Running: ");
    printline(commandline);
    printline("");
    writebatch("K_ORAX2.bat", commandline);
    runbatch("K_orax2.bat");
    printline("");
    printline("If there are errors, you can make them visible");
    printline("By typing @err while the layout is displayed in ICED");
    printline("");
    printline("If there are no errors, type KORAX3 to start the Net-list extraction");
    printline("");
  });
}

}  // namespace

void mainbody() {
  drcstep();
  endprogram();
}

}  // namespace korax2
