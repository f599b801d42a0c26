// The text sequences that the screen model writes (cursor moves, erasing, the scroll region of
// the printing area, the cursor and attribute queries, the bell), carried out on a Windows
// console screen buffer through the console API. Rows and columns count from 1 inside the
// console window. A sequence split across writes is kept until it is complete.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "host/host.h"

namespace toolkit::host::windows {

class consoleoutput {
 public:
  // Carries out `bytes` on the console `screen`; what a query asks is appended to `replies`,
  // as a terminal would answer it on its input.
  void write(HANDLE screen, std::string_view bytes, std::string& replies);
  // A new console or one that a child program used: the scroll region is forgotten.
  void reset();

 private:
  struct window {
    SHORT left = 0;
    SHORT top = 0;
    int columns = doscolumns;
    int rows = dosrows;
    WORD attributes = 0;
  };

  void printable(char c);
  void linefeed();
  void control(std::string_view sequence, std::string& replies);
  void escape(char final);
  void erase(int fromrow, int fromcolumn, int torow, int tocolumn);
  void scrollup(int top, int bottom);
  void flushtext();
  COORD at(int row, int column) const;

  HANDLE screen_ = INVALID_HANDLE_VALUE;
  window window_;
  int row_ = 1;
  int column_ = 1;
  bool wrapnext_ = false;
  int top_ = 0;  // the scroll region; 0 when none is set
  int bottom_ = 0;
  int savedrow_ = 1;
  int savedcolumn_ = 1;
  std::string sequence_;  // an escape sequence begun
  std::string text_;      // characters waiting to be written at textrow_, textcolumn_
  int textrow_ = 1;
  int textcolumn_ = 1;
};

}  // namespace toolkit::host::windows
