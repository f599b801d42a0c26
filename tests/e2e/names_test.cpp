// Layout names that hold blanks or characters of cmd's syntax, read from layout.chk: the batch
// lines hold them in double quotes with each % doubled, the system's own interpreter reads them
// back, and each tool gets the name as one word, exactly. A double quote, which no batch line can
// carry inside a word, is a bad file name (64) before anything is written or run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screentexts.h"
#include "steptest.h"

namespace e2e {
namespace {

const std::string drcnext = "If there are no errors, type KORAX3 to start the Net-list extraction";
const lines testlay = {".lay LAYOUT.gds", ".ext layout.ext", ".end"};

// Three Enters in KORAX2, two in KORAX3, then korax4: the layout of layout.chk all the way.
TEST(Names, ANameWithBlanksOrCmdSyntaxReachesEachToolAsOneWord) {
  struct {
    std::string layout;
    std::string written;
  } cases[] = {
      {"A B", "\"A B\""},
      {"X%PATH%Y", "\"X%%PATH%%Y\""},
      {"A&B;C=D", "\"A&B;C=D\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    steprun run;
    run.project.write("LAYOUT.CHK", c.layout + "\r\n");
    run.project.write("test.lay", dostext(testlay));
    const std::string& l = c.layout;

    run.startprogram("korax2", run.project.path());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    run.expectended();
    const std::string running = "Running: DRCAA 700DRC " + c.written + " err";
    lines drc = fromlast(run.shown(), running);
    drc.resize(3);
    EXPECT_EQ(drc, (lines{running, "", "DRCAA stand-in: [700DRC] [" + l + "] [err]"}))
        << shownlist(run.shown());
    EXPECT_EQ(run.project.read("K_ORAX2.BAT"), "DRCAA 700DRC " + c.written + " err\r\n");

    run.startprogram("korax3", run.project.path());
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run.answer("\r")) << run.term.dump();
    run.expectended();
    EXPECT_TRUE(endswith(run.shown(), {"RUNNING: NLE 700NLE " + c.written + " " + c.written,
                                       "NLE stand-in: [700NLE] [" + l + "] [" + l + "]",
                                       "If there are no errors, type korax4 to run lvs program"}))
        << shownlist(run.shown());

    run.startprogram("korax4", run.project.path());
    run.expectended();
    EXPECT_TRUE(endswith(run.shown(), {"lvs stand-in: [control.lvs] [" + l + ".net] [test.lay]"}))
        << shownlist(run.shown());
  }
}

class DoubleQuote : public steptest {
 protected:
  void SetUp() override {
    project.write("LAYOUT.CHK", "A\"B\r\n");
    project.write("test.lay", dostext(testlay));
  }
  // The report waits for a key first, then ends the program with its last lines; no batch file
  // is written and no tool runs.
  void expectrefused(const lines& report) {
    ASSERT_TRUE(term.waitidle()) << term.dump();
    EXPECT_TRUE(endswith(shown(), {"Runtime error  64"})) << shownlist(shown());
    term.type("x");
    expectended();
    EXPECT_TRUE(endswith(shown(), report)) << shownlist(shown());
    EXPECT_EQ(term.lastrowwith("stand-in"), 0) << term.dump();
  }
};

TEST_F(DoubleQuote, InTheLayoutIsABadFileNameForTheDrcLine) {
  startprogram("korax2", project.path());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(answer("\r")) << term.dump();
  expectrefused({"e.g. A\"B (default)", "", usedefault, "", "", "", "", "Runtime error  64",
                 "Problem File:", startagain});
  EXPECT_FALSE(project.read("K_ORAX2.BAT"));
}

TEST_F(DoubleQuote, InTheLayoutIsABadFileNameForTheExtractionLine) {
  startprogram("korax3", project.path());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(answer("\r")) << term.dump();
  expectrefused({"Runtime error  64", "File not found", "Missing File:", startagain});
  EXPECT_FALSE(project.read("K_ORAX3.BAT"));
  EXPECT_FALSE(project.read("KORAX4.BAT"));
  EXPECT_EQ(project.read("test.lay"), dostext(testlay));
}

}  // namespace
}  // namespace e2e
