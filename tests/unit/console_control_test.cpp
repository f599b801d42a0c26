// The terminal lent to a child program and taken back: normal mode for the child, the cursor
// asked afterwards with keys typed meanwhile kept, and the tracked cursor when nobody answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consolecontrol.h"
#include "fakeconsole.h"
#include "toolkit/console.h"
#include "toolkit/failure.h"
#include "toolkit/keyboard.h"

namespace toolkit {
namespace {

using testing::fakeconsole;
using testing::position;

TEST(ConsoleControl, TheChildGetsTheWholeScreenAndTheCursorWhereItWas) {
  fakeconsole console(fakeconsole::terminal);
  console.openconsole();
  clearscreen();
  printline("Running: DRCAA");
  detail::handconsoletochild();
  EXPECT_TRUE(console.consolelent());
  EXPECT_EQ(console.regionbottom(), 25);
  EXPECT_EQ(console.cursor(), (position{2, 1}));
  detail::takeconsoleback();
  EXPECT_FALSE(console.consolelent());
  printline("back");
  EXPECT_EQ(console.regionbottom(), 24);
}

TEST(ConsoleControl, OutputGoesOnWhereTheChildLeftTheCursor) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  printline("Running: DRCAA");
  detail::handconsoletochild();
  console.output("checking\r\nno errors, ");  // what the child printed
  detail::takeconsoleback();
  printline("done");
  EXPECT_EQ(console.rows()[0], "Running: DRCAA");
  EXPECT_EQ(console.rows()[1], "checking");
  EXPECT_EQ(console.rows()[2], "no errors, done");
  EXPECT_EQ(console.cursor(), (position{4, 1}));
}

TEST(ConsoleControl, KeysTypedWhileTheCursorIsAskedAreKept) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  detail::handconsoletochild();
  console.output("child\r\n");
  console.type("y\x1b[A");  // typed before the terminal answers
  console.pausetyping();
  console.type("n");
  detail::takeconsoleback();
  EXPECT_EQ(keycode(), 'y');
  EXPECT_EQ(keycode(), 72 * 256);
  EXPECT_EQ(keycode(), 'n');
  EXPECT_EQ(console.cursor(), (position{2, 1}));
  EXPECT_EQ(console.output().find("\x1b[6n"), console.output().rfind("\x1b[6n"));
}

TEST(ConsoleControl, WithoutAnAnswerTheNextLineComesBelowAllTheChildCouldHavePrinted) {
  fakeconsole console(fakeconsole::terminal);
  console.answerqueries(false);
  clearscreen();
  printpart("abc");
  detail::handconsoletochild();
  // The child's own output, which the tracked cursor knows nothing of.
  console.output("\x1b[20;1Hchild line");
  detail::takeconsoleback();
  printline("d");
  // Both line ends scrolled the area; nothing the child printed was written over.
  EXPECT_EQ(console.row(18), "child line");
  EXPECT_EQ(console.row(23), "d");
  EXPECT_EQ(console.cursor(), (position{24, 1}));
  // A late answer is not taken for a key.
  console.type("\x1b[9;9R\x1b[?1;2cx");
  EXPECT_EQ(keycode(), 'x');
}

TEST(ConsoleControl, TheCursorIsAskedOnlyOfTheSameTerminal) {
  fakeconsole console(fakeconsole::terminal);
  console.setinputterminal(false);
  clearscreen();
  detail::handconsoletochild();
  detail::takeconsoleback();
  EXPECT_EQ(console.output().find("\x1b[6n"), std::string::npos);
}

TEST(ConsoleControl, AnEndFromOutsideWhileTheChildRanEndsTheProgramWhenItIsBack) {
  fakeconsole console;
  printline("Running: DRCAA");
  detail::handconsoletochild();
  console.recordsignal(outsideend::terminate);
  try {
    detail::takeconsoleback();
    ADD_FAILURE() << "the program went on";
  } catch (const programend& end) {
    EXPECT_EQ(end.outside, outsideend::terminate);
  }
}

TEST(ConsoleControl, AnEndFromOutsideWhileTheCursorIsAskedStillTakesInTheReplies) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  detail::handconsoletochild();
  // The hangup comes after the query went out, before its replies are read.
  console.sendsignal(outsideend::hangup);
  try {
    detail::takeconsoleback();
    ADD_FAILURE() << "the program went on";
  } catch (const programend& end) {
    EXPECT_EQ(end.outside, outsideend::hangup);
  }
  EXPECT_NE(console.output().find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(console.unread(), "") << "replies left for the next program";
}

TEST(ConsoleControl, AnEndFromOutsideBeforeTheCursorIsAskedSendsNoQuery) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  detail::handconsoletochild();
  console.recordsignal(outsideend::terminate);
  EXPECT_THROW(detail::takeconsoleback(), programend);
  EXPECT_EQ(console.output().find("\x1b[6n"), std::string::npos);
}

TEST(ConsoleControl, DiscardingKeysDropsWhatWasReadAhead) {
  fakeconsole console(fakeconsole::terminal);
  console.type("ab");
  EXPECT_EQ(keycode(), 'a');
  console.pausetyping();
  console.type("c");
  detail::discardkeys();
  EXPECT_EQ(keycode(), 'c');
}

}  // namespace
}  // namespace toolkit
