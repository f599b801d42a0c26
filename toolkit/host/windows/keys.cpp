// Console key events into xterm key sequences.
#include "host/windows/keys.h"

namespace toolkit::host::windows {

namespace {

struct sequence {
  WORD scan;
  const char* plain;  // the sequence without modifiers
  const char* stem;   // CSI stem of the modified form: CSI stem ; m final
  char final;
};

// Scan codes of the keys that carry no character.
constexpr sequence extended[] = {
    {71, "\x1b[H", "1", 'H'},    {72, "\x1b[A", "1", 'A'},    {73, "\x1b[5~", "5", '~'},
    {75, "\x1b[D", "1", 'D'},    {77, "\x1b[C", "1", 'C'},    {79, "\x1b[F", "1", 'F'},
    {80, "\x1b[B", "1", 'B'},    {81, "\x1b[6~", "6", '~'},   {82, "\x1b[2~", "2", '~'},
    {83, "\x1b[3~", "3", '~'},   {59, "\x1bOP", "1", 'P'},    {60, "\x1bOQ", "1", 'Q'},
    {61, "\x1bOR", "1", 'R'},    {62, "\x1bOS", "1", 'S'},    {63, "\x1b[15~", "15", '~'},
    {64, "\x1b[17~", "17", '~'}, {65, "\x1b[18~", "18", '~'}, {66, "\x1b[19~", "19", '~'},
    {67, "\x1b[20~", "20", '~'}, {68, "\x1b[21~", "21", '~'}, {87, "\x1b[23~", "23", '~'},
    {88, "\x1b[24~", "24", '~'},
};

constexpr DWORD altkeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD ctrlkeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// The character of a key that some consoles (wine's) give without one: Esc, Enter, Backspace,
// Tab, and Ctrl with a letter. 0 for the others.
unsigned char impliedcharacter(WORD key, bool ctrl) {
  switch (key) {
    case VK_ESCAPE:
      return 27;
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return 8;
    case VK_TAB:
      return '\t';
    default:
      if (ctrl && key >= 'A' && key <= 'Z') return static_cast<unsigned char>(key - 'A' + 1);
      return 0;
  }
}

}  // namespace

void keybytes(const KEY_EVENT_RECORD& key, std::string& bytes) {
  if (!key.bKeyDown) return;
  DWORD state = key.dwControlKeyState;
  bool shift = (state & SHIFT_PRESSED) != 0;
  bool ctrl = (state & ctrlkeys) != 0;
  bool alt = (state & altkeys) != 0;
  // AltGr comes as right Alt with left Ctrl, and gives its character plainly.
  bool altgr = (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
  WORD repeat = key.wRepeatCount == 0 ? 1 : key.wRepeatCount;
  std::string one;

  auto character = static_cast<unsigned char>(key.uChar.AsciiChar);
  if (character == 0) character = impliedcharacter(key.wVirtualKeyCode, ctrl);
  if (key.wVirtualKeyCode == VK_CANCEL) {
    one = "\x03";  // Ctrl-Break typed: the break key, as Ctrl-C
  } else if (key.wVirtualKeyCode == VK_TAB && shift) {
    one = "\x1b[Z";
  } else if (character != 0) {
    if (alt && !altgr) one = "\x1b";
    one += static_cast<char>(character);
  } else {
    for (const auto& entry : extended) {
      if (entry.scan != key.wVirtualScanCode) continue;
      int modifier = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
      if (modifier == 1)
        one = entry.plain;
      else
        one = std::string("\x1b[") + entry.stem + ";" + std::to_string(modifier) + entry.final;
      break;
    }
  }
  for (WORD i = 0; i < repeat; ++i) bytes += one;
}

}  // namespace toolkit::host::windows
