// The screen model and the printing rules, on a terminal (ANSI sequences, a scroll region for
// the printing area) or plainly for a file or pipe.
#include "screen.h"

#include <algorithm>

#include "escapes.h"
#include "utf8.h"

namespace toolkit::detail {

namespace {

// Fewer rows leave no room for a printing area above the bottom row.
constexpr int fewestrowsforarea = 3;

}  // namespace

bool screenmodel::begin(host::host& console) {
  bool resized = false;
  if (!known_) {
    known_ = true;
    terminal_ = console.outputisterminal();
    console.takeresize();
    setsize(terminal_ ? console.screen() : host::screensize{});
    row_ = terminal_ ? rows_ : 1;
  } else if (console.takeresize() && terminal_) {
    setsize(console.screen());
    resized = true;
    ++resizes_;
    areaset_ = false;
  }
  if (terminal_ && !areaset_) {
    areaset_ = true;
    if (rows_ >= fewestrowsforarea) out_ += escape::setarea(arealast_);
  }
  return resized;
}

void screenmodel::setsize(host::screensize size) {
  columns_ = size.columns > 0 ? size.columns : host::doscolumns;
  rows_ = size.rows > 0 ? size.rows : host::dosrows;
  arealast_ = rows_ >= fewestrowsforarea ? rows_ - 1 : rows_;
  row_ = std::clamp(row_, 1, rows_);
  column_ = std::clamp(column_, 1, columns_ + 1);
}

void screenmodel::finish(host::host& console) {
  if (out_.empty()) return;
  console.output(out_);
  out_.clear();
}

void screenmodel::item(std::string_view text) {
  int left = columns_ - column_ + 1;
  if (!text.empty() && column_ != 1 && static_cast<int>(charactercount(text)) > left) lineend();
  characters(text);
}

void screenmodel::characters(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = characterlength(text, at);
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte == 7) {
      bell();
    } else {
      if (column_ > columns_) lineend();
      // A control character from a file would be taken by the terminal as a command.
      if (byte < 32 || byte == 127) {
        out_ += '?';
      } else {
        out_ += text.substr(at, length);
      }
      ++column_;
    }
    at += length;
  }
}

void screenmodel::lineend() {
  column_ = 1;
  if (!terminal_) {
    out_ += '\n';
    ++row_;
    return;
  }
  if (row_ > arealast_) {
    // The bottom row, where a child program may leave the cursor, counts as the last row of the
    // area: the area scrolls and the bottom row keeps its content.
    out_ += escape::moveto(arealast_, 1) + "\n";
    row_ = arealast_;
    ++scrolls_;
  } else if (row_ == arealast_) {
    out_ += "\r\n";
    ++scrolls_;
  } else {
    out_ += "\r\n";
    ++row_;
  }
}

void screenmodel::bell() {
  if (terminal_) out_ += '\a';
}

void screenmodel::clear() {
  if (terminal_) {
    eraserows(1, arealast_);
    out_ += escape::home;
    row_ = 1;
  } else if (column_ != 1) {
    out_ += '\n';
  }
  column_ = 1;
}

void screenmodel::erasetorowend() {
  if (terminal_) out_ += escape::erasetorowend;
}

// Row by row: an erase in display ignores the scroll region on real terminals and would take the
// bottom row with it.
void screenmodel::eraserows(int first, int last) {
  if (!terminal_) return;
  for (int row = first; row <= last; ++row) {
    out_ += escape::moveto(row, 1);
    out_ += escape::erasetorowend;
  }
}

void screenmodel::moveto(int row, int column) {
  if (!terminal_) return;
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
  out_ += escape::moveto(row_, column_);
}

void screenmodel::place(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
}

}  // namespace toolkit::detail
