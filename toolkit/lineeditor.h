// The typed-line editor: a pure state machine fed one key text at a time. It holds the buffer
// (at most 255 bytes), the cursor within it and the insert mode; drawing is the caller's. A
// character of several bytes (UTF-8) is one editing unit: typed, deleted and passed over whole.
#pragma once

#include <cstddef>

#include "toolkit/text.h"

namespace toolkit::detail {

class lineeditor {
 public:
  static constexpr std::size_t longest = 255;

  enum class outcome { editing, entered, broken };
  struct response {
    outcome state = outcome::editing;
    bool bell = false;  // the key was refused; nothing changed
  };

  // One key: one character, or code 0 and a scan code.
  response press(const text& key);

  const text& buffer() const { return buffer_; }
  // The byte offset of the cursor in the buffer, always at the start of a character.
  std::size_t cursor() const { return cursor_; }
  // The characters before the cursor: its column within the text.
  std::size_t cursorcolumn() const;
  bool insertmode() const { return insert_; }

 private:
  response character(unsigned char code);
  response put(const text& character);
  response withscancode(unsigned char scanned);
  void wordleft();
  void wordright();

  text buffer_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

}  // namespace toolkit::detail
