// The words of the batch lines that the programs write, and how the interpreter reads them back:
// a word holding a blank or a character of cmd's syntax stands in quotes with each % doubled,
// and comes back as the same one word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchlines.h"
#include "toolkit/batchline.h"
#include "toolkit/failure.h"

namespace {

using toolkit::batchline;
using toolkit::batchword;

TEST(batchwords, AWordWithCmdSyntaxIsQuotedWithItsPercentDoubled) {
  struct {
    std::string word;
    std::string written;
  } cases[] = {
      {"711XX", "711XX"},
      {"", ""},
      {"A-B_C$~#@{}'`", "A-B_C$~#@{}'`"},
      {"C:\\LAY\\711XX", "C:\\LAY\\711XX"},
      {"A&B", "\"A&B\""},
      {"A|B", "\"A|B\""},
      {"A<B", "\"A<B\""},
      {"A>B", "\"A>B\""},
      {"A^B", "\"A^B\""},
      {"A(B)", "\"A(B)\""},
      {"A!B!", "\"A!B!\""},
      {"A B", "\"A B\""},
      {"A\tB", "\"A\tB\""},
      {"AB,CD", "\"AB,CD\""},
      {"A;B=C", "\"A;B=C\""},
      {"X%COMSPEC%Y", "\"X%%COMSPEC%%Y\""},
      {"100%", "\"100%%\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(batchword(c.word), c.written);
  }
}

TEST(batchwords, ADoubleQuoteInAWordIsABadFileName) {
  for (const std::string word : {"A\"B", "\"", "\"711XX\"", "A&\""}) {
    SCOPED_TRACE(word);
    try {
      batchword(word);
      ADD_FAILURE() << "taken";
    } catch (const toolkit::failure& failed) {
      EXPECT_EQ(failed.code, toolkit::code::badfilename);
    }
  }
}

TEST(batchwords, TheLineIsTheWordsOneBlankApartAndReadsBackAsTheSameWords) {
  struct {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"DRCAA", "700DRC", "711XX", "err"}, "DRCAA 700DRC 711XX err"},
      {{"DRCAA", "KITDRC", "A&B", "err"}, "DRCAA KITDRC \"A&B\" err"},
      {{"NLE", "700NLE", "X%COMSPEC%Y", "X%COMSPEC%Y"},
       "NLE 700NLE \"X%%COMSPEC%%Y\" \"X%%COMSPEC%%Y\""},
      {{"lvs", "control.lvs", "MY LAY.net", "test.lay"}, "lvs control.lvs \"MY LAY.net\" test.lay"},
      {{"MY DRC", "a|b", "(c)", "err"}, "\"MY DRC\" \"a|b\" \"(c)\" err"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto& w = c.words;
    std::string line = batchline({w[0], w[1], w[2], w[3]});
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(korax::command::commandwords(line), c.words);
  }
}

// An empty value leaves its two separators side by side, as the batch lines always had it; the
// interpreter then sees one word less.
TEST(batchwords, AnEmptyWordLeavesTwoBlanksSideBySide) {
  EXPECT_EQ(batchline({"DRCAA", "700DRC", "", "err"}), "DRCAA 700DRC  err");
  EXPECT_EQ(korax::command::commandwords("DRCAA 700DRC  err"),
            (std::vector<std::string>{"DRCAA", "700DRC", "err"}));
}

}  // namespace
