// The key decoder: the sequences of xterm, VT220, the linux console, rxvt and tmux/screen in
// both cursor-key modes and with xterm modifier parameters, mapped to the keys of the DOS
// keyboard (code 0 and the scan code of the extended key, or the character of an ordinary key).
// A sequence is first read (its parameters and final byte), then looked up in the tables below.
#include "keydecoder.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "utf8.h"

namespace toolkit::detail {

namespace {

constexpr unsigned char escape = keycode::escape;
// A sequence longer than this is not one the decoder knows; it is swallowed.
constexpr std::size_t longestsequence = 32;
// No key or reply of a terminal carries a larger number; a longer run of digits makes the
// sequence one that the decoder does not know.
constexpr int largestparameter = 99999;

// --- the terminals' sequences as data

// ESC [ or ESC O and a final letter: the cursor keys and F1 to F4.
struct finalkey {
  char final;
  extended key;
};
constexpr finalkey cursorfinals[] = {
    {'A', extended::up},   {'B', extended::down}, {'C', extended::right}, {'D', extended::left},
    {'H', extended::home}, {'F', extended::end},  {'P', extended::f1},    {'Q', extended::f2},
    {'R', extended::f3},   {'S', extended::f4},
};

// ESC [ number ~ of VT220, the linux console, rxvt and xterm.
struct numberkey {
  int number;
  extended key;
};
constexpr numberkey tildenumbers[] = {
    {1, extended::home}, {7, extended::home}, {2, extended::insert}, {3, extended::del},
    {4, extended::end},  {8, extended::end},  {5, extended::pageup}, {6, extended::pagedown},
    {11, extended::f1},  {12, extended::f2},  {13, extended::f3},    {14, extended::f4},
    {15, extended::f5},  {17, extended::f6},  {18, extended::f7},    {19, extended::f8},
    {20, extended::f9},  {21, extended::f10}, {23, extended::f11},   {24, extended::f12},
};
// F13 to F20 of VT220 and rxvt, which are Shift-F3 to Shift-F10.
constexpr numberkey shiftedfunctionnumbers[] = {
    {25, extended::f3}, {26, extended::f4}, {28, extended::f5}, {29, extended::f6},
    {31, extended::f7}, {32, extended::f8}, {33, extended::f9}, {34, extended::f10},
};

// ESC [ [ letter: F1 to F5 of the linux console.
constexpr finalkey linuxfunctionkeys[] = {
    {'A', extended::f1}, {'B', extended::f2}, {'C', extended::f3},
    {'D', extended::f4}, {'E', extended::f5},
};

// ESC O and a final: the keypad in application mode, as the characters of its keys.
struct finalcharacter {
  char final;
  char character;
};
constexpr finalcharacter keypadfinals[] = {
    {'M', '\r'}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'},
    {'o', '/'},  {'X', '='}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},  {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

template <std::size_t count>
std::optional<extended> keyoffinal(const finalkey (&table)[count], char final) {
  for (const auto& entry : table)
    if (entry.final == final) return entry.key;
  return std::nullopt;
}

template <std::size_t count>
std::optional<extended> keyofnumber(const numberkey (&table)[count], int number) {
  for (const auto& entry : table)
    if (entry.number == number) return entry.key;
  return std::nullopt;
}

// The modifier of an xterm parameter (1 + shift 1, alt 2, ctrl 4, meta 8).
modifier frommodifierparameter(int value) {
  if (value < 2) return modifier::none;
  int bits = value - 1;
  if ((bits & 4) != 0) return modifier::ctrl;
  if ((bits & (2 | 8)) != 0) return modifier::alt;
  if ((bits & 1) != 0) return modifier::shift;
  return modifier::none;
}

// The extended key whose plain scan code this is.
std::optional<extended> fromscancode(unsigned char plain) {
  for (const auto& keys : extendedkeys)
    if (keys.plain == plain) return keys.key;
  return std::nullopt;
}

// One byte that stands for itself: Backspace is code 8 whichever the terminal sends; Ctrl-Space
// (code 0) is the extended key of Ctrl-2, as on DOS.
text ordinarykey(unsigned char byte) {
  if (byte == keycode::del) return chr(keycode::backspace);
  if (byte == 0) return extendedkey(scan::ctrl2);
  return chr(byte);
}

// --- what a held run of bytes comes to

// Not yet decidable, or `used` bytes giving at most one event.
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
parsed giveskey(std::size_t used, extended key, modifier held) {
  return givesscan(used, scancode(key, held));
}

// --- reading a sequence

struct parameters {
  int values[4] = {0, 0, 0, 0};
  int count = 0;
  char marker = 0;  // '?' or '>' of a terminal reply
  bool toolarge = false;
  int at(int index, int fallback) const {
    return index < count && values[index] != 0 ? values[index] : fallback;
  }
};

// The numbers between ESC [ and the final byte, read the way terminals mean them: an empty number
// and 0 both stand for the default (at() gives the fallback for either); a colon separates like
// a semicolon, so that the sub-parameters of the newer key reports count as parameters; only the
// first four are kept, as no key needs more; a number too large for any key marks the sequence,
// which is then dropped whole rather than read as some other key; and a private marker (? > < =)
// may stand anywhere, only that there is one counts.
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

// A sequence read from the held bytes: its parameters and final byte once it is whole.
struct sequence {
  enum state { incomplete, whole, broken, overlong } status = incomplete;
  std::size_t used = 0;
  char final = 0;
  parameters values;
};

// ESC [ or ESC O, then parameter bytes that `isparameter` accepts, then the final byte; a byte
// that is neither breaks the sequence off before it.
template <typename accepts, typename ends>
sequence readsequence(std::string_view held, accepts isparameter, ends isfinal) {
  sequence read;
  std::size_t at = 2;
  while (at < held.size()) {
    auto byte = static_cast<unsigned char>(held[at]);
    if (isfinal(byte)) break;
    if (!isparameter(byte)) {
      read.status = sequence::broken;
      read.used = at;
      return read;
    }
    ++at;
  }
  if (at == held.size()) {
    if (held.size() > longestsequence) {
      read.status = sequence::overlong;
      read.used = held.size();
    }
    return read;
  }
  read.status = sequence::whole;
  read.used = at + 1;
  read.final = held[at];
  read.values = readparameters(held.substr(2, at - 2));
  return read;
}

sequence readcontrolsequence(std::string_view held) {
  return readsequence(
      held, [](unsigned char byte) { return byte >= 0x20 && byte <= 0x3f; },
      // rxvt ends its modified editing keys with $ (Shift), ^ (Ctrl) or @ (Ctrl-Shift).
      [](unsigned char byte) { return (byte >= 0x40 && byte <= 0x7e) || byte == '$'; });
}

sequence readsingleshift(std::string_view held) {
  return readsequence(
      held, [](unsigned char byte) { return (byte >= '0' && byte <= '9') || byte == ';'; },
      [](unsigned char byte) { return !((byte >= '0' && byte <= '9') || byte == ';'); });
}

// What a sequence that did not come whole comes to: nothing yet, or dropped.
parsed unfinished(const sequence& read) {
  switch (read.status) {
    case sequence::broken:
      return swallowed(read.used);
    case sequence::overlong:
      return overlong(read.used);
    default:
      return incomplete();
  }
}

// --- mapping a sequence to a key

// A character with modifiers, as xterm's modifyOtherKeys (ESC [ 27 ; m ; c ~) and the CSI u
// form report it.
parsed characterwithmodifier(std::size_t used, int character, int modifierparameter) {
  if (character <= 0 || character > 255) return swallowed(used);
  auto held = frommodifierparameter(modifierparameter);
  auto byte = static_cast<unsigned char>(character);
  if (held == modifier::ctrl) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= '@' && byte <= '_'))
      return gives(used, ordinarykey(byte & 0x1f));
    return gives(used, ordinarykey(byte));
  }
  if (held == modifier::alt) return givesscan(used, altscan(byte));
  return gives(used, ordinarykey(byte));
}

// ESC [ number ~ and rxvt's ESC [ number $, ^ or @.
parsed numberedkey(const sequence& read) {
  int number = read.values.at(0, 0);
  if (read.final == '~' && number == 27) {
    return characterwithmodifier(read.used, read.values.at(2, 0), read.values.at(1, 1));
  }
  if (auto shifted = keyofnumber(shiftedfunctionnumbers, number)) {
    return giveskey(read.used, *shifted, modifier::shift);
  }
  modifier held = read.final == '~'   ? frommodifierparameter(read.values.at(1, 1))
                  : read.final == '$' ? modifier::shift
                                      : modifier::ctrl;
  if (auto key = keyofnumber(tildenumbers, number)) return giveskey(read.used, *key, held);
  return swallowed(read.used);
}

parsed mapcontrolsequence(const sequence& read, bool expectreport) {
  const auto& values = read.values;
  if (values.toolarge) return swallowed(read.used);
  if (values.marker != 0) {
    if (read.final == 'c') return {true, read.used, keyevent{keyevent::attributes, {}}};
    return swallowed(read.used);
  }
  if (read.final == 'R' && expectreport && values.count == 2) {
    return {true, read.used,
            keyevent{keyevent::cursorreport, {}, values.at(0, 1), values.at(1, 1)}};
  }
  if (auto key = keyoffinal(cursorfinals, read.final)) {
    return giveskey(read.used, *key, frommodifierparameter(values.at(1, 1)));
  }
  switch (read.final) {
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift and a cursor key
      return giveskey(read.used, *keyoffinal(cursorfinals, upcase(read.final)), modifier::shift);
    case 'Z':
      return givesscan(read.used, scan::shifttab);
    case 'u':
      return characterwithmodifier(read.used, values.at(0, 0), values.at(1, 1));
    case '~':
    case '^':
    case '$':
    case '@':
      return numberedkey(read);
    default:
      return swallowed(read.used);
  }
}

parsed mapsingleshift(const sequence& read) {
  const auto& values = read.values;
  if (values.toolarge) return swallowed(read.used);
  // ESC O 5 D and ESC O 1 ; 5 D both carry the modifier last.
  int modifierparameter = values.count >= 2 ? values.at(1, 1) : values.at(0, 1);
  if (auto key = keyoffinal(cursorfinals, read.final)) {
    return giveskey(read.used, *key, frommodifierparameter(modifierparameter));
  }
  if (read.final >= 'a' && read.final <= 'd') {  // rxvt: Ctrl and a cursor key
    return giveskey(read.used, *keyoffinal(cursorfinals, upcase(read.final)), modifier::ctrl);
  }
  for (const auto& keypad : keypadfinals)
    if (keypad.final == read.final) return gives(read.used, chr(keypad.character));
  return swallowed(read.used);
}

parsed controlsequence(std::string_view held, bool expectreport) {
  if (held.size() >= 3 && held[2] == '[') {
    if (held.size() == 3) return incomplete();
    if (auto key = keyoffinal(linuxfunctionkeys, held[3])) {
      return giveskey(4, *key, modifier::none);
    }
    return swallowed(4);
  }
  sequence read = readcontrolsequence(held);
  if (read.status != sequence::whole) return unfinished(read);
  return mapcontrolsequence(read, expectreport);
}

parsed singleshift(std::string_view held) {
  sequence read = readsingleshift(held);
  if (read.status != sequence::whole) return unfinished(read);
  return mapsingleshift(read);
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
      auto plain = fromscancode(static_cast<unsigned char>(inner.event->keytext[1]));
      if (plain) inner.event->keytext = extendedkey(*plain, modifier::alt);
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
