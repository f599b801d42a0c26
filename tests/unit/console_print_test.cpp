// Printing: the line-fit rule, the number format and the bell, in the plain transcript and on a
// terminal, where the printing area scrolls and the bottom row keeps its content.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "consolecontrol.h"
#include "fakeconsole.h"
#include "toolkit/console.h"

namespace toolkit {
namespace {

using testing::fakeconsole;
using testing::position;

std::string repeated(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

struct plaincase {
  const char* name;
  std::function<void()> print;
  std::string transcript;
};

TEST(ConsolePrinting, PlainTranscriptFollowsTheLineFitRule) {
  const std::vector<plaincase> cases = {
      {"part ending in a blank, then 53",
       [] {
         printpart("Count: ");
         printnumber(53);
       },
       "Count:  53 \n"},
      {"zero", [] { printnumber(0); }, " 0 \n"},
      {"a UTF-8 character counts one column",
       [] {
         printpart(repeated('a', 30));
         printline(repeated('b', 40) + "\xc3\xa9\xc3\xa9\xe2\x82\xac" + repeated('c', 7));
       },
       repeated('a', 30) + repeated('b', 40) + "\xc3\xa9\xc3\xa9\xe2\x82\xac" + repeated('c', 7) +
           "\n"},
      {"bytes that are no UTF-8 count one column each",
       [] {
         printpart(repeated('a', 30));
         printline(repeated('b', 45) + "\xe9\xe9\xe9\xe9\xe9\xe9");
       },
       repeated('a', 30) + "\n" + repeated('b', 45) + "\xe9\xe9\xe9\xe9\xe9\xe9\n"},
      {"negative", [] { printnumber(-5); }, "-5 \n"},
      {"smallest", [] { printnumber(-32768); }, "-32768 \n"},
      {"largest", [] { printnumber(32767); }, " 32767 \n"},
      {"60 characters after 30 start a new line",
       [] {
         printpart(repeated('a', 30));
         printpart(repeated('b', 60));
       },
       repeated('a', 30) + "\n" + repeated('b', 60)},
      {"an item that just fits stays on the line",
       [] {
         printpart(repeated('a', 30));
         printline(repeated('b', 50));
       },
       repeated('a', 30) + repeated('b', 50) + "\n"},
      {"80 characters at column 1 leave no empty row",
       [] {
         printline(repeated('x', 80));
         printline("next");
       },
       repeated('x', 80) + "\nnext\n"},
      {"a long item runs on from column 1",
       [] {
         printpart("ab");
         printline(repeated('y', 100));
       },
       "ab\n" + repeated('y', 80) + "\n" + repeated('y', 20) + "\n"},
      {"a long item at column 1 is not moved", [] { printline(repeated('z', 90)); },
       repeated('z', 80) + "\n" + repeated('z', 10) + "\n"},
      {"an empty text is never moved",
       [] {
         printpart(repeated('a', 80));
         printpart("");
         printline("b");
       },
       repeated('a', 80) + "\nb\n"},
      {"the number counts its sign and blank",
       [] {
         printpart(repeated('a', 76));
         printnumber(100);
       },
       repeated('a', 76) + "\n 100 \n"},
      {"the number fits exactly",
       [] {
         printpart(repeated('a', 75));
         printnumber(100);
       },
       repeated('a', 75) + " 100 \n"},
      {"blank line", [] { printline(""); }, "\n"},
      {"bell line: no bell, an empty row", [] { printline("\a"); }, "\n"},
      {"control characters show as '?'", [] { printline("a\x1b[2Jb\tc"); }, "a?[2Jb?c\n"},
      {"clearscreen starts a fresh line",
       [] {
         printpart("half");
         clearscreen();
         printline("top");
       },
       "half\ntop\n"},
  };
  for (const auto& c : cases) {
    fakeconsole console;
    c.print();
    EXPECT_EQ(console.transcript(), c.transcript) << c.name;
  }
}

TEST(ConsolePrinting, StartNewLineOnlyWhenNotInColumnOne) {
  fakeconsole console;
  detail::startnewline();
  printpart("abc");
  detail::startnewline();
  detail::startnewline();
  printline("d");
  EXPECT_EQ(console.transcript(), "abc\nd\n");
}

TEST(ConsoleTerminal, SetsThePrintingAreaAndClearsItButNotTheBottomRow) {
  fakeconsole console(fakeconsole::terminal);
  // What the shell left on the screen before the program began.
  console.output("\x1b[3;1Hearlier\x1b[25;1Hstatus line\x1b[24;1H");
  clearscreen();
  EXPECT_EQ(console.regiontop(), 1);
  EXPECT_EQ(console.regionbottom(), 24);
  EXPECT_EQ(console.cursor(), (position{1, 1}));
  EXPECT_EQ(console.row(3), "");
  EXPECT_EQ(console.row(25), "status line");
  printpart("Count: ");
  printnumber(53);
  EXPECT_EQ(console.row(1), "Count:  53");
  EXPECT_EQ(console.cursor(), (position{2, 1}));
}

TEST(ConsoleTerminal, EightyCharactersFillTheRowWithoutAnEmptyRow) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  printline(repeated('x', 80));
  printline("next");
  EXPECT_EQ(console.row(1), repeated('x', 80));
  EXPECT_EQ(console.row(2), "next");
  EXPECT_EQ(console.cursor(), (position{3, 1}));
}

TEST(ConsoleTerminal, BellLineSoundsAndLeavesAnEmptyRow) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  printpart("ab");
  EXPECT_EQ(console.cursor(), (position{1, 3}));
  printline("\a");
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(console.row(1), "ab");
  printline("\a");
  EXPECT_EQ(console.bells(), 2);
  EXPECT_EQ(console.row(2), "");
  EXPECT_EQ(console.cursor(), (position{3, 1}));
}

TEST(ConsoleTerminal, ScrollingMovesOnlyThePrintingArea) {
  fakeconsole console(fakeconsole::terminal, {40, 6});
  clearscreen();
  // Something a child program left on the bottom row.
  console.output("\x1b[6;1Hbottom\x1b[1;1H");
  for (int line = 1; line <= 8; ++line) printline("line " + std::to_string(line));
  EXPECT_EQ(console.rows(),
            (std::vector<std::string>{"line 5", "line 6", "line 7", "line 8", "", "bottom"}));
  EXPECT_EQ(console.cursor(), (position{5, 1}));
}

TEST(ConsoleTerminal, ALineEndOnTheBottomRowScrollsTheArea) {
  fakeconsole console(fakeconsole::terminal, {40, 6});
  clearscreen();
  for (int line = 1; line <= 5; ++line) printline("line " + std::to_string(line));
  // A child left its last line and the cursor on the bottom row.
  console.output("\x1b[6;1Hchild");
  console.output("\x1b[6;6H");
  detail::takeconsoleback();
  printline("after");
  EXPECT_EQ(console.rows(),
            (std::vector<std::string>{"line 4", "line 5", "", "after", "", "child"}));
}

TEST(ConsoleTerminal, AResizeSetsTheAreaAgainAndUsesTheNewWidth) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  printline("one");
  console.resize({20, 10});
  printpart(repeated('a', 15));
  printpart(repeated('b', 10));
  EXPECT_EQ(console.regionbottom(), 9);
  EXPECT_EQ(console.row(2), repeated('a', 15));
  EXPECT_EQ(console.row(3), repeated('b', 10));
}

TEST(ConsoleTerminal, ClosingResetsTheAreaAndKeepsTheCursor) {
  fakeconsole console(fakeconsole::terminal);
  console.openconsole();
  clearscreen();
  printline("one");
  printpart("two");
  console.closeconsole();
  EXPECT_EQ(console.regionbottom(), 25);
  EXPECT_EQ(console.cursor(), (position{2, 4}));
  console.closeconsole();
  EXPECT_EQ(console.cursor(), (position{2, 4}));
}

}  // namespace
}  // namespace toolkit
