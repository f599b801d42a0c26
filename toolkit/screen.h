// The screen model: where the cursor stands, the size, the printing area (every row but the
// last), and the printing rules (line-fit rule, characters, line end, bell). Each output call
// builds its bytes in one buffer that is written at once. On a terminal the printing area is a
// scroll region, so that the bottom row keeps its content; to anything else the same text goes
// plainly, laid out on the 80 columns of the DOS screen, with "\n" line ends and no control
// characters.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"

namespace toolkit::detail {

class screenmodel {
 public:
  // Before each output: learns the output mode and the size at first and after the terminal
  // was resized, and sets the printing area where it is not set. True after a resize.
  bool begin(host::host& console);
  // Writes what the call built, in one piece.
  void finish(host::host& console);

  // The item by the line-fit rule: a line end first when it does not fit in what is left of
  // the line and the cursor is not in column 1.
  void item(std::string_view text);
  // Characters at the cursor; code 7 sounds the bell, other control characters show as '?'.
  void characters(std::string_view text);
  void lineend();
  void bell();
  // Clears the printing area, row by row, and puts the cursor home; the bottom row keeps what
  // stands on it.
  void clear();
  // Terminal only: puts the cursor there (the row within the screen).
  void moveto(int row, int column);
  // Where the terminal says its cursor stands.
  void place(int row, int column);
  // The printing area is to be set again before the next output (after a child program).
  void forgetarea() { areaset_ = false; }

  bool terminal() const { return terminal_; }
  int row() const { return row_; }
  // The column of the next character; columns() + 1 after a character in the last column.
  int column() const { return column_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The last row of the printing area.
  int arealast() const { return arealast_; }
  // How often the printing area has scrolled, so that a text shown on it can be found again.
  long scrolls() const { return scrolls_; }
  // How often the terminal has changed its size, so that a text shown on it is drawn anew.
  long resizes() const { return resizes_; }
  // Terminal only: erases from the cursor to the end of its row; the rows first to last whole
  // (the cursor is then to be placed again).
  void erasetorowend();
  void eraserows(int first, int last);

 private:
  void setsize(host::screensize size);

  std::string out_;
  bool known_ = false;
  bool terminal_ = false;
  bool areaset_ = false;
  int columns_ = host::doscolumns;
  int rows_ = host::dosrows;
  int arealast_ = host::dosrows - 1;
  // Until the screen is cleared the row is not known; taking it for the bottom row makes the
  // first line end scroll the area, which never writes over what stands there.
  int row_ = host::dosrows;
  int column_ = 1;
  long scrolls_ = 0;
  long resizes_ = 0;
};

}  // namespace toolkit::detail
