// Carrying out the screen's text sequences through the console API.
#include "host/windows/consoleoutput.h"

#include <algorithm>
#include <vector>

namespace toolkit::host::windows {

namespace {

constexpr char escapebyte = '\x1b';

std::vector<int> parameters(std::string_view body) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  if (any || !values.empty()) values.push_back(any ? value : 0);
  return values;
}

int parameter(const std::vector<int>& values, std::size_t index, int fallback) {
  return index < values.size() && values[index] != 0 ? values[index] : fallback;
}

}  // namespace

void consoleoutput::reset() {
  top_ = bottom_ = 0;
  sequence_.clear();
}

COORD consoleoutput::at(int row, int column) const {
  return {static_cast<SHORT>(window_.left + column - 1), static_cast<SHORT>(window_.top + row - 1)};
}

void consoleoutput::write(HANDLE screen, std::string_view bytes, std::string& replies) {
  screen_ = screen;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  window_.left = info.srWindow.Left;
  window_.top = info.srWindow.Top;
  window_.columns = info.srWindow.Right - info.srWindow.Left + 1;
  window_.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  window_.attributes = info.wAttributes;
  // Where a child program or the user left the cursor; a wrap pending at the last column stays.
  int row = info.dwCursorPosition.Y - window_.top + 1;
  int column = info.dwCursorPosition.X - window_.left + 1;
  if (row != row_ || std::min(column_, window_.columns) != column) wrapnext_ = false;
  row_ = std::clamp(row, 1, window_.rows);
  column_ = std::clamp(column, 1, window_.columns);

  for (char c : bytes) {
    if (!sequence_.empty()) {
      sequence_ += c;
      if (sequence_.size() == 2 && c != '[') {
        escape(c);
        sequence_.clear();
      } else if (sequence_.size() > 2 && c >= '@' && c <= '~') {
        flushtext();
        control(sequence_, replies);
        sequence_.clear();
      } else if (sequence_.size() > 32) {
        sequence_.clear();  // no sequence of the screen is this long
      }
      continue;
    }
    switch (c) {
      case escapebyte:
        flushtext();
        sequence_ = c;
        break;
      case '\r':
        flushtext();
        column_ = 1;
        wrapnext_ = false;
        break;
      case '\n':
        flushtext();
        linefeed();
        break;
      case '\b':
        flushtext();
        if (column_ > 1) --column_;
        wrapnext_ = false;
        break;
      case '\a': {
        flushtext();
        DWORD written = 0;
        WriteConsoleA(screen_, "\a", 1, &written, nullptr);
        break;
      }
      default:
        printable(c);
    }
  }
  flushtext();
  SetConsoleCursorPosition(screen_, at(row_, column_));
}

void consoleoutput::printable(char c) {
  if (wrapnext_) {
    flushtext();
    column_ = 1;
    linefeed();
    wrapnext_ = false;
  }
  if (text_.empty()) {
    textrow_ = row_;
    textcolumn_ = column_;
  }
  text_ += c;
  if (column_ < window_.columns) {
    ++column_;
  } else {
    wrapnext_ = true;
  }
}

void consoleoutput::flushtext() {
  if (text_.empty()) return;
  DWORD written = 0;
  WriteConsoleOutputCharacterA(screen_, text_.data(), static_cast<DWORD>(text_.size()),
                               at(textrow_, textcolumn_), &written);
  FillConsoleOutputAttribute(screen_, window_.attributes, static_cast<DWORD>(text_.size()),
                             at(textrow_, textcolumn_), &written);
  text_.clear();
}

void consoleoutput::linefeed() {
  wrapnext_ = false;
  if (top_ != 0 && row_ == bottom_) {
    scrollup(top_, bottom_);
  } else if (row_ == window_.rows) {
    // Below a scroll region a terminal keeps the cursor where it is; without one it scrolls.
    if (top_ == 0) scrollup(1, window_.rows);
  } else {
    ++row_;
  }
}

void consoleoutput::scrollup(int top, int bottom) {
  if (bottom > top) {
    SMALL_RECT moved = {window_.left, static_cast<SHORT>(window_.top + top),
                        static_cast<SHORT>(window_.left + window_.columns - 1),
                        static_cast<SHORT>(window_.top + bottom - 1)};
    SMALL_RECT clip = {window_.left, static_cast<SHORT>(window_.top + top - 1),
                       static_cast<SHORT>(window_.left + window_.columns - 1),
                       static_cast<SHORT>(window_.top + bottom - 1)};
    CHAR_INFO blank{};
    blank.Char.AsciiChar = ' ';
    blank.Attributes = window_.attributes;
    ScrollConsoleScreenBufferA(screen_, &moved, &clip, at(top, 1), &blank);
  }
  erase(bottom, 1, bottom, window_.columns);
}

void consoleoutput::erase(int fromrow, int fromcolumn, int torow, int tocolumn) {
  for (int row = fromrow; row <= torow; ++row) {
    int first = row == fromrow ? fromcolumn : 1;
    int last = row == torow ? tocolumn : window_.columns;
    if (last < first) continue;
    DWORD written = 0;
    auto count = static_cast<DWORD>(last - first + 1);
    FillConsoleOutputCharacterA(screen_, ' ', count, at(row, first), &written);
    FillConsoleOutputAttribute(screen_, window_.attributes, count, at(row, first), &written);
  }
}

void consoleoutput::escape(char final) {
  switch (final) {
    case '7':
      savedrow_ = row_;
      savedcolumn_ = column_;
      break;
    case '8':
      row_ = savedrow_;
      column_ = savedcolumn_;
      wrapnext_ = false;
      break;
    case 'c':
      reset();
      erase(1, 1, window_.rows, window_.columns);
      row_ = column_ = 1;
      break;
    default:
      break;
  }
}

void consoleoutput::control(std::string_view sequence, std::string& replies) {
  char final = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  bool private_ = !body.empty() && (body.front() == '?' || body.front() == '>');
  auto values = parameters(body);
  auto clamprow = [&](int row) { return std::clamp(row, 1, window_.rows); };
  auto clampcolumn = [&](int column) { return std::clamp(column, 1, window_.columns); };
  if (final != 'm') wrapnext_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = clamprow(parameter(values, 0, 1));
      column_ = clampcolumn(parameter(values, 1, 1));
      break;
    case 'A':
      row_ = clamprow(row_ - parameter(values, 0, 1));
      break;
    case 'B':
      row_ = clamprow(row_ + parameter(values, 0, 1));
      break;
    case 'C':
      column_ = clampcolumn(column_ + parameter(values, 0, 1));
      break;
    case 'D':
      column_ = clampcolumn(column_ - parameter(values, 0, 1));
      break;
    case 'G':
      column_ = clampcolumn(parameter(values, 0, 1));
      break;
    case 'd':
      row_ = clamprow(parameter(values, 0, 1));
      break;
    case 'K': {
      int mode = values.empty() ? 0 : values[0];
      erase(row_, mode == 0 ? column_ : 1, row_, mode == 1 ? column_ : window_.columns);
      break;
    }
    case 'J': {
      int mode = values.empty() ? 0 : values[0];
      if (mode == 0) erase(row_, column_, window_.rows, window_.columns);
      if (mode == 1) erase(1, 1, row_, column_);
      if (mode == 2 || mode == 3) erase(1, 1, window_.rows, window_.columns);
      break;
    }
    case 'r': {
      int top = parameter(values, 0, 1);
      int bottom = parameter(values, 1, window_.rows);
      if (top < bottom && bottom <= window_.rows) {
        bool whole = top == 1 && bottom == window_.rows;
        top_ = whole ? 0 : top;
        bottom_ = whole ? 0 : bottom;
      }
      row_ = column_ = 1;
      break;
    }
    case 's':
      savedrow_ = row_;
      savedcolumn_ = column_;
      break;
    case 'u':
      row_ = savedrow_;
      column_ = savedcolumn_;
      break;
    case 'n':
      if (!private_ && parameter(values, 0, 0) == 6)
        replies += "\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
      break;
    case 'c':
      if (!private_) replies += "\x1b[?1;2c";
      break;
    default:
      break;  // attributes, modes: the console keeps its own
  }
}

}  // namespace toolkit::host::windows
