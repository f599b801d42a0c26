// Keys: terminal sequences of the common terminals decoded into DOS key texts, split reads, the
// lone Esc, terminal replies kept apart from keys, and pollkey, waitkey and keycode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakeconsole.h"
#include "keydecoder.h"
#include "toolkit/failure.h"
#include "toolkit/keyboard.h"

namespace toolkit {
namespace {

using detail::extendedkey;
using detail::keydecoder;
using detail::keyevent;
using testing::fakeconsole;

// The keys that the bytes give, the input going quiet at the end.
std::vector<text> decode(std::string_view bytes) {
  keydecoder decoder;
  std::vector<keyevent> events;
  for (char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), events);
  decoder.quiet(events);
  std::vector<text> keys;
  for (const auto& event : events) {
    if (event.what == keyevent::key) keys.push_back(event.keytext);
  }
  return keys;
}

text key(unsigned char scancode) {
  return extendedkey(scancode);
}

struct sequencecase {
  const char* terminal;
  const char* bytes;
  text key;
};

TEST(ConsoleKeyDecoding, SequencesOfTheCommonTerminals) {
  const std::vector<sequencecase> cases = {
      {"xterm normal cursor keys", "\x1b[A", key(72)},
      {"xterm normal cursor keys", "\x1b[B", key(80)},
      {"xterm normal cursor keys", "\x1b[C", key(77)},
      {"xterm normal cursor keys", "\x1b[D", key(75)},
      {"xterm application cursor keys", "\x1bOA", key(72)},
      {"xterm application cursor keys", "\x1bOD", key(75)},
      {"xterm Home", "\x1b[H", key(71)},
      {"xterm End", "\x1b[F", key(79)},
      {"xterm application Home", "\x1bOH", key(71)},
      {"xterm application End", "\x1bOF", key(79)},
      {"xterm F1", "\x1bOP", key(59)},
      {"xterm F4", "\x1bOS", key(62)},
      {"xterm F5", "\x1b[15~", key(63)},
      {"xterm F10", "\x1b[21~", key(68)},
      {"xterm F11", "\x1b[23~", key(133)},
      {"xterm F12", "\x1b[24~", key(134)},
      {"xterm Ctrl-Left", "\x1b[1;5D", key(115)},
      {"xterm Ctrl-Right", "\x1b[1;5C", key(116)},
      {"xterm Ctrl-Home", "\x1b[1;5H", key(119)},
      {"xterm Ctrl-End", "\x1b[1;5F", key(117)},
      {"xterm Shift-Up", "\x1b[1;2A", key(72)},
      {"xterm Alt-Down", "\x1b[1;3B", key(160)},
      {"xterm Ctrl-Del", "\x1b[3;5~", key(147)},
      {"xterm Ctrl-PgDn", "\x1b[6;5~", key(118)},
      {"xterm Shift-F1", "\x1b[1;2P", key(84)},
      {"xterm Ctrl-F5", "\x1b[15;5~", key(98)},
      {"xterm Alt-F10", "\x1b[21;3~", key(113)},
      {"xterm Shift-F12", "\x1b[24;2~", key(136)},
      {"xterm Shift-Tab", "\x1b[Z", key(15)},
      {"xterm modifyOtherKeys Ctrl-a", "\x1b[27;5;97~", chr(1)},
      {"CSI u Alt-x", "\x1b[120;3u", key(45)},
      // Ctrl-@ is the character 0, which DOS gives as the extended key of Ctrl-2.
      {"xterm modifyOtherKeys Ctrl-@", "\x1b[27;5;64~", key(3)},
      {"CSI u Ctrl-Shift-@", "\x1b[64;6u", key(3)},
      {"VT220 Ins", "\x1b[2~", key(82)},
      {"VT220 Del", "\x1b[3~", key(83)},
      {"VT220 PgUp", "\x1b[5~", key(73)},
      {"VT220 PgDn", "\x1b[6~", key(81)},
      {"VT220 F1", "\x1b[11~", key(59)},
      {"VT220 F6", "\x1b[17~", key(64)},
      {"VT220 F13 as Shift-F3", "\x1b[25~", key(86)},
      {"linux console Home", "\x1b[1~", key(71)},
      {"linux console End", "\x1b[4~", key(79)},
      {"linux console F1", "\x1b[[A", key(59)},
      {"linux console F5", "\x1b[[E", key(63)},
      {"rxvt Home", "\x1b[7~", key(71)},
      {"rxvt End", "\x1b[8~", key(79)},
      {"rxvt Shift-Up", "\x1b[a", key(72)},
      {"rxvt Ctrl-Left", "\x1bOd", key(115)},
      {"rxvt Ctrl-Del", "\x1b[3^", key(147)},
      {"rxvt Shift-Ins", "\x1b[2$", key(82)},
      {"rxvt Alt-Up", "\x1b\x1b[A", key(152)},
      {"tmux/screen Home", "\x1b[1~", key(71)},
      {"tmux/screen End", "\x1b[4~", key(79)},
      {"keypad application Enter", "\x1bOM", chr('\r')},
      {"keypad application 7", "\x1bOw", chr('7')},
      {"Alt-a",
       "\x1b"
       "a",
       key(30)},
      {"Alt-Q in capitals", "\x1bQ", key(16)},
      {"Alt-m", "\x1bm", key(50)},
      {"Alt-1",
       "\x1b"
       "1",
       key(120)},
      {"Alt-0",
       "\x1b"
       "0",
       key(129)},
      {"Backspace as DEL", "\x7f", chr(8)},
      {"Backspace as BS", "\b", chr(8)},
      {"Enter", "\r", chr(13)},
      {"LF is Ctrl-Enter", "\n", chr(10)},
      {"Ctrl-C is a key", "\x03", chr(3)},
      {"Ctrl-Z is a key", "\x1a", chr(26)},
      {"Ctrl-backslash is a key", "\x1c", chr(28)},
      {"Tab", "\t", chr(9)},
      {"a character of the upper half", "\xe9", chr(0xe9)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), std::vector<text>{c.key}) << c.terminal << ": " << c.bytes + 1;
  }
}

TEST(ConsoleKeyTable, HoldsTheScanCodesOfTheDosKeyboard) {
  using detail::extended;
  using detail::modifier;
  using detail::scancode;
  struct anchor {
    extended key;
    unsigned char plain, shift, ctrl, alt;
  };
  const std::vector<anchor> anchors = {
      {extended::f1, 59, 84, 94, 104},     {extended::f10, 68, 93, 103, 113},
      {extended::f11, 133, 135, 137, 139}, {extended::f12, 134, 136, 138, 140},
      {extended::home, 71, 71, 119, 151},  {extended::up, 72, 72, 141, 152},
      {extended::left, 75, 75, 115, 155},  {extended::pagedown, 81, 81, 118, 161},
      {extended::del, 83, 83, 147, 163},
  };
  for (const auto& a : anchors) {
    SCOPED_TRACE(detail::row(a.key).name);
    EXPECT_EQ(scancode(a.key), a.plain);
    EXPECT_EQ(scancode(a.key, modifier::shift), a.shift);
    EXPECT_EQ(scancode(a.key, modifier::ctrl), a.ctrl);
    EXPECT_EQ(scancode(a.key, modifier::alt), a.alt);
  }
  // Each row stands at the place of its key, and no two keys share a scan code.
  std::vector<unsigned char> seen;
  for (std::size_t i = 0; i < std::size(detail::extendedkeys); ++i) {
    const auto& keys = detail::extendedkeys[i];
    EXPECT_EQ(static_cast<std::size_t>(keys.key), i) << keys.name;
    for (unsigned char code : {keys.plain, keys.ctrl, keys.alt}) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), code), 0) << keys.name << " " << int(code);
      seen.push_back(code);
    }
  }
  const std::vector<std::pair<char, unsigned char>> alts = {
      {'q', 16},  {'P', 25},  {'a', 30},  {'l', 38},  {'z', 44}, {'m', 50},
      {'1', 120}, {'9', 128}, {'0', 129}, {'=', 131}, {'/', 53}, {'!', 0},
  };
  for (auto [character, code] : alts) EXPECT_EQ(detail::altscan(character), code) << character;
}

TEST(ConsoleKeyTable, EveryModifiedFormOfEveryKeyDecodesToItsRow) {
  using detail::extended;
  using detail::modifier;
  using detail::scancode;
  // The xterm modifier parameters, and the modifier each one picks.
  const std::vector<std::pair<int, modifier>> modifiers = {
      {2, modifier::shift}, {5, modifier::ctrl}, {3, modifier::alt}, {6, modifier::ctrl}};
  // How xterm sends each key: a final letter with "1;m", or a number before "~".
  const std::vector<std::pair<extended, std::string>> forms = {
      {extended::up, "A"},   {extended::down, "B"},    {extended::right, "C"},
      {extended::left, "D"}, {extended::home, "H"},    {extended::end, "F"},
      {extended::f1, "P"},   {extended::f4, "S"},      {extended::insert, "2~"},
      {extended::del, "3~"}, {extended::pageup, "5~"}, {extended::pagedown, "6~"},
      {extended::f5, "15~"}, {extended::f10, "21~"},   {extended::f12, "24~"},
  };
  for (const auto& [named, form] : forms) {
    bool tilde = form.back() == '~';
    std::string number = tilde ? form.substr(0, form.size() - 1) : "1";
    EXPECT_EQ(decode("\x1b[" + (tilde ? number + "~" : form)),
              std::vector<text>{key(scancode(named))})
        << detail::row(named).name;
    for (const auto& [parameter, held] : modifiers) {
      std::string bytes = "\x1b[" + number + ";" + std::to_string(parameter) + form.back();
      unsigned char code = scancode(named, held);
      EXPECT_EQ(decode(bytes), std::vector<text>{key(code)})
          << detail::row(named).name << " with parameter " << parameter;
    }
  }
}

TEST(ConsoleKeyDecoding, UnknownSequencesAreSwallowedWhole) {
  const std::vector<std::string> unknown = {
      "\x1b[200~",   // paste start
      "\x1b[I",      // focus in
      "\x1b[99~",    // no such key
      "\x1b[?1;2c",  // a device attributes reply nobody asked for
      "\x1b[1;2;3;4;5;6;7;8;9X",
      "\x1bOz",
  };
  for (const auto& bytes : unknown) {
    EXPECT_EQ(decode(bytes + "k"), std::vector<text>{chr('k')}) << bytes.substr(1);
  }
}

TEST(ConsoleKeyDecoding, ParametersOfAnyLengthDecodeSafely) {
  // Numbers that wrap around a 32-bit int to a known key (3 is Del, 5 the Ctrl modifier) must
  // not become that key; below the bound the same forms still decode.
  const std::vector<std::string> toolong = {
      "\x1b[4294967299~",
      "\x1b[1;4294967301A",
      "\x1bO4294967301A",
      "\x1b[" + std::string(400, '9') + "~",
      "\x1b[" + std::string(20, '1') + ";" + std::string(20, '2') + "R",
  };
  for (const auto& bytes : toolong) {
    EXPECT_EQ(decode(bytes + "k"), std::vector<text>{chr('k')}) << bytes.substr(1, 40);
  }
  EXPECT_EQ(decode("\x1b[00003~"), std::vector<text>{key(83)});
  EXPECT_EQ(decode("\x1b[1;00005A"), std::vector<text>{key(141)});

  keydecoder decoder;
  std::vector<keyevent> events;
  decoder.expectcursorreport(true);
  for (char byte : std::string("\x1b[99999999999;1R\x1b[24;80R"))
    decoder.feed(static_cast<unsigned char>(byte), events);
  EXPECT_EQ(events, (std::vector<keyevent>{{keyevent::cursorreport, {}, 24, 80}}));
}

TEST(ConsoleKeyDecoding, AUtf8CharacterIsOneKeyAndOtherUpperBytesAreKeysOfTheirOwn) {
  const std::vector<sequencecase> cases = {
      {"two bytes", "\xc3\xa9", "\xc3\xa9"},
      {"three bytes", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(std::string(c.bytes) + "k"), (std::vector<text>{c.key, chr('k')}))
        << c.terminal;
  }
  struct bytescase {
    const char* name;
    const char* bytes;
    std::vector<text> keys;
  };
  const std::vector<bytescase> notutf8 = {
      {"a code page character before a letter", "\xe9t", {chr(0xe9), chr('t')}},
      {"a lone continuation byte", "\xa9", {chr(0xa9)}},
      {"an overlong form", "\xc0\xaf", {chr(0xc0), chr(0xaf)}},
      {"a surrogate", "\xed\xa0\x80", {chr(0xed), chr(0xa0), chr(0x80)}},
      {"a lead byte cut short by the quiet input", "\xe2\x82", {chr(0xe2), chr(0x82)}},
      {"a lead byte before Esc", "\xc3\x1b", {chr(0xc3), chr(27)}},
  };
  for (const auto& c : notutf8) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;

  // Split across reads it is still one key, held until its last byte.
  keydecoder decoder;
  std::vector<keyevent> events;
  decoder.feed(0xe2, events);
  decoder.feed(0x82, events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed(0xac, events);
  EXPECT_EQ(events, (std::vector<keyevent>{{keyevent::key, "\xe2\x82\xac"}}));
}

TEST(ConsoleKeyDecoding, LoneEscAndUnfinishedSequencesWhenTheInputGoesQuiet) {
  struct quietcase {
    const char* name;
    const char* bytes;
    std::vector<text> keys;
  };
  const std::vector<quietcase> cases = {
      {"lone Esc", "\x1b", {chr(27)}},
      {"two Esc", "\x1b\x1b", {chr(27), chr(27)}},
      {"Esc before an ordinary key typed at once is Alt", "\x1bx", {key(45)}},
      {"Esc and a character without an Alt key", "\x1b!", {chr(27), chr('!')}},
      {"Esc [ alone is Alt-[", "\x1b[", {key(26)}},
      {"an unfinished sequence gives nothing", "\x1b[1;", {}},
      {"Esc, then a sequence", "\x1b\x1bx", {chr(27), key(45)}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(ConsoleKeyDecoding, AnEscapeSequenceIsHeldUntilItEnds) {
  keydecoder decoder;
  std::vector<keyevent> events;
  for (char byte : std::string("\x1b[1;5")) {
    decoder.feed(static_cast<unsigned char>(byte), events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(decoder.pending());
  }
  decoder.feed('D', events);
  EXPECT_FALSE(decoder.pending());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].keytext, key(115));
}

TEST(ConsoleKeyDecoding, CursorReportOnlyWhileOneIsAwaited) {
  keydecoder decoder;
  std::vector<keyevent> events;
  auto feed = [&](std::string_view bytes) {
    for (char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), events);
  };
  feed("\x1b[1;2R");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (keyevent{keyevent::key, key(86)}));  // Shift-F3 of xterm
  events.clear();
  decoder.expectcursorreport(true);
  feed("a\x1b[12;40Rb\x1b[?62;1c");
  EXPECT_EQ(events, (std::vector<keyevent>{{keyevent::key, chr('a')},
                                           {keyevent::cursorreport, {}, 12, 40},
                                           {keyevent::key, chr('b')},
                                           {keyevent::attributes, {}}}));
}

// --- the keyboard services on the fake terminal

TEST(ConsoleKeyboard, KeycodeGivesTheKeyNumber) {
  struct numbercase {
    const char* bytes;
    std::int16_t number;
  };
  const std::vector<numbercase> cases = {
      {"\r", 13},           {"Y", 89},
      {"y", 121},           {"\x1b[A", 72 * 256},
      {"\x1bOP", 59 * 256}, {"\x1b[24~", static_cast<std::int16_t>(134 * 256)},
      {"\x7f", 8},          {"\xff", 255},
  };
  for (const auto& c : cases) {
    fakeconsole console(fakeconsole::terminal);
    console.type(c.bytes);
    EXPECT_EQ(keycode(), c.number) << c.bytes;
  }
}

TEST(ConsoleKeyboard, ASequenceSplitAcrossReadsStillDecodes) {
  fakeconsole console(fakeconsole::terminal);
  console.type("\x1b");
  console.type("[1;");
  console.type("5D");
  console.type("\x1bO");
  console.type("B");
  EXPECT_EQ(keycode(), 115 * 256);
  EXPECT_EQ(keycode(), 80 * 256);
}

TEST(ConsoleKeyboard, EscAloneIsToldFromASequenceByTheTimeout) {
  fakeconsole console(fakeconsole::terminal);
  console.type("\x1b");
  console.pausetyping();
  console.type("[A");
  EXPECT_EQ(keycode(), 27);
  EXPECT_EQ(keycode(), '[');
  EXPECT_EQ(keycode(), 'A');
  // A sequence cut short is dropped, and what follows is a key of its own.
  console.type("\x1b[1;");
  console.pausetyping();
  console.type("k");
  EXPECT_EQ(keycode(), 'k');
}

TEST(ConsoleKeyboard, WaitkeyConsumesOneKeyPressAndDropsTheScanCode) {
  fakeconsole console(fakeconsole::terminal);
  console.type("\x1b[15~x");
  EXPECT_EQ(waitkey(), text(1, '\0'));
  EXPECT_EQ(waitkey(), "x");
  EXPECT_TRUE(console.output().empty());
}

TEST(ConsoleKeyboard, PollkeyLooksOnce) {
  fakeconsole console(fakeconsole::terminal);
  EXPECT_EQ(pollkey(), "");
  console.type("a\x1b[3~");
  EXPECT_EQ(pollkey(), "a");
  EXPECT_EQ(pollkey(), key(83));
  EXPECT_EQ(pollkey(), "");
  console.type("\x1b");
  EXPECT_EQ(pollkey(), chr(27));
}

TEST(ConsoleKeyboard, EndedInputAtEveryKindOfWait) {
  {
    fakeconsole console(fakeconsole::terminal);
    EXPECT_EQ(keycode(), 27);
  }
  {
    fakeconsole console;
    EXPECT_EQ(waitkey().size(), 1u);
    EXPECT_EQ(pollkey(), "");
  }
}

TEST(ConsoleKeyboard, AnEndFromOutsideEndsTheProgramAtTheKeyWaitWithTheHostsStatus) {
  for (outsideend kind : {outsideend::terminate, outsideend::hangup, outsideend::interrupt}) {
    SCOPED_TRACE(static_cast<int>(kind));
    fakeconsole console(fakeconsole::terminal);
    console.type("y");
    console.sendsignal(kind);
    EXPECT_EQ(keycode(), 'y');
    try {
      keycode();
      ADD_FAILURE() << "no end";
    } catch (const programend& end) {
      EXPECT_EQ(end.outside, kind);
      EXPECT_EQ(end.exitcode, host::platform().endstatus(kind));
      EXPECT_NE(end.exitcode, 0);
    }
  }
}

}  // namespace
}  // namespace toolkit
