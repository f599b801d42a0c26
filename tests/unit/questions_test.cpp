// The remembered questions: what they show, which keys they take, what they store, and how they
// share and survive their memory files.
#include "toolkit/questions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fakeconsole.h"
#include "toolkit/console.h"
#include "toolkit/failure.h"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using testing::fakeconsole;

// Each test runs in a scratch directory of its own.
class Questions : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "korax-questions.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    fs::current_path(scratch_);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(scratch_);
  }

  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  fs::path home_;
  fs::path scratch_;
};

TEST_F(Questions, FirstRunOffersTheDefaultAndStoresItInCapitals) {
  fakeconsole console;
  console.type("\r");
  text value;
  std::int16_t state = 0;
  askrules(value, state);
  EXPECT_EQ(console.transcript(),
            "Input the design rules\n\ne.g. 700drc (default)\n\nUse default -- [Y] or N\n\n\n");
  EXPECT_EQ(value, "700DRC");
  EXPECT_EQ(state, choice::keep);
  EXPECT_EQ(contents("DESIGN.FIL"), "700DRC\r\n");

  console.clearoutput();
  console.type("y");
  text again;
  askrules(again, state);
  EXPECT_NE(console.transcript().find("e.g. 700DRC (default)"), std::string::npos);
}

TEST_F(Questions, WhatTheMemoryFileOffers) {
  struct example {
    std::string stored;
    std::string offered;
  };
  const example examples[] = {
      {"abc,def\r\n", "abc"},
      {"   abc   \r\n", "abc"},
      {"", "700drc"},
      {"\r\n", "700drc"},
      {"\"a,b\"\r\n", "a,b"},
      {"x\x1aignored", "x"},
      {"line\r\nsecond\r\n", "line"},
  };
  for (const auto& e : examples) {
    put("DESIGN.FIL", e.stored);
    fakeconsole console;
    console.type("Y");
    text value;
    std::int16_t state = 0;
    askrules(value, state);
    EXPECT_NE(console.transcript().find("e.g. " + e.offered + " (default)\n"), std::string::npos)
        << "stored " << e.stored << ", shown:\n"
        << console.transcript();
    EXPECT_EQ(value, upcase(e.offered));
    EXPECT_EQ(contents("DESIGN.FIL"), upcase(e.offered) + "\r\n");
    fs::remove("DESIGN.FIL");
  }
}

TEST_F(Questions, NewValueIsTakenAsTypedAndUpcased) {
  fakeconsole console;
  console.type("n");
  console.type("my long rule set\r");
  text value;
  std::int16_t state = 0;
  askrules(value, state);
  EXPECT_EQ(state, choice::typenew);
  EXPECT_EQ(value, "MY LONG RULE SET");
  EXPECT_EQ(contents("DESIGN.FIL"), "MY LONG RULE SET\r\n");
  EXPECT_NE(console.transcript().find("Use default -- [Y] or N\n\n"
                                      "Please type Design Rules (Up to 8 characters) \n"
                                      "(Do not enter extension, the program know it is .rul)\n"
                                      "my long rule set\n\n\n"),
            std::string::npos)
      << console.transcript();
}

TEST_F(Questions, AnEmptyNewValueIsStoredAndTheDefaultComesBack) {
  {
    fakeconsole console;
    console.type("N");
    console.type("\r");
    text value;
    std::int16_t state = 0;
    askrules(value, state);
    EXPECT_EQ(value, "");
    EXPECT_EQ(contents("DESIGN.FIL"), "\r\n");
  }
  fakeconsole console;
  console.type("\r");
  text value;
  std::int16_t state = 0;
  askrules(value, state);
  EXPECT_EQ(value, "700DRC");
}

TEST_F(Questions, EscEndsTheProgramAndLeavesTheMemoryFile) {
  put("DESIGN.FIL", "old\r\n");
  fakeconsole console;
  console.type("\x1b");
  text value;
  std::int16_t state = 0;
  EXPECT_THROW(askrules(value, state), programend);
  EXPECT_TRUE(console.transcript().ends_with("Use default -- [Y] or N\nProgram ended\n"))
      << console.transcript();
  EXPECT_EQ(contents("DESIGN.FIL"), "old\r\n");
}

TEST_F(Questions, OtherKeysRingTheBellAndTheWaitGoesOn) {
  fakeconsole console(fakeconsole::terminal);
  console.openconsole();
  clearscreen();
  for (const char* key : {"x", " ", "\x1bOP", "\x1b[A", "Q"}) {
    console.type(key);
    console.pausetyping();
  }
  console.type("Y");
  text value;
  std::int16_t state = 0;
  askdrcprog(value, state);
  EXPECT_EQ(console.bells(), 5);
  EXPECT_EQ(value, "DRCAA");
  EXPECT_EQ(console.row(1), "DRC program DRCAA? [Y] or N?");
}

TEST_F(Questions, TheOneLineQuestionOfTheDrcProgram) {
  fakeconsole console;
  console.type("N");
  console.type("drc2\r");
  text value;
  std::int16_t state = 0;
  askdrcprog(value, state);
  EXPECT_EQ(console.transcript(),
            "DRC program DRCAA? [Y] or N?\n\n"
            "Please type the DRC program (Up to 8 characters) \n"
            "(Do not enter extension, the program knows the extention)\n"
            "drc2\n\n\n");
  EXPECT_EQ(contents("DRCPROG.FIL"), "DRC2\r\n");
}

TEST_F(Questions, TheModelIsSavedAsTypedAndHandedBackInCapitals) {
  fakeconsole console;
  console.type("N");
  console.type("lvsmod.22\r");
  text value;
  std::int16_t state = 0;
  askmodel(value, state);
  EXPECT_EQ(value, "LVSMOD.22");
  EXPECT_EQ(contents("LVSMODEL.FIL"), "lvsmod.22\r\n");
  EXPECT_EQ(console.transcript(),
            "LVS model file to be used: lvsmod.21 (Default)\n\nUse Default -- [Y] or N\n\n"
            "New LVS Model file lvsmod.22\n");

  fakeconsole second;
  second.type("\x1b");
  text again;
  EXPECT_THROW(askmodel(again, state), programend);
  EXPECT_EQ(second.transcript(),
            "LVS model file to be used: lvsmod.22 (Default)\n\nUse Default -- [Y] or N\n"
            "Program ended by user\n");
}

TEST_F(Questions, TheNetlistQuestionShowsTheBannerFirst) {
  fakeconsole console;
  console.type("\r");
  text path;
  asknetlist(path);
  EXPECT_EQ(console.transcript(),
            "KORAX1\n\nType path and file name of P-Spice Netlist\n\n"
            "e.g. c:\\msim\\examples\\711xx.net (default)\n\nUse default -- [Y] or N\n\n\n");
  EXPECT_EQ(path, "C:\\MSIM\\EXAMPLES\\711XX.NET");
  EXPECT_EQ(contents("P_SPICE.NET"), "C:\\MSIM\\EXAMPLES\\711XX.NET\r\n");
}

TEST_F(Questions, BothLayoutQuestionsShareTheirMemoryFile) {
  std::int16_t state = 0;
  {
    fakeconsole console;
    console.type("N");
    console.type("chip7\r");
    text layout;
    drc::asklayout(layout, state);
  }
  {
    fakeconsole console;
    console.type("\r");
    text layout;
    extract::asklayout(layout, state);
    EXPECT_EQ(layout, "CHIP7");
    // KORAX3's question ends without blank lines.
    EXPECT_TRUE(console.transcript().ends_with("Use default -- [Y] or N\n"));
  }
  fs::remove("LAYOUT.CHK");
  fakeconsole console;
  console.type("\r");
  text layout;
  extract::asklayout(layout, state);
  EXPECT_EQ(layout, "EXP");
  fakeconsole after;
  after.type("\r");
  text drclayout;
  drc::asklayout(drclayout, state);
  EXPECT_EQ(drclayout, "EXP");
}

TEST_F(Questions, AMemoryFileThatCannotBeReadOrReplacedIsPassedOverSilently) {
  fs::create_directory("DESIGN.FIL");
  fakeconsole console;
  console.type("N");
  console.type("abc\r");
  text value;
  std::int16_t state = 0;
  askrules(value, state);
  EXPECT_EQ(value, "ABC");
  EXPECT_NE(console.transcript().find("e.g. 700drc (default)"), std::string::npos);
  EXPECT_TRUE(fs::is_directory("DESIGN.FIL"));
}

TEST_F(Questions, EndedInputAnswersWithEsc) {
  fakeconsole console;
  text value;
  std::int16_t state = 0;
  EXPECT_THROW(asknlerules(value, state), programend);
  EXPECT_TRUE(console.transcript().ends_with("Program ended\n"));
}

}  // namespace
}  // namespace toolkit
