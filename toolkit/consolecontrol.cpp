// Starting on a new line, and lending the terminal to a child program and taking it back.
#include "consolecontrol.h"

#include <algorithm>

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

void noteprinted(std::string_view item, bool lineend) {
  auto& question = console().question;
  question.push_back({text(item), lineend});
  int lines = 0;
  for (const auto& piece : question) lines += piece.lineend ? 1 : 0;
  // More than the printing area holds would only scroll off again.
  if (lines > console().screen.arealast()) {
    auto firstend = std::find_if(question.begin(), question.end(),
                                 [](const printedpiece& piece) { return piece.lineend; });
    question.erase(question.begin(), firstend + 1);
  }
}

void answered() {
  console().question.clear();
}

void stopatquestion() {
  startnewline();
  handconsoletochild();
  host::current().stop();
  takeconsoleback();
  auto& screen = beginoutput();
  if (screen.terminal()) {
    if (screen.column() != 1) screen.lineend();
    for (const auto& piece : console().question) {
      screen.item(piece.item);
      if (piece.lineend) screen.lineend();
    }
  }
  endoutput();
}

void discardkeys() {
  console().keys.discard();
  host::current().discardinput();
}

}  // namespace toolkit::detail
