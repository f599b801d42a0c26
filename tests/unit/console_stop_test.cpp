// A stop from outside at a key wait: the console is given back before the program stops, and on
// the continue the question (what was printed since the last answer) and the line being typed
// stand anew below what the shell wrote meanwhile; the key typed after the continue answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakeconsole.h"
#include "toolkit/console.h"
#include "toolkit/keyboard.h"

namespace toolkit {
namespace {

using testing::fakeconsole;
using testing::position;

// What a shell writes between the stop and the continue, from a new line.
const std::string shellwords = "[1]+  Stopped    korax2\r\nuser$ fg\r\nkorax2\r\n";

TEST(ConsoleStop, AKeyQuestionStandsAnewBelowTheShellAndTheNextKeyAnswersIt) {
  struct stopcase {
    const char* name;
    std::vector<std::string> answeredbefore;  // lines of a question answered by "Y" first
    std::vector<std::string> question;
  };
  const std::vector<stopcase> cases = {
      {"the first question", {}, {"KORAX2", "", "DRC program DRCAA? [Y] or N?"}},
      {"after an answer",
       {"KORAX2", "DRC program DRCAA? [Y] or N?"},
       {"Input the design rules", "", "Use default -- [Y] or N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakeconsole console(fakeconsole::terminal);
    clearscreen();
    for (const auto& line : c.answeredbefore) printline(line);
    if (!c.answeredbefore.empty()) {
      console.type("Y");
      ASSERT_EQ(waitkey(), "Y");
    }
    for (const auto& line : c.question) printline(line);
    console.sendstop(shellwords);
    console.type("N");
    EXPECT_EQ(keycode(), 'N');
    EXPECT_EQ(console.stops(), 1);
    EXPECT_TRUE(console.lentatstop());
    EXPECT_FALSE(console.consolelent());
    // The printing area is set again: every row but the last.
    EXPECT_EQ(console.regionbottom(), 24);
    int first = static_cast<int>(c.answeredbefore.size() + c.question.size()) + 1;
    EXPECT_EQ(console.row(first), "[1]+  Stopped    korax2");
    EXPECT_EQ(console.row(first + 2), "korax2");
    for (std::size_t i = 0; i < c.question.size(); ++i)
      EXPECT_EQ(console.row(first + 3 + static_cast<int>(i)), c.question[i]) << i;
    EXPECT_EQ(console.cursor(), (position{first + 3 + static_cast<int>(c.question.size()), 1}));
  }
}

TEST(ConsoleStop, ALineBeingTypedStandsAnewWithItsPromptAndTypingGoesOn) {
  fakeconsole console(fakeconsole::terminal);
  clearscreen();
  printline("Please type the DRC program");
  printpart("Name: ");
  console.type("AB");
  console.sendstop(shellwords);
  console.type("C\r");
  text value;
  readtyped("", value);
  EXPECT_EQ(value, "ABC");
  EXPECT_EQ(console.stops(), 1);
  // The stop left the cursor on a new line below the typed text, for the shell's words.
  EXPECT_EQ(console.row(2), "Name: AB");
  EXPECT_EQ(console.row(3), "[1]+  Stopped    korax2");
  EXPECT_EQ(console.row(6), "Please type the DRC program");
  EXPECT_EQ(console.row(7), "Name: ABC");
  EXPECT_EQ(console.cursor(), (position{8, 1}));
}

TEST(ConsoleStop, PlainOutputIsNotPrintedTwice) {
  fakeconsole console;
  printline("DRC program DRCAA? [Y] or N?");
  console.sendstop("");
  console.type("N");
  EXPECT_EQ(keycode(), 'N');
  EXPECT_EQ(console.stops(), 1);
  EXPECT_EQ(console.transcript(), "DRC program DRCAA? [Y] or N?\n");
}

}  // namespace
}  // namespace toolkit
