// The typed line: the editor's key table, and readtyped on a terminal (drawn from where typing
// began, over the next rows and through scrolling) and with redirected input and output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakeconsole.h"
#include "keydecoder.h"
#include "lineeditor.h"
#include "toolkit/console.h"
#include "toolkit/failure.h"

namespace toolkit {
namespace {

using detail::extendedkey;
using detail::lineeditor;
using testing::fakeconsole;
using testing::position;

const text home = extendedkey(71);
const text end = extendedkey(79);
const text left = extendedkey(75);
const text right = extendedkey(77);
const text ins = extendedkey(82);
const text del = extendedkey(83);
const text up = extendedkey(72);
const text down = extendedkey(80);
const text f1 = extendedkey(59);
const text ctrlleft = extendedkey(115);
const text ctrlright = extendedkey(116);
const text ctrlend = extendedkey(117);
const text backspace = chr(8);
const text esc = chr(27);
const text eacute = "\xc3\xa9";
const text euro = "\xe2\x82\xac";

// Each character of a plain string is one key.
std::vector<text> keys(std::string_view typed) {
  std::vector<text> all;
  for (char c : typed) all.push_back(chr(static_cast<unsigned char>(c)));
  return all;
}

std::vector<text> operator+(std::vector<text> first, const std::vector<text>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct editcase {
  const char* name;
  std::vector<text> pressed;
  text buffer;
  std::size_t cursor;
  int bells;
};

TEST(ConsoleLineEditor, KeyTable) {
  const std::vector<editcase> cases = {
      {"characters", keys("abc"), "abc", 3, 0},
      {"overwrite mode first", keys("abc") + std::vector{home} + keys("X"), "Xbc", 1, 0},
      {"Ins switches insert on", keys("abc") + std::vector{home, ins} + keys("X"), "Xabc", 1, 0},
      {"Ins switches it off again", keys("abc") + std::vector{home, ins, ins} + keys("X"), "Xbc", 1,
       0},
      {"Backspace", keys("abc") + std::vector{backspace}, "ab", 2, 0},
      {"Backspace inside", keys("abc") + std::vector{left, backspace}, "ac", 1, 0},
      {"Backspace at the start", keys("abc") + std::vector{home, backspace}, "abc", 0, 0},
      {"Del under the cursor", keys("abc") + std::vector{home, del}, "bc", 0, 0},
      {"Del at the end", keys("abc") + std::vector{del}, "abc", 3, 0},
      {"Left and Right", keys("abc") + std::vector{left, left, left, left, right} + keys("X"),
       "aXc", 2, 0},
      {"Right stops at the end", keys("ab") + std::vector{right, right}, "ab", 2, 0},
      {"End", keys("abc") + std::vector{home, end} + keys("d"), "abcd", 4, 0},
      {"Esc clears and the input goes on", keys("abc") + std::vector{esc} + keys("d"), "d", 1, 0},
      {"Up, Down, F1 ring the bell", keys("ab") + std::vector{up, down, f1}, "ab", 2, 3},
      {"Tab and control keys ring the bell", keys("ab\t\x1a\x1c\n"), "ab", 2, 4},
      {"Ctrl-Left by words", keys("ab cd ef") + std::vector{ctrlleft, ctrlleft}, "ab cd ef", 3, 0},
      {"Ctrl-Right by words", keys("ab cd") + std::vector{home, ctrlright}, "ab cd", 3, 0},
      {"Ctrl-End deletes to the end", keys("abcd") + std::vector{home, right, ctrlend}, "a", 1, 0},
      {"upper half characters are typed", keys("\xe9\xff"), "\xe9\xff", 2, 0},
      // A UTF-8 character comes as one key of its bytes and is edited whole; a byte that is no
      // part of one (a DOS code page's character) stays a unit of its own.
      {"Backspace takes a whole character", {chr('D'), eacute, backspace}, "D", 1, 0},
      {"Left passes over it whole", std::vector{eacute, euro, left, left} + keys("x"),
       "x\xe2\x82\xac", 1, 0},
      {"overwrite replaces it whole", std::vector{euro, home} + keys("a"), "a", 1, 0},
      {"a character overwrites one byte", keys("ab") + std::vector{home, euro},
       "\xe2\x82\xac"
       "b",
       3, 0},
      {"Del takes it whole", {eacute, euro, home, del}, "\xe2\x82\xac", 0, 0},
      {"Right passes over it whole", {eacute, euro, home, right, del}, "\xc3\xa9", 2, 0},
      {"a stray byte beside it is a unit of its own",
       keys("\xe9") + std::vector{eacute, backspace, backspace}, "", 0, 0},
      {"bytes that come to form a character are one unit",
       keys("a\xa9") + std::vector{home} + keys("\xc3") + std::vector{left, del}, "", 0, 0},
  };
  for (const auto& c : cases) {
    lineeditor editor;
    int bells = 0;
    for (const auto& key : c.pressed) {
      auto response = editor.press(key);
      EXPECT_EQ(response.state, lineeditor::outcome::editing) << c.name;
      bells += response.bell ? 1 : 0;
    }
    EXPECT_EQ(editor.buffer(), c.buffer) << c.name;
    EXPECT_EQ(editor.cursor(), c.cursor) << c.name;
    EXPECT_EQ(bells, c.bells) << c.name;
  }
}

TEST(ConsoleLineEditor, EnterAndBreakEndTheInput) {
  lineeditor editor;
  EXPECT_EQ(editor.press(chr(13)).state, lineeditor::outcome::entered);
  EXPECT_EQ(editor.press(chr(3)).state, lineeditor::outcome::broken);
  EXPECT_EQ(editor.press(text(2, '\0')).state, lineeditor::outcome::broken);
}

TEST(ConsoleLineEditor, TheTextStopsAt255Characters) {
  lineeditor editor;
  for (int i = 0; i < 255; ++i) EXPECT_FALSE(editor.press("x").bell);
  EXPECT_TRUE(editor.press("y").bell);
  EXPECT_EQ(editor.buffer(), std::string(255, 'x'));
  // Overwriting keeps the length, so it is still allowed; inserting is not.
  EXPECT_FALSE(editor.press(home).bell);
  EXPECT_FALSE(editor.press("z").bell);
  EXPECT_FALSE(editor.press(ins).bell);
  EXPECT_TRUE(editor.press("w").bell);
  EXPECT_EQ(editor.buffer(), "z" + std::string(254, 'x'));
}

TEST(ConsoleLineEditor, TheLimitCountsBytes) {
  lineeditor editor;
  for (int i = 0; i < 127; ++i) EXPECT_FALSE(editor.press(eacute).bell);
  // 254 bytes: a third byte of a character does not fit, a single byte does.
  EXPECT_TRUE(editor.press(euro).bell);
  EXPECT_FALSE(editor.press("x").bell);
  EXPECT_EQ(editor.buffer().size(), 255u);
  EXPECT_EQ(editor.cursorcolumn(), 128u);
  // Overwriting a two-byte character with a three-byte one would make 256.
  EXPECT_FALSE(editor.press(home).bell);
  EXPECT_TRUE(editor.press(euro).bell);
  EXPECT_FALSE(editor.press("y").bell);
  EXPECT_EQ(editor.buffer().size(), 254u);
}

// --- readtyped with redirected input and output

struct plaintyped {
  const char* name;
  const char* typed;
  std::vector<text> values;
  std::string transcript;
};

TEST(ConsoleTypedLine, RedirectedInputAndOutput) {
  const std::vector<plaintyped> cases = {
      {"as typed, letter case and blanks kept", "  Ab c  \r", {"  Ab c  "}, "  Ab c  \n"},
      {"Enter on an empty line", "\r", {""}, "\n"},
      {"CR LF is one Enter", "one\r\ntwo\r", {"one", "two"}, "one\ntwo\n"},
      {"LF alone is Enter", "one\ntwo\n", {"one", "two"}, "one\ntwo\n"},
      {"CR CR is two Enters", "\r\r", {"", ""}, "\n\n"},
      {"the end of the input is Enter", "abc", {"abc", ""}, "abc\n\n"},
      {"Esc clears",
       "abc\x1b"
       "de\r",
       {"de"},
       "de\n"},
      {"Backspace", "abd\bc\r", {"abc"}, "abc\n"},
      {"no escape decoding: the bytes are keys", "\x1b[Dx\r", {"[Dx"}, "[Dx\n"},
      {"the final text wraps at 80 columns",
       nullptr,
       {std::string(100, 'q')},
       std::string(80, 'q') + "\n" + std::string(20, 'q') + "\n"},
  };
  for (const auto& c : cases) {
    fakeconsole console;
    console.type(c.typed != nullptr ? std::string(c.typed) : std::string(100, 'q') + "\r");
    for (const auto& expected : c.values) {
      text value = "old";
      readtyped("", value);
      EXPECT_EQ(value, expected) << c.name;
    }
    EXPECT_EQ(console.transcript(), c.transcript) << c.name;
  }
}

TEST(ConsoleTypedLine, TypingFollowsTextOnTheSameLine) {
  fakeconsole console;
  console.type("lvsmod.22\r");
  printpart("New LVS Model file ");
  text value;
  readtyped("", value);
  printline("done");
  EXPECT_EQ(value, "lvsmod.22");
  EXPECT_EQ(console.transcript(), "New LVS Model file lvsmod.22\ndone\n");
}

TEST(ConsoleTypedLine, The256thCharacterIsRefused) {
  fakeconsole console(fakeconsole::terminal);
  console.type(std::string(256, 'k') + "\r");
  text value;
  readtyped("", value);
  EXPECT_EQ(value, std::string(255, 'k'));
  EXPECT_EQ(console.bells(), 1);
}

// --- readtyped on a terminal

TEST(ConsoleTypedLine, EditingIsShownInPlace) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  printpart("Name: ");
  console.type("abcdef\x7f\x7f\x7f");
  console.type("\x1b[D\x1b[DX");
  console.type("\r");
  text value;
  readtyped("", value);
  printline("next");
  EXPECT_EQ(value, "aXc");
  EXPECT_EQ(console.row(1), "Name: aXc");
  EXPECT_EQ(console.row(2), "next");
}

TEST(ConsoleTypedLine, TheCursorStandsWhereTheNextKeyActs) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  printpart("> ");
  console.type("abcd\x1b[D\x1b[D");
  // A signal ends the program at the next key wait, where the cursor then stands.
  console.sendsignal(outsideend::terminate);
  text value;
  EXPECT_THROW(readtyped("", value), programend);
  EXPECT_EQ(console.row(1), "> abcd");
  EXPECT_EQ(console.cursor(), (position{1, 5}));
}

TEST(ConsoleTypedLine, EscClearsTheShownText) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  console.type("abc\x1b");
  console.pausetyping();
  console.type("d\r");
  text value;
  readtyped("", value);
  EXPECT_EQ(value, "d");
  EXPECT_EQ(console.row(1), "d");
}

TEST(ConsoleTypedLine, ALongTextRunsOverRowsAndTheAreaScrolls) {
  fakeconsole console(fakeconsole::terminal, {20, 6});
  clearscreen();
  for (int line = 1; line <= 4; ++line) printline("line " + std::to_string(line));
  printpart("Name: ");
  std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40 characters
  console.type(typed);
  console.type("\x1b[HZ\r");  // Home, overwrite the first character
  text value;
  readtyped("", value);
  printline("after");
  std::string shown = "Name: Z" + typed.substr(1);
  EXPECT_EQ(value, "Z" + typed.substr(1));
  EXPECT_EQ(console.rows(), (std::vector<std::string>{shown.substr(0, 20), shown.substr(20, 20),
                                                      shown.substr(40), "after", "", ""}));
}

TEST(ConsoleTypedLine, ATextTallerThanThePrintingAreaShowsItsEnd) {
  fakeconsole console(fakeconsole::terminal, {10, 3});
  clearscreen();
  std::string typed;
  for (int i = 0; i < 45; ++i) typed += static_cast<char>('a' + i % 26);
  console.type(typed);
  console.type("\x1b[D\x7f\r");  // Left, Backspace: the 44th character goes
  text value;
  readtyped("", value);
  std::string kept = typed.substr(0, 43) + typed.substr(44);
  EXPECT_EQ(value, kept);
  EXPECT_EQ(console.row(1), kept.substr(40));
}

TEST(ConsoleTypedLine, ATextFillingItsRowLeavesNoEmptyRow) {
  for (const std::string& typed :
       {std::string(80, 'w'), std::string(85, 'w') + "\x7f\x7f\x7f\x7f\x7f"}) {
    fakeconsole console(fakeconsole::terminal);
    clearscreen();
    console.type(typed + "\r");
    text value;
    readtyped("", value);
    printline("next");
    EXPECT_EQ(value, std::string(80, 'w'));
    EXPECT_EQ(console.row(1), std::string(80, 'w'));
    EXPECT_EQ(console.row(2), "next");
  }
}

TEST(ConsoleTypedLine, CtrlCShowsBreakAndEndsTheProgram) {
  for (auto mode : {fakeconsole::plain, fakeconsole::terminal}) {
    fakeconsole console(mode);
    clearscreen();
    console.type("abc");
    console.type(mode == fakeconsole::terminal ? "\x1b[H" : "");
    console.type("\x03zz");  // keys typed behind Ctrl-C are discarded
    console.pausetyping();
    console.type("q");
    text value = "old";
    try {
      readtyped("", value);
      ADD_FAILURE() << "readtyped returned";
    } catch (const programend& end) {
      EXPECT_EQ(end.exitcode, 0);
      EXPECT_EQ(end.outside, outsideend::none);
    }
    EXPECT_EQ(value, "old");
    EXPECT_EQ(console.unread(), "");
    if (mode == fakeconsole::plain) {
      EXPECT_EQ(console.transcript(), "abc*Break*\nHit any key to return to system\n");
    } else {
      EXPECT_EQ(console.row(1), "abc*Break*");
      EXPECT_EQ(console.row(2), "Hit any key to return to system");
    }
  }
}

}  // namespace
}  // namespace toolkit
