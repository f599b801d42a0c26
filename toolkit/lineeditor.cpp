// The keys of the typed line. Besides the keys every user knows (characters, Backspace, Del,
// Left, Right, Home, End, Ins, Esc to clear), Ctrl-Left and Ctrl-Right move by words and
// Ctrl-End deletes to the end of the text. Tab and every other key is refused with the bell.
#include "lineeditor.h"

#include "keytable.h"
#include "utf8.h"

namespace toolkit::detail {

namespace {

bool isblank(char c) {
  return c == ' ';
}

}  // namespace

lineeditor::response lineeditor::press(const text& key) {
  if (key.empty()) return {outcome::editing, true};
  response result;
  if (key.size() >= 2 && key[0] == '\0') {
    result = withscancode(static_cast<unsigned char>(key[1]));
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
    case keycode::enter:
      return {outcome::entered};
    case keycode::ctrlc:
      return {outcome::broken};
    case keycode::escape:
      buffer_.clear();
      cursor_ = 0;
      return {};
    case keycode::backspace:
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

lineeditor::response lineeditor::withscancode(unsigned char scanned) {
  switch (scanned) {
    case keycode::ctrlbreak:
      return {outcome::broken};
    case scancode(extended::left):
      cursor_ = previouscharacter(buffer_, cursor_);
      return {};
    case scancode(extended::right):
      if (cursor_ < buffer_.size()) cursor_ += characterlength(buffer_, cursor_);
      return {};
    case scancode(extended::home):
      cursor_ = 0;
      return {};
    case scancode(extended::end):
      cursor_ = buffer_.size();
      return {};
    case scancode(extended::insert):
      insert_ = !insert_;
      return {};
    case scancode(extended::del):
      if (cursor_ < buffer_.size()) buffer_.erase(cursor_, characterlength(buffer_, cursor_));
      return {};
    case scancode(extended::left, modifier::ctrl):
      wordleft();
      return {};
    case scancode(extended::right, modifier::ctrl):
      wordright();
      return {};
    case scancode(extended::end, modifier::ctrl):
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
