// The fake terminal of the unit tests: queued key bytes, captured output, and a small interpreter
// of the terminal sequences the console writes (cursor moves, erasing, scroll region, queries).
#include "fakeconsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "consolestate.h"
#include "escapes.h"

namespace toolkit::testing {

fakeconsole::fakeconsole(mode both, toolkit::host::screensize size)
    : previous_(&toolkit::host::current()),
      inputterminal_(both == terminal),
      outputterminal_(both == terminal),
      size_(size) {
  cells_.assign(size_.rows, std::string(size_.columns, ' '));
  bottom_ = size_.rows;
  toolkit::host::use(*this);
  detail::resetconsole();
}

fakeconsole::~fakeconsole() {
  detail::resetconsole();
  toolkit::host::use(*previous_);
}

void fakeconsole::type(std::string_view bytes) {
  if (!bytes.empty()) queued_.push_back({chunk::bytes, std::string(bytes)});
}

void fakeconsole::pausetyping() {
  queued_.push_back({chunk::gap, {}});
}

void fakeconsole::sendsignal(toolkit::outsideend end) {
  queued_.push_back({chunk::signal, {}, end});
}

void fakeconsole::sendstop(std::string_view shellwrites) {
  queued_.push_back({chunk::stop, std::string(shellwrites)});
}

void fakeconsole::setinputterminal(bool isterminal) {
  inputterminal_ = isterminal;
}

void fakeconsole::setoutputterminal(bool isterminal) {
  outputterminal_ = isterminal;
}

void fakeconsole::resize(toolkit::host::screensize size) {
  size_ = size;
  resized_ = true;
  // A real terminal keeps what fits and drops its scroll region on a resize.
  cells_.resize(size_.rows, std::string(size_.columns, ' '));
  for (auto& line : cells_) line.resize(size_.columns, ' ');
  cursorrow_ = std::min(cursorrow_, size_.rows);
  cursorcolumn_ = std::min(cursorcolumn_, size_.columns);
  top_ = 1;
  bottom_ = size_.rows;
}

std::string fakeconsole::row(int number) const {
  if (number < 1 || number > static_cast<int>(cells_.size())) return {};
  std::string line = cells_[number - 1];
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::vector<std::string> fakeconsole::rows() const {
  std::vector<std::string> all;
  for (int r = 1; r <= static_cast<int>(cells_.size()); ++r) all.push_back(row(r));
  return all;
}

std::string fakeconsole::unread() const {
  std::string bytes;
  for (const auto& piece : queued_) {
    if (piece.what == chunk::bytes) bytes += piece.data;
  }
  return bytes;
}

void fakeconsole::openconsole() {
  open_ = true;
}

void fakeconsole::closeconsole() noexcept {
  if (open_ && outputterminal_) output(escape::resetarea);
  open_ = false;
  lent_ = false;
}

void fakeconsole::lendconsole() {
  if (outputterminal_) output(escape::resetarea);
  lent_ = true;
}

void fakeconsole::reclaimconsole() {
  lent_ = false;
}

toolkit::host::screensize fakeconsole::screen() {
  return outputterminal_ ? size_ : toolkit::host::screensize{};
}

void fakeconsole::output(std::string_view bytes) {
  output_.append(bytes);
  if (!outputterminal_) return;
  for (char byte : bytes) interpret(static_cast<unsigned char>(byte));
}

toolkit::host::readresult fakeconsole::input(char* buffer, std::size_t size, int timeoutms) {
  if (signal_ != toolkit::outsideend::none) return {toolkit::host::readstatus::interrupted};
  while (!queued_.empty()) {
    auto& front = queued_.front();
    if (front.what == chunk::signal) {
      signal_ = front.end;
      queued_.pop_front();
      return {toolkit::host::readstatus::interrupted};
    }
    if (front.what == chunk::stop) {
      // A wait with a time limit leaves the stop to the next key wait, as the host does.
      if (timeoutms >= 0) return {toolkit::host::readstatus::timeout};
      shellwrites_ = front.data;
      queued_.pop_front();
      return {toolkit::host::readstatus::stopped};
    }
    if (front.what == chunk::gap) {
      queued_.pop_front();
      if (timeoutms >= 0) return {toolkit::host::readstatus::timeout};
      continue;
    }
    std::size_t count = std::min(size, front.data.size());
    std::memcpy(buffer, front.data.data(), count);
    front.data.erase(0, count);
    if (front.data.empty()) queued_.pop_front();
    return {toolkit::host::readstatus::data, count};
  }
  return {timeoutms >= 0 ? toolkit::host::readstatus::timeout : toolkit::host::readstatus::ended};
}

void fakeconsole::discardinput() {
  ++discards_;
  while (!queued_.empty()) {
    auto what = queued_.front().what;
    if (what == chunk::signal || what == chunk::stop) break;
    queued_.pop_front();
    if (what == chunk::gap) break;
  }
}

toolkit::outsideend fakeconsole::takeend() {
  return std::exchange(signal_, toolkit::outsideend::none);
}

bool fakeconsole::takeresize() {
  return std::exchange(resized_, false);
}

void fakeconsole::raiseend(toolkit::outsideend end) {
  throw raised{end};
}

void fakeconsole::stop() {
  ++stops_;
  lentatstop_ = lentatstop_ && lent_;
  if (outputterminal_)
    for (char byte : std::exchange(shellwrites_, {})) interpret(static_cast<unsigned char>(byte));
}

// --- the interpreted terminal

void fakeconsole::answer(std::string_view reply) {
  if (!answerqueries_) return;
  // The reply follows what was typed before the query, and comes before what is typed later.
  auto gap = std::find_if(queued_.begin(), queued_.end(),
                          [](const chunk& piece) { return piece.what == chunk::gap; });
  queued_.insert(gap, {chunk::bytes, std::string(reply)});
}

void fakeconsole::scrollup(int top, int bottom) {
  for (int r = top; r < bottom; ++r) cells_[r - 1] = cells_[r];
  cells_[bottom - 1] = std::string(size_.columns, ' ');
}

void fakeconsole::linefeed() {
  if (cursorrow_ == bottom_) {
    scrollup(top_, bottom_);
  } else if (cursorrow_ < size_.rows) {
    ++cursorrow_;
  }
}

void fakeconsole::interpret(unsigned char byte) {
  if (!sequence_.empty()) {
    sequence_ += static_cast<char>(byte);
    bool done = sequence_.size() == 2 ? sequence_[1] != '[' : byte >= 0x40 && byte <= 0x7e;
    if (done) {
      control(sequence_);
      sequence_.clear();
    }
    return;
  }
  switch (byte) {
    case 0x1b:
      sequence_ = "\x1b";
      return;
    case '\a':
      ++bells_;
      return;
    case '\r':
      cursorcolumn_ = 1;
      wrapnext_ = false;
      return;
    case '\n':
      linefeed();
      wrapnext_ = false;
      return;
    case '\b':
      cursorcolumn_ = std::max(1, cursorcolumn_ - 1);
      wrapnext_ = false;
      return;
    default:
      break;
  }
  if (wrapnext_) {
    cursorcolumn_ = 1;
    linefeed();
    wrapnext_ = false;
  }
  cells_[cursorrow_ - 1][cursorcolumn_ - 1] = static_cast<char>(byte);
  if (cursorcolumn_ == size_.columns) {
    wrapnext_ = true;
  } else {
    ++cursorcolumn_;
  }
}

namespace {

// The two numbers of ESC [ a ; b and a final byte, as the programs write them.
bool twonumbers(std::string_view sequence, int& first, int& second) {
  if (sequence.size() < 6 || sequence.substr(0, 2) != "\x1b[") return false;
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  auto separator = body.find(';');
  if (separator == std::string_view::npos) return false;
  auto number = [](std::string_view digits, int& value) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
  };
  return number(body.substr(0, separator), first) && number(body.substr(separator + 1), second);
}

std::string printable(std::string_view sequence) {
  std::string shown;
  for (char c : sequence) shown += c == '\x1b' ? std::string("ESC ") : std::string(1, c);
  return shown;
}

}  // namespace

// The words of escapes.h and no others: a sequence that the programs are not meant to write
// fails the test that made them write it.
void fakeconsole::control(std::string_view sequence) {
  wrapnext_ = false;
  int first = 0;
  int second = 0;
  if (sequence == escape::savecursor) {
    saved_ = {cursorrow_, cursorcolumn_};
  } else if (sequence == escape::restorecursor) {
    cursorrow_ = saved_.row;
    cursorcolumn_ = saved_.column;
  } else if (sequence == escape::home) {
    cursorrow_ = 1;
    cursorcolumn_ = 1;
  } else if (sequence == escape::erasetorowend) {
    cells_[cursorrow_ - 1].replace(cursorcolumn_ - 1, std::string::npos,
                                   size_.columns - cursorcolumn_ + 1, ' ');
  } else if (sequence == escape::wholescreenarea) {
    top_ = 1;
    bottom_ = size_.rows;
    cursorrow_ = 1;
    cursorcolumn_ = 1;
  } else if (sequence == escape::querycursor) {
    answer("\x1b[" + std::to_string(cursorrow_) + ";" + std::to_string(cursorcolumn_) + "R");
  } else if (sequence == escape::queryattributes) {
    answer("\x1b[?1;2c");
  } else if (twonumbers(sequence, first, second) && sequence == escape::moveto(first, second)) {
    cursorrow_ = std::clamp(first, 1, size_.rows);
    cursorcolumn_ = std::clamp(second, 1, size_.columns);
  } else if (twonumbers(sequence, first, second) && sequence == escape::scrollarea(second)) {
    if (second > 1 && second <= size_.rows) {
      top_ = 1;
      bottom_ = second;
    }
    cursorrow_ = 1;
    cursorcolumn_ = 1;
  } else {
    ADD_FAILURE() << "a sequence that the programs do not write: " << printable(sequence);
  }
}

}  // namespace toolkit::testing
