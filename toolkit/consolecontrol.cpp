// Starting on a new line, and lending the terminal to a child program and taking it back.
#include "consolecontrol.h"

#include "consolestate.h"

namespace toolkit::detail {

void startnewline() {
  auto& screen = beginoutput();
  if (screen.column() != 1) screen.lineend();
  endoutput();
}

void handconsoletochild() {
  endoutput();
  host::current().lendconsole();
  // The child scrolls the whole screen; the printing area is set again when it is done.
  console().screen.forgetarea();
}

void takeconsoleback() {
  auto& host = host::current();
  host.reclaimconsole();
  // An end from outside while the child ran ends the program here, as at a key wait, before
  // a query whose replies would be left to the shell.
  console().keys.endifsignalled(host);
  auto& screen = beginoutput();
  // Without an answer the child may have left the cursor anywhere: taken for the bottom row,
  // the next line comes below all it printed and overwrites none of it.
  if (!askcursor() && screen.terminal()) screen.place(screen.rows(), 1);
  // A child that left the cursor on the bottom row: the next output starts on a new line.
  if (screen.terminal() && screen.row() > screen.arealast()) screen.lineend();
  endoutput();
  console().keys.endifsignalled(host);
}

void discardkeys() {
  console().keys.discard();
  host::current().discardinput();
}

}  // namespace toolkit::detail
