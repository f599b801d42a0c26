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

void askcursor() {
  auto& host = host::current();
  auto& current = console();
  if (!current.screen.terminal() || !host.sameterminal()) return;
  current.screen.finish(host);
  if (auto position = current.keys.askcursor(host)) {
    current.screen.place(position->row, position->column);
  }
}

void resetconsole() {
  state.reset();
}

}  // namespace toolkit::detail
