// The keys of the typed line. Besides the keys every user knows (characters, Backspace, Del,
// Left, Right, Home, End, Ins, Esc to clear), Ctrl-Left and Ctrl-Right move by words and
// Ctrl-End deletes to the end of the text. Tab and every other key is refused with the bell.
#include "lineeditor.h"

#include "keydecoder.h"
#include "utf8.h"

namespace toolkit::detail {

namespace {

constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;
constexpr unsigned char backspace = 8;
constexpr unsigned char ctrlc = 3;

bool isblank(char c) {
  return c == ' ';
}

}  // namespace

lineeditor::response lineeditor::press(const text& key) {
  if (key.empty()) return {outcome::editing, true};
  response result;
  if (key.size() >= 2 && key[0] == '\0') {
    result = extended(static_cast<unsigned char>(key[1]));
  } else if (key.size() >= 2) {
    result = put(key);
  } else {
    result = character(static_cast<unsigned char>(key[0]));
  }
  // Single bytes typed or deleted beside each other can come to form one character: the cursor
  // never stands inside it.
  cursor_ = nextboundary(buffer_, cursor_);
  return result;
}

std::size_t lineeditor::cursorcolumn() const {
  return charactercount(std::string_view(buffer_).substr(0, cursor_));
}

lineeditor::response lineeditor::character(unsigned char code) {
  switch (code) {
    case enter:
      return {outcome::entered};
    case ctrlc:
      return {outcome::broken};
    case escape:
      buffer_.clear();
      cursor_ = 0;
      return {};
    case backspace:
      if (cursor_ > 0) {
        std::size_t before = previouscharacter(buffer_, cursor_);
        buffer_.erase(before, cursor_ - before);
        cursor_ = before;
      }
      return {};
    default:
      break;
  }
  if (code < 32) return {outcome::editing, true};
  return put(chr(code));
}

// One character, of one byte or several, at the cursor; the limit counts bytes.
lineeditor::response lineeditor::put(const text& character) {
  bool overwrite = !insert_ && cursor_ < buffer_.size();
  std::size_t replaced = overwrite ? characterlength(buffer_, cursor_) : 0;
  if (buffer_.size() - replaced + character.size() > longest) return {outcome::editing, true};
  buffer_.replace(cursor_, replaced, character);
  cursor_ += character.size();
  return {};
}

lineeditor::response lineeditor::extended(unsigned char scancode) {
  switch (scancode) {
    case 0:  // Ctrl-Break
      return {outcome::broken};
    case scan::left:
      cursor_ = previouscharacter(buffer_, cursor_);
      return {};
    case scan::right:
      if (cursor_ < buffer_.size()) cursor_ += characterlength(buffer_, cursor_);
      return {};
    case scan::home:
      cursor_ = 0;
      return {};
    case scan::end:
      cursor_ = buffer_.size();
      return {};
    case scan::insert:
      insert_ = !insert_;
      return {};
    case scan::del:
      if (cursor_ < buffer_.size()) buffer_.erase(cursor_, characterlength(buffer_, cursor_));
      return {};
    case scan::ctrlleft:
      wordleft();
      return {};
    case scan::ctrlright:
      wordright();
      return {};
    case scan::ctrlend:
      buffer_.erase(cursor_);
      return {};
    default:
      return {outcome::editing, true};
  }
}

// To the start of the word before the cursor.
void lineeditor::wordleft() {
  while (cursor_ > 0 && isblank(buffer_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && !isblank(buffer_[cursor_ - 1])) --cursor_;
}

// To the start of the next word.
void lineeditor::wordright() {
  while (cursor_ < buffer_.size() && !isblank(buffer_[cursor_])) ++cursor_;
  while (cursor_ < buffer_.size() && isblank(buffer_[cursor_])) ++cursor_;
}

}  // namespace toolkit::detail
