// The one console of the running program: the screen model and the key reader, bound to the
// host in use. Internal to the toolkit; the tests reach it to start each case afresh.
#pragma once

#include <vector>

#include "host/host.h"
#include "keyinput.h"
#include "screen.h"
#include "toolkit/text.h"

namespace toolkit::detail {

// A piece that the program printed since it last took an answer, with the line end behind it or
// without: together the question that a key wait stands at, drawn anew after a stop.
struct printedpiece {
  text item;
  bool lineend = false;
};

struct consolestate {
  screenmodel screen;
  keyinput keys;
  std::vector<printedpiece> question;
};

// The console of the host in use, made at its first use.
consolestate& console();

// Begins an output call on the screen: mode, size and printing area up to date; after a resize
// the cursor is asked of the terminal again where that can be done.
screenmodel& beginoutput();
// Writes out what the output call built.
void endoutput();

// Asks the terminal where the cursor is, through the keyboard when input and output are the
// same terminal, else through the controlling terminal, and takes that for the screen model's
// cursor. False when no answer could be had; the tracked position then stays.
bool askcursor();

// Forgets the screen model and the keys read ahead, so that the next output or key wait starts
// from the host in use as if the program had just begun.
void resetconsole();

}  // namespace toolkit::detail
