// Reading DOS text: fields by readvalue, lines by readline, the end by atend, on the tricky
// inputs (quotes, commas, blanks, NUL, Ctrl-Z, line feeds alone, carriage returns alone).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_scratch.h"

namespace toolkit {
namespace {

using namespace std::string_literals;
using testing::codeof;
using testing::scratchtest;
namespace fs = std::filesystem;

struct readcase {
  std::string bytes;
  std::vector<std::string> values;  // what the reads give, in order, before failure 62
};

class FilesReading : public scratchtest {
 protected:
  // Reads with `reader` until it fails; the values it gave. The failure must be 62.
  std::vector<std::string> readall(const std::string& bytes, void (*reader)(std::int16_t, text&)) {
    put("input.txt", bytes);
    openinput("input.txt", 1);
    std::vector<std::string> got;
    for (int guard = 0; guard < 100000; ++guard) {
      text value = "untouched";
      auto failed = codeof([&] { reader(1, value); });
      if (failed != 0) {
        EXPECT_EQ(failed, code::pastend);
        EXPECT_EQ(value, "untouched");
        break;
      }
      got.push_back(value);
    }
    closefile(1);
    return got;
  }
};

TEST_F(FilesReading, ReadValueTakesOneFieldAtATime) {
  const readcase cases[] = {
      {"abc,def\r\n", {"abc", "def"}},
      {"  abc  \r\n", {"abc"}},
      {"", {}},
      {"\r\nxyz\r\n", {"", "xyz"}},
      {"x,,y", {"x", "", "y"}},
      {"a b ,c", {"a b", "c"}},
      {"a\tb\t \r\n", {"a\tb\t"}},  // tabs are not trimmed
      {"\t\n  x", {"x"}},           // leading blanks, tabs and line feeds are skipped
      {"a\nb\n\rc\r\nd", {"abc", "d"}},
      {"ab \ncd", {"ab cd"}},
      {"a\0b\r\n"s, {"ab"}},
      {"\"a,b\"\r\nnext", {"a,b", "next"}},
      {"\"a,b\" , c", {"a,b", "c"}},
      {"\"a,b\"c", {"a,b", "c"}},
      {"\"line\r\nbreak\"\r\n", {"line\r\nbreak"}},
      {"\"  kept  \"", {"  kept  "}},
      {"\"unterminated", {"unterminated"}},
      {"\"\"\r\n", {""}},
      {"abc\x1a,def", {"abc"}},
      {"\x1a", {}},
      {"one\r\n\x1atwo\r\n", {"one"}},
      {"first line\r\nsecond\r\n", {"first line", "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(readall(c.bytes, readvalue), c.values);
  }
}

TEST_F(FilesReading, ReadLineEndsLinesAtEveryLineEnd) {
  const readcase cases[] = {
      {"one\r\ntwo", {"one", "two"}},
      {"a\nb\n", {"a", "b"}},  // line feeds alone
      {"a\rb", {"a", "b"}},    // carriage return alone: the next character begins a line
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"", {}},
      {"a\0b\r\n"s, {"ab"}},
      {"  blanks kept  \r\n", {"  blanks kept  "}},
      {"\"q\",x\r\n", {"\"q\",x"}},
      {"a\r\n\x1ajunk\r\n", {"a"}},
      {"a\x1a"
       "b",
       {"a"}},
      {"\x1a\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(readall(c.bytes, readline), c.values);
  }
}

TEST_F(FilesReading, AtEndLooksOneCharacterAheadWithoutTakingIt) {
  put("two.txt", "one\r\ntwo");
  openinput("two.txt", 1);
  text line;
  EXPECT_FALSE(atend(1));
  readline(1, line);
  EXPECT_EQ(line, "one");
  EXPECT_FALSE(atend(1));
  EXPECT_FALSE(atend(1));
  readline(1, line);
  EXPECT_EQ(line, "two");
  EXPECT_TRUE(atend(1));

  // A Ctrl-Z right after the last line end: the end is there, and stays there.
  put("z.txt", "last\r\n\x1ahidden\r\n");
  openinput("z.txt", 2);
  readline(2, line);
  EXPECT_TRUE(atend(2));
  EXPECT_EQ(codeof([&] { readline(2, line); }), code::pastend);
  EXPECT_EQ(codeof([&] { readvalue(2, line); }), code::pastend);
  EXPECT_TRUE(atend(2));
  EXPECT_EQ(line, "last");

  put("empty.txt", "");
  openinput("empty.txt", 3);
  EXPECT_TRUE(atend(3));
}

TEST_F(FilesReading, LinesAcrossTheReadBuffer) {
  // Lines that straddle the host reads, a CR LF split between two of them included.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 20000; ++i) {
    std::string line(static_cast<std::size_t>(i % 700), static_cast<char>('a' + i % 26));
    bytes += line + "\r\n";
    expected.push_back(line);
  }
  for (std::size_t pad = 4094; pad <= 4096; ++pad) {
    std::string split = std::string(pad, 'p') + "\r\nafter\r\n";
    EXPECT_EQ(readall(split, readline), (std::vector<std::string>{std::string(pad, 'p'), "after"}));
  }
  EXPECT_EQ(readall(bytes, readline), expected);
}

TEST_F(FilesReading, LinesAndValuesLongerThanATextFailWithFive) {
  put("fits.txt", std::string(maxtextlength, 'x') + "\r\n");
  put("long.txt", std::string(maxtextlength + 1, 'x') + "\r\n");
  text line = "before";
  openinput("fits.txt", 1);
  readline(1, line);
  EXPECT_EQ(line.size(), maxtextlength);
  openinput("long.txt", 2);
  line = "before";
  EXPECT_EQ(codeof([&] { readline(2, line); }), code::illegalfunction);
  EXPECT_EQ(line, "before");
  openinput("long.txt", 3);
  EXPECT_EQ(codeof([&] { readvalue(3, line); }), code::illegalfunction);

  // Trailing blanks that readvalue drops do not count against the limit.
  put("blanks.txt", std::string(maxtextlength, 'x') + "     \r\n");
  openinput("blanks.txt", 4);
  readvalue(4, line);
  EXPECT_EQ(line.size(), maxtextlength);
}

}  // namespace
}  // namespace toolkit
