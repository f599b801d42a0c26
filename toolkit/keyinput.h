// The keys of the running program: bytes read from the host, decoded on a terminal or taken one
// byte one key when the input is redirected, and queued until a key wait takes them. Shared by
// the keyboard services and the line editor. Waiting blocks in the kernel. An end from outside
// (the host's hangup, interrupt or terminate) ends the program at the next key wait, with the
// exit status the host gives such an end.
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "host/host.h"
#include "keydecoder.h"
#include "toolkit/text.h"

namespace toolkit::detail {

struct cursorposition {
  int row = 1;
  int column = 1;
};

class keyinput {
 public:
  // The next key press, waiting for it; nothing once the input has ended. With `notices` the
  // wait also ends, giving the empty text, when the terminal changed its size or a stop from
  // outside came; `takestop` tells the stop, which the caller then carries out (stopatquestion).
  std::optional<text> next(host::host& console, bool notices = false);
  // True once after a wait ended for a stop from outside.
  bool takestop() { return std::exchange(stopped_, false); }
  // The key waiting now, if any (a sequence already begun is awaited for the escape timeout).
  std::optional<text> poll(host::host& console);
  // Asks the terminal where its cursor stands, for about a second at most. Keys typed
  // meanwhile stay queued; with `repliesonly` the input is not the keyboard (the host reads the
  // controlling terminal) and only the replies are taken from it. Nothing when the terminal
  // does not answer. An end from outside meanwhile still lets the replies come in, for a
  // short while, so that none is left for the next program to read as typed.
  std::optional<cursorposition> askcursor(host::host& console, bool repliesonly = false);
  // Drops the keys read ahead and a sequence begun.
  void discard();
  // Ends the program now when an end from outside has come, also one that no read has seen
  // (while a child program ran).
  void endifsignalled(host::host& console);
  bool ended() const { return ended_; }

 private:
  host::readstatus readonce(host::host& console, int timeoutms);
  void take(const std::vector<keyevent>& events);
  void takeplain(unsigned char byte);
  // Keeps the first end from outside that the host recorded, with its exit status.
  void takeend(host::host& console);
  void endifsignalled() const;

  std::deque<text> queue_;
  keydecoder decoder_;
  bool ended_ = false;
  bool aftercarriagereturn_ = false;
  outsideend outside_ = outsideend::none;
  int outsidestatus_ = 0;
  std::optional<cursorposition> report_;
  bool attributesseen_ = false;
  bool repliesonly_ = false;
  bool stopped_ = false;
};

}  // namespace toolkit::detail
