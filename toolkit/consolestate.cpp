// The one console of the running program, and the begin and end of every output call.
#include "consolestate.h"

#include <memory>

namespace toolkit::detail {

namespace {

std::unique_ptr<consolestate> state;

}  // namespace

consolestate& console() {
  if (!state) state = std::make_unique<consolestate>();
  return *state;
}

screenmodel& beginoutput() {
  auto& screen = console().screen;
  if (screen.begin(host::current())) askcursor();
  return screen;
}

void endoutput() {
  console().screen.finish(host::current());
}

bool askcursor() {
  auto& host = host::current();
  auto& current = console();
  if (!current.screen.terminal()) return false;
  bool throughcontrolling = !host.sameterminal();
  if (throughcontrolling && !host.beginreplies()) return false;
  current.screen.finish(host);
  std::optional<cursorposition> position;
  try {
    position = current.keys.askcursor(host, throughcontrolling);
  } catch (...) {
    if (throughcontrolling) host.endreplies();
    throw;
  }
  if (throughcontrolling) host.endreplies();
  if (position) current.screen.place(position->row, position->column);
  return position.has_value();
}

void resetconsole() {
  state.reset();
}

}  // namespace toolkit::detail
