// The fake terminal of the unit tests: queued key bytes, captured output, and a small interpreter
// of the terminal sequences the console writes (cursor moves, erasing, scroll region, queries).
#include "fakeconsole.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "consolestate.h"

namespace toolkit::testing {

namespace {

int parameter(const std::vector<int>& values, std::size_t index, int fallback) {
  return index < values.size() && values[index] != 0 ? values[index] : fallback;
}

}  // namespace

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
  if (open_ && outputterminal_)
    output(
        "\x1b"
        "7\x1b[r\x1b"
        "8");
  open_ = false;
  lent_ = false;
}

void fakeconsole::lendconsole() {
  if (outputterminal_)
    output(
        "\x1b"
        "7\x1b[r\x1b"
        "8");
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
    if (what == chunk::signal) break;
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

void fakeconsole::control(std::string_view sequence) {
  wrapnext_ = false;
  if (sequence ==
      "\x1b"
      "7") {
    saved_ = {cursorrow_, cursorcolumn_};
    return;
  }
  if (sequence ==
      "\x1b"
      "8") {
    cursorrow_ = saved_.row;
    cursorcolumn_ = saved_.column;
    return;
  }
  if (sequence.size() < 3 || sequence[1] != '[') return;
  char final = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  bool privatemark = !body.empty() && (body[0] == '?' || body[0] == '>');
  if (privatemark) body.remove_prefix(1);
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : body) {
    if (c == ';') {
      values.push_back(value);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  if (any || !values.empty()) values.push_back(value);
  switch (final) {
    case 'H':
    case 'f':
      cursorrow_ = std::clamp(parameter(values, 0, 1), 1, size_.rows);
      cursorcolumn_ = std::clamp(parameter(values, 1, 1), 1, size_.columns);
      break;
    case 'A':
      cursorrow_ = std::max(1, cursorrow_ - parameter(values, 0, 1));
      break;
    case 'B':
      cursorrow_ = std::min(size_.rows, cursorrow_ + parameter(values, 0, 1));
      break;
    case 'C':
      cursorcolumn_ = std::min(size_.columns, cursorcolumn_ + parameter(values, 0, 1));
      break;
    case 'D':
      cursorcolumn_ = std::max(1, cursorcolumn_ - parameter(values, 0, 1));
      break;
    case 'J':
      if (parameter(values, 0, 0) == 2) {
        for (auto& line : cells_) line.assign(size_.columns, ' ');
      } else {
        cells_[cursorrow_ - 1].replace(cursorcolumn_ - 1, std::string::npos,
                                       size_.columns - cursorcolumn_ + 1, ' ');
        for (int r = cursorrow_ + 1; r <= size_.rows; ++r) cells_[r - 1].assign(size_.columns, ' ');
      }
      break;
    case 'K':
      cells_[cursorrow_ - 1].replace(cursorcolumn_ - 1, std::string::npos,
                                     size_.columns - cursorcolumn_ + 1, ' ');
      break;
    case 'r': {
      int top = parameter(values, 0, 1);
      int bottom = parameter(values, 1, size_.rows);
      if (top < bottom && bottom <= size_.rows) {
        top_ = top;
        bottom_ = bottom;
      }
      cursorrow_ = 1;
      cursorcolumn_ = 1;
      break;
    }
    case 'n':
      if (parameter(values, 0, 0) == 6) {
        answer("\x1b[" + std::to_string(cursorrow_) + ";" + std::to_string(cursorcolumn_) + "R");
      }
      break;
    case 'c':
      if (!privatemark) answer("\x1b[?1;2c");
      break;
    default:
      break;
  }
}

}  // namespace toolkit::testing
