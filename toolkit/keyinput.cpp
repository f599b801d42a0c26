// The key reader: the blocking "next key" loop over host::input, the lone-Esc timeout, redirected
// input one byte one key, and the cursor position query whose replies come through the decoder.
#include "keyinput.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "escapes.h"
#include "toolkit/failure.h"

namespace toolkit::detail {

namespace {

// How long the input must stay quiet after an Esc before it counts as the Esc key alone.
constexpr int escapetimeoutms = 50;
constexpr int cursoranswerms = 1000;
// Once the position has come, the sentinel reply follows at once on every terminal.
constexpr int sentinelms = 200;
// How long the replies are still awaited once an end from outside has come.
constexpr int drainms = 300;

}  // namespace

void keyinput::takeend(host::host& console) {
  outsideend end = console.takeend();
  if (end == outsideend::none || outside_ != outsideend::none) return;
  outside_ = end;
  outsidestatus_ = console.endstatus(end);
}

void keyinput::endifsignalled() const {
  if (outside_ != outsideend::none) throw programend{outsidestatus_, outside_};
}

host::readstatus keyinput::readonce(host::host& console, int timeoutms) {
  char buffer[256];
  auto result = console.input(buffer, sizeof buffer, timeoutms);
  std::vector<keyevent> events;
  switch (result.status) {
    case host::readstatus::data:
      if (console.inputisterminal() || repliesonly_) {
        for (std::size_t i = 0; i < result.count; ++i) {
          decoder_.feed(static_cast<unsigned char>(buffer[i]), events);
        }
      } else {
        for (std::size_t i = 0; i < result.count; ++i) {
          takeplain(static_cast<unsigned char>(buffer[i]));
        }
      }
      break;
    case host::readstatus::timeout:
      decoder_.quiet(events);
      break;
    case host::readstatus::ended:
      decoder_.quiet(events);
      if (!repliesonly_) ended_ = true;
      break;
    case host::readstatus::resized:
      break;
    case host::readstatus::stopped:
      stopped_ = true;
      break;
    case host::readstatus::interrupted:
      takeend(console);
      break;
  }
  take(events);
  return result.status;
}

void keyinput::take(const std::vector<keyevent>& events) {
  for (const auto& event : events) {
    switch (event.what) {
      case keyevent::key:
        // What is typed on the controlling terminal while the keys come from elsewhere is no key.
        if (!repliesonly_) queue_.push_back(event.keytext);
        break;
      case keyevent::cursorreport:
        report_ = cursorposition{event.row, event.column};
        break;
      case keyevent::attributes:
        // Also the late reply to a query that gave up waiting: only now is a report no longer
        // to be expected.
        attributesseen_ = true;
        decoder_.expectcursorreport(false);
        break;
    }
  }
}

// Redirected input: each byte is a key as it stands, only the line ends are made one Enter.
void keyinput::takeplain(unsigned char byte) {
  bool wascarriagereturn = std::exchange(aftercarriagereturn_, byte == '\r');
  if (byte == '\n') {
    if (!wascarriagereturn) queue_.push_back(chr('\r'));
    return;
  }
  queue_.push_back(chr(byte));
}

std::optional<text> keyinput::next(host::host& console, bool notices) {
  for (;;) {
    endifsignalled();
    if (!queue_.empty()) {
      text key = std::move(queue_.front());
      queue_.pop_front();
      return key;
    }
    if (ended_) return std::nullopt;
    auto status = readonce(console, decoder_.pending() ? escapetimeoutms : -1);
    bool notice = status == host::readstatus::resized || status == host::readstatus::stopped;
    if (notice && notices) return text();
  }
}

std::optional<text> keyinput::poll(host::host& console) {
  endifsignalled();
  if (queue_.empty() && !ended_) {
    auto status = readonce(console, 0);
    while (decoder_.pending() && status == host::readstatus::data) {
      status = readonce(console, escapetimeoutms);
    }
    endifsignalled();
  }
  if (queue_.empty()) return std::nullopt;
  text key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

std::optional<cursorposition> keyinput::askcursor(host::host& console, bool repliesonly) {
  report_.reset();
  attributesseen_ = false;
  repliesonly_ = repliesonly;
  decoder_.expectcursorreport(true);
  // The position report, then a device attributes query that every terminal answers: its reply
  // tells that no position report is coming from a terminal that does not give one.
  console.output(std::string(escape::querycursor) + std::string(escape::queryattributes));
  int budget = cursoranswerms;
  using clock = std::chrono::steady_clock;
  // Standard input that has ended does not end the replies read from the controlling terminal.
  while (!attributesseen_ && budget > 0 && (repliesonly_ || !ended_)) {
    int wait = decoder_.pending() ? std::min(escapetimeoutms, budget) : budget;
    auto started = clock::now();
    auto status = readonce(console, wait);
    if (status == host::readstatus::ended) break;
    if (status == host::readstatus::timeout) {
      budget -= wait;
    } else {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started);
      budget -= static_cast<int>(spent.count());
    }
    if (report_) budget = std::min(budget, sentinelms);
    if (outside_ != outsideend::none) budget = std::min(budget, drainms);
  }
  if (repliesonly_) {
    decoder_.clear();
    decoder_.expectcursorreport(false);
    repliesonly_ = false;
  }
  return report_;
}

void keyinput::endifsignalled(host::host& console) {
  takeend(console);
  endifsignalled();
}

void keyinput::discard() {
  queue_.clear();
  decoder_.clear();
}

}  // namespace toolkit::detail
