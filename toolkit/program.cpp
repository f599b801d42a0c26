// The program entry and its ends: endprogram, the break of a typed line, the fatal report.
#include "toolkit/program.h"

#include <new>

#include "consolecontrol.h"
#include "host/host.h"
#include "toolkit/console.h"
#include "toolkit/failure.h"
#include "toolkit/files.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"

namespace toolkit {

namespace {

constexpr int fatalexitcode = 255;
constexpr int momentms = 300;

[[noreturn]] void returntosystem(int exitcode) {
  closeallquietly();
  detail::startnewline();
  printline("Hit any key to return to system");
  host::current().pause(momentms);
  detail::discardkeys();
  waitkey();
  throw programend{exitcode};
}

[[noreturn]] void fatalreport(const failure& taken) {
  detail::startnewline();
  text where = taken.where[0] != '\0' ? join({" in ", taken.where}) : text();
  printline(join({failuremessage(taken.code), where}));
  returntosystem(fatalexitcode);
}

}  // namespace

void endprogram() {
  seterrorcode(0);
  closeall();
  throw programend{0};
}

void breakprogram() {
  seterrorcode(0);
  returntosystem(0);
}

int runprogram(void (*mainbody)()) {
  auto& host = host::current();
  programend end;
  try {
    try {
      host.openconsole();
      mainbody();
      endprogram();
    } catch (const failure& taken) {
      fatalreport(taken);
    } catch (const std::bad_alloc&) {
      fatalreport(failure{code::outofstringspace, ""});
    }
  } catch (const programend& ended) {
    end = ended;
  } catch (const failure&) {
    // A failure while the fatal report itself ran: nothing is left to report it.
    end.exitcode = fatalexitcode;
  }
  closeallquietly();
  // An end from outside that came after the last key wait still ends the program so.
  if (end.outside == outsideend::none) end.outside = host.takeend();
  // Ended in the middle of a line (a value being typed), the cursor goes to a new one, so that
  // what the shell says of the end stands on a line of its own.
  if (end.outside != outsideend::none) {
    try {
      detail::startnewline();
    } catch (...) {
      // a second end from outside, or an output that is gone: the end goes on all the same
    }
  }
  host.closeconsole();
  if (end.outside != outsideend::none) host.raiseend(end.outside);
  return end.exitcode;
}

}  // namespace toolkit
