// The key decoder: the sequences of xterm, VT220, the linux console, rxvt and tmux/screen in
// both cursor-key modes and with xterm modifier parameters, mapped to the keys of the DOS
// keyboard (code 0 and the scan code of the extended key, or the character of an ordinary key).
#include "keydecoder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "utf8.h"

namespace toolkit::detail {

namespace {

constexpr unsigned char escape = 0x1b;
// A sequence longer than this is not one the decoder knows; it is swallowed.
constexpr std::size_t longestsequence = 32;

// The modifier of an xterm parameter (1 + shift 1, alt 2, ctrl 4, meta 8), reduced to the one
// that picks the DOS key.
enum class modifier { none, shift, alt, ctrl };

modifier frommodifierparameter(int value) {
  if (value < 2) return modifier::none;
  int bits = value - 1;
  if ((bits & 4) != 0) return modifier::ctrl;
  if ((bits & (2 | 8)) != 0) return modifier::alt;
  if ((bits & 1) != 0) return modifier::shift;
  return modifier::none;
}

// The scan code of a cursor, editing or function key with a modifier, as the DOS keyboard gave
// it; 0 when that combination gives no key.
unsigned char withmodifier(unsigned char plain, modifier held) {
  struct row {
    unsigned char plain, shift, ctrl, alt;
  };
  static constexpr row table[] = {
      {scan::home, scan::home, 119, 151},
      {scan::up, scan::up, 141, 152},
      {scan::pageup, scan::pageup, 132, 153},
      {scan::left, scan::left, 115, 155},
      {scan::right, scan::right, 116, 157},
      {scan::end, scan::end, 117, 159},
      {scan::down, scan::down, 145, 160},
      {scan::pagedown, scan::pagedown, 118, 161},
      {scan::insert, scan::insert, 146, 162},
      {scan::del, scan::del, 147, 163},
      {scan::f11, 135, 137, 139},
      {scan::f12, 136, 138, 140},
  };
  if (plain >= scan::f1 && plain < scan::f1 + 10) {
    switch (held) {
      case modifier::none:
        return plain;
      case modifier::shift:
        return plain + 25;
      case modifier::ctrl:
        return plain + 35;
      case modifier::alt:
        return plain + 45;
    }
  }
  for (const auto& keys : table) {
    if (keys.plain != plain) continue;
    switch (held) {
      case modifier::none:
        return keys.plain;
      case modifier::shift:
        return keys.shift;
      case modifier::ctrl:
        return keys.ctrl;
      case modifier::alt:
        return keys.alt;
    }
  }
  return plain;
}

// Alt and a character: the scan code of the DOS Alt key, 0 for a character without one.
unsigned char altscan(unsigned char character) {
  static constexpr std::string_view toprow = "qwertyuiop";
  static constexpr std::string_view homerow = "asdfghjkl";
  static constexpr std::string_view bottomrow = "zxcvbnm";
  unsigned char lower = character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
  if (auto at = toprow.find(static_cast<char>(lower)); at != std::string_view::npos) return 16 + at;
  if (auto at = homerow.find(static_cast<char>(lower)); at != std::string_view::npos)
    return 30 + at;
  if (auto at = bottomrow.find(static_cast<char>(lower)); at != std::string_view::npos)
    return 44 + at;
  if (character >= '1' && character <= '9') return 120 + (character - '1');
  switch (character) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    case 8:
    case 127:
      return 14;
    case '\t':
      return 165;
    case '\r':
      return 28;
    case escape:
      return 1;
    default:
      return 0;
  }
}

// One byte that stands for itself: Backspace is code 8 whichever the terminal sends; Ctrl-Space
// (code 0) is the extended key of Ctrl-2, as on DOS.
text ordinarykey(unsigned char byte) {
  if (byte == 127) return chr(8);
  if (byte == 0) return extendedkey(3);
  return chr(byte);
}

// What a held run of bytes comes to: not yet decidable, or `used` bytes giving at most one event.
struct parsed {
  bool complete = false;
  std::size_t used = 0;
  std::optional<keyevent> event;
  // A sequence too long to be one the decoder knows: the rest of it, up to its final byte, is
  // dropped as it comes.
  bool skiprest = false;
};

parsed incomplete() {
  return {};
}
parsed swallowed(std::size_t used) {
  return {true, used, std::nullopt};
}
parsed gives(std::size_t used, text key) {
  return {true, used, keyevent{keyevent::key, key}};
}
parsed overlong(std::size_t used) {
  return {true, used, std::nullopt, true};
}
parsed givesscan(std::size_t used, unsigned char scancode) {
  return scancode == 0 ? swallowed(used) : gives(used, extendedkey(scancode));
}

// No key or reply of a terminal carries a larger number; a longer run of digits makes the
// sequence one that the decoder does not know.
constexpr int largestparameter = 99999;

struct parameters {
  int values[4] = {0, 0, 0, 0};
  int count = 0;
  char marker = 0;  // '?' or '>' of a terminal reply
  bool toolarge = false;
  int at(int index, int fallback) const {
    return index < count && values[index] != 0 ? values[index] : fallback;
  }
};

parameters readparameters(std::string_view body) {
  parameters read;
  bool any = false;
  for (char c : body) {
    if (c == '?' || c == '>' || c == '<' || c == '=') {
      read.marker = c;
    } else if (c == ';' || c == ':') {
      if (read.count < 4) ++read.count;
      any = false;
    } else if (c >= '0' && c <= '9' && read.count < 4) {
      int& value = read.values[read.count];
      if (value > (largestparameter - (c - '0')) / 10) {
        read.toolarge = true;
      } else {
        value = value * 10 + (c - '0');
      }
      any = true;
    }
  }
  if ((any || read.count > 0) && read.count < 4) ++read.count;
  return read;
}

// The plain scan code of a cursor or function key named by the final byte of ESC [ or ESC O.
unsigned char cursorfinal(char final) {
  switch (final) {
    case 'A':
      return scan::up;
    case 'B':
      return scan::down;
    case 'C':
      return scan::right;
    case 'D':
      return scan::left;
    case 'H':
      return scan::home;
    case 'F':
      return scan::end;
    case 'P':
      return scan::f1;
    case 'Q':
      return scan::f1 + 1;
    case 'R':
      return scan::f1 + 2;
    case 'S':
      return scan::f1 + 3;
    default:
      return 0;
  }
}

// The key of ESC [ number ~ (VT220, linux console, rxvt, xterm editing and function keys).
unsigned char tildekey(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan::home;
    case 2:
      return scan::insert;
    case 3:
      return scan::del;
    case 4:
    case 8:
      return scan::end;
    case 5:
      return scan::pageup;
    case 6:
      return scan::pagedown;
    case 23:
      return scan::f11;
    case 24:
      return scan::f12;
    default:
      break;
  }
  if (number >= 11 && number <= 15) return scan::f1 + (number - 11);
  if (number >= 17 && number <= 21) return scan::f1 + 5 + (number - 17);
  return 0;
}

// F13 to F20 of VT220 and rxvt are Shift-F3 to Shift-F10.
unsigned char shiftedfunctionkey(int number) {
  switch (number) {
    case 25:
      return 86;
    case 26:
      return 87;
    case 28:
      return 88;
    case 29:
      return 89;
    case 31:
      return 90;
    case 32:
      return 91;
    case 33:
      return 92;
    case 34:
      return 93;
    default:
      return 0;
  }
}

// A character with modifiers, as xterm's modifyOtherKeys (ESC [ 27 ; m ; c ~) and the CSI u
// form report it.
parsed characterwithmodifier(std::size_t used, int character, int modifierparameter) {
  if (character <= 0 || character > 255) return swallowed(used);
  auto held = frommodifierparameter(modifierparameter);
  auto byte = static_cast<unsigned char>(character);
  if (held == modifier::ctrl) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= '@' && byte <= '_'))
      return gives(used, chr(byte & 0x1f));
    return gives(used, ordinarykey(byte));
  }
  if (held == modifier::alt) return givesscan(used, altscan(byte));
  return gives(used, ordinarykey(byte));
}

parsed controlsequence(std::string_view held, bool expectreport) {
  // ESC [ [ A to ESC [ [ E: F1 to F5 of the linux console.
  if (held.size() >= 3 && held[2] == '[') {
    if (held.size() == 3) return incomplete();
    char letter = held[3];
    if (letter >= 'A' && letter <= 'E') return givesscan(4, scan::f1 + (letter - 'A'));
    return swallowed(4);
  }
  std::size_t at = 2;
  while (at < held.size()) {
    auto byte = static_cast<unsigned char>(held[at]);
    // rxvt ends its modified editing keys with $ (Shift), ^ (Ctrl) or @ (Ctrl-Shift).
    bool final = (byte >= 0x40 && byte <= 0x7e) || byte == '$';
    if (final) break;
    if (byte < 0x20 || byte > 0x3f) return swallowed(at);  // a broken sequence: drop what came
    ++at;
  }
  if (at == held.size())
    return held.size() > longestsequence ? overlong(held.size()) : incomplete();
  std::size_t used = at + 1;
  char final = held[at];
  auto values = readparameters(held.substr(2, at - 2));
  if (values.toolarge) return swallowed(used);
  if (values.marker != 0) {
    if (final == 'c') return {true, used, keyevent{keyevent::attributes, {}}};
    return swallowed(used);
  }
  if (final == 'R' && expectreport && values.count == 2) {
    return {true, used, keyevent{keyevent::cursorreport, {}, values.at(0, 1), values.at(1, 1)}};
  }
  if (auto plain = cursorfinal(final); plain != 0) {
    return givesscan(used, withmodifier(plain, frommodifierparameter(values.at(1, 1))));
  }
  switch (final) {
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift and a cursor key
      return givesscan(used, cursorfinal(static_cast<char>(final - 'a' + 'A')));
    case 'Z':  // Shift-Tab
      return givesscan(used, 15);
    case 'u':
      return characterwithmodifier(used, values.at(0, 0), values.at(1, 1));
    case '~':
    case '^':
    case '$':
    case '@': {
      int number = values.at(0, 0);
      if (final == '~' && number == 27) {
        return characterwithmodifier(used, values.at(2, 0), values.at(1, 1));
      }
      modifier held = final == '~'   ? frommodifierparameter(values.at(1, 1))
                      : final == '$' ? modifier::shift
                                     : modifier::ctrl;
      if (auto shifted = shiftedfunctionkey(number); shifted != 0) return givesscan(used, shifted);
      auto plain = tildekey(number);
      if (plain == 0) return swallowed(used);
      return givesscan(used, withmodifier(plain, held));
    }
    default:
      return swallowed(used);
  }
}

parsed singleshift(std::string_view held) {
  std::size_t at = 2;
  while (at < held.size() && ((held[at] >= '0' && held[at] <= '9') || held[at] == ';')) ++at;
  if (at == held.size())
    return held.size() > longestsequence ? overlong(held.size()) : incomplete();
  std::size_t used = at + 1;
  char final = held[at];
  auto values = readparameters(held.substr(2, at - 2));
  if (values.toolarge) return swallowed(used);
  // ESC O 5 D and ESC O 1 ; 5 D both carry the modifier last.
  int modifierparameter = values.count >= 2 ? values.at(1, 1) : values.at(0, 1);
  if (auto plain = cursorfinal(final); plain != 0) {
    return givesscan(used, withmodifier(plain, frommodifierparameter(modifierparameter)));
  }
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl and a cursor key
    return givesscan(
        used, withmodifier(cursorfinal(static_cast<char>(final - 'a' + 'A')), modifier::ctrl));
  }
  if (final >= 'p' && final <= 'y') return gives(used, chr('0' + (final - 'p')));
  switch (final) {
    case 'M':
      return gives(used, chr('\r'));
    case 'j':
      return gives(used, chr('*'));
    case 'k':
      return gives(used, chr('+'));
    case 'l':
      return gives(used, chr(','));
    case 'm':
      return gives(used, chr('-'));
    case 'n':
      return gives(used, chr('.'));
    case 'o':
      return gives(used, chr('/'));
    case 'X':
      return gives(used, chr('='));
    default:
      return swallowed(used);
  }
}

// A character of one byte, or of several when they form a whole UTF-8 sequence; a byte that
// begins no well-formed sequence is a key of its own.
parsed character(std::string_view held, bool isquiet) {
  auto first = static_cast<unsigned char>(held[0]);
  std::size_t length = utf8length(first);
  std::size_t have = std::min(held.size(), length);
  if (length == 1 || !utf8prefix(held.substr(0, have))) return gives(1, ordinarykey(first));
  if (have < length) return isquiet ? gives(1, ordinarykey(first)) : incomplete();
  return gives(length, text(held.substr(0, length)));
}

parsed parse(std::string_view held, bool isquiet, bool expectreport) {
  auto first = static_cast<unsigned char>(held[0]);
  if (first != escape) return character(held, isquiet);
  if (held.size() == 1) return isquiet ? gives(1, chr(escape)) : incomplete();
  auto second = static_cast<unsigned char>(held[1]);
  if (second == '[' || second == 'O') {
    if (held.size() == 2) {
      return isquiet ? givesscan(2, altscan(second)) : incomplete();
    }
    parsed sequence = second == '[' ? controlsequence(held, expectreport) : singleshift(held);
    if (!sequence.complete && isquiet) return swallowed(held.size());
    return sequence;
  }
  if (second == escape) {
    // Esc before a sequence: Alt and that key (rxvt sends Alt-Up so); otherwise a lone Esc.
    if (held.size() == 2) return isquiet ? gives(1, chr(escape)) : incomplete();
    auto third = static_cast<unsigned char>(held[2]);
    if (third != '[' && third != 'O') return gives(1, chr(escape));
    parsed inner = parse(held.substr(1), isquiet, false);
    if (!inner.complete) return inner;
    inner.used += 1;
    if (inner.event && inner.event->keytext.size() == 2) {
      auto plain = static_cast<unsigned char>(inner.event->keytext[1]);
      inner.event->keytext = extendedkey(withmodifier(plain, modifier::alt));
    }
    return inner;
  }
  if (auto alt = altscan(second); alt != 0) return givesscan(2, alt);
  // Esc and a character without an Alt key: the Esc, and the character on its own.
  return gives(1, chr(escape));
}

}  // namespace

void keydecoder::feed(unsigned char byte, std::vector<keyevent>& events) {
  if (skipping_) {
    bool parameterbyte = byte >= 0x20 && byte <= 0x3f;
    bool finalbyte = byte >= 0x40 && byte <= 0x7e;
    skipping_ = parameterbyte;
    if (parameterbyte || finalbyte) return;
  }
  held_ += static_cast<char>(byte);
  decode(false, events);
}

void keydecoder::quiet(std::vector<keyevent>& events) {
  skipping_ = false;
  decode(true, events);
}

void keydecoder::decode(bool isquiet, std::vector<keyevent>& events) {
  while (!held_.empty()) {
    parsed result = parse(held_, isquiet, expectreport_);
    if (!result.complete) return;
    held_.erase(0, result.used);
    if (result.skiprest) skipping_ = true;
    if (result.event) events.push_back(*result.event);
  }
}

}  // namespace toolkit::detail
