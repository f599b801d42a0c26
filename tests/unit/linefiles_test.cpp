// Line arrays and whole text files: readlines in both forms, writelines, and the array bounds.
#include "toolkit/linefiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files_scratch.h"

namespace toolkit {
namespace {

using testing::codeof;
using testing::scratchtest;
namespace fs = std::filesystem;

std::string numberedlines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

struct readlinescase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

class LineFiles : public scratchtest {};

TEST_F(LineFiles, BothFormsReadTheSameShortFiles) {
  const readlinescase cases[] = {
      {"one line without a line end", "only", {"only"}},
      {"an empty last line", "a\r\n\r\n", {"a", ""}},
      {"Ctrl-Z after the last line", "a\r\nb\r\n\x1a", {"a", "b"}},
      {"Ctrl-Z with more behind it",
       "a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"line feeds alone", "a\nb\nc\n", {"a", "b", "c"}},
      {"one empty line", "\r\n", {""}},
  };
  for (auto form : {readform::keepopen, readform::close}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (form == readform::close ? " (close)" : " (keepopen)"));
      put("file.txt", c.bytes);
      linearray lines;
      lines[static_cast<std::int16_t>(c.lines.size() + 1)] = "beyond";
      std::int16_t count = 0;
      readlines("file.txt", count, lines, form);
      ASSERT_EQ(count, static_cast<std::int16_t>(c.lines.size()));
      for (std::int16_t i = 1; i <= count; ++i) EXPECT_EQ(lines[i], c.lines[i - 1]);
      EXPECT_EQ(lines[count + 1], "beyond");
      EXPECT_EQ(freefile(), form == readform::close ? 1 : 2);
      closeall();
    }
  }
}

TEST_F(LineFiles, AnEmptyFileFailsWithTheCountUnchanged) {
  put("empty.txt", "");
  put("ctrlz.txt", "\x1a");
  for (auto form : {readform::keepopen, readform::close}) {
    for (const char* name : {"empty.txt", "ctrlz.txt"}) {
      linearray lines;
      lines[1] = "untouched";
      std::int16_t count = 42;
      EXPECT_EQ(codeof([&] { readlines(name, count, lines, form); }), code::pastend);
      EXPECT_EQ(count, 42);
      EXPECT_EQ(lines[1], "untouched");
      closeall();
    }
  }
  // Opening failures keep their own codes.
  linearray lines;
  std::int16_t count = 7;
  EXPECT_EQ(codeof([&] { readlines("missing.lay", count, lines, readform::close); }),
            code::filenotfound);
  EXPECT_EQ(codeof([&] { readlines("", count, lines, readform::keepopen); }),
            code::badfilenameornumber);
  EXPECT_EQ(count, 7);
}

TEST_F(LineFiles, ExactlyAThousandLinesFillTheArray) {
  put("full.txt", numberedlines(1000));
  for (auto form : {readform::keepopen, readform::close}) {
    linearray lines;
    std::int16_t count = 0;
    readlines("full.txt", count, lines, form);
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(lines[1], "line 1");
    EXPECT_EQ(lines[1000], "line 1000");
    closeall();
  }
}

TEST_F(LineFiles, MoreThanAThousandLines) {
  put("long.txt", numberedlines(1001));

  // First form: count -1, the first 1000 stored, the file still open where the reading stopped.
  linearray lines;
  std::int16_t count = 0;
  readlines("long.txt", count, lines, readform::keepopen);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(lines[1000], "line 1000");
  EXPECT_EQ(freefile(), 2);
  EXPECT_FALSE(atend(1));
  text rest;
  readline(1, rest);
  EXPECT_EQ(rest, "line 1001");
  closeall();

  // Second form: count 1000, the rest ignored, the file closed.
  linearray again;
  readlines("long.txt", count, again, readform::close);
  EXPECT_EQ(count, 1000);
  EXPECT_EQ(again[1000], "line 1000");
  EXPECT_EQ(freefile(), 1);
}

TEST_F(LineFiles, CountFollowsEveryLineRead) {
  // A line too long for a text fails in the middle: the count shows the lines before it.
  put("broken.txt", "a\r\nb\r\n" + std::string(maxtextlength + 1, 'x') + "\r\n");
  linearray lines;
  std::int16_t count = 0;
  EXPECT_EQ(codeof([&] { readlines("broken.txt", count, lines, readform::close); }),
            code::illegalfunction);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(lines[2], "b");
}

TEST_F(LineFiles, WriteLinesWritesEveryElementAndCompletesAtTheEnd) {
  put("test.lay", "old\r\n");
  linearray lines;
  lines[1] = "first";
  lines[3] = "third";
  lines[5] = "not written";
  writelines("TEST.LAY", lines, 4);
  // Left open until the end of the program; the old file stays until then.
  EXPECT_EQ(freefile(), 2);
  EXPECT_EQ(contents("test.lay"), "old\r\n");
  closeall();
  EXPECT_EQ(contents("test.lay"), "first\r\n\r\nthird\r\n\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"test.lay"});

  writelines("new.net", lines, 0);
  closeall();
  EXPECT_EQ(contents("NEW.NET"), "");
}

// The closing form puts the file in place before it returns, so that a full disk is a failure
// of the call itself; the old file then stays whole and the number is free.
TEST_F(LineFiles, WriteLinesThatClosesPutsTheFileInPlaceOrKeepsTheOldOne) {
  put("test.lay", "old\r\n");
  linearray lines;
  lines[1] = "first";
  lines[2] = "second";
  writelines("test.lay", lines, 2, writeform::close);
  EXPECT_EQ(freefile(), 1);
  EXPECT_EQ(contents("test.lay"), "first\r\nsecond\r\n");

  for (auto which : {host::posix::call::write, host::posix::call::fsync}) {
    host::posix::failcall(which, 1, ENOSPC);
    EXPECT_EQ(codeof([&] { writelines("test.lay", lines, 1, writeform::close); }), code::diskfull);
    host::posix::clearfailures();
    EXPECT_EQ(freefile(), 1);
    EXPECT_EQ(contents("test.lay"), "first\r\nsecond\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"test.lay"});
  }
}

TEST_F(LineFiles, WriteLinesBeyondTheArrayTouchesNothing) {
  put("test.lay", "old\r\n");
  linearray lines;
  EXPECT_EQ(codeof([&] { writelines("test.lay", lines, 1001); }), code::subscript);
  EXPECT_EQ(freefile(), 1);
  closeall();
  EXPECT_EQ(contents("test.lay"), "old\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"test.lay"});
}

TEST_F(LineFiles, RewritingTheFileStillOpenForReadingIsRefused) {
  put("netlist.net", "* title\r\nR1 1 2 10\r\n");
  linearray lines;
  std::int16_t count = 0;
  readlines("netlist.net", count, lines, readform::keepopen);
  EXPECT_EQ(codeof([&] { writelines("NETLIST.NET", lines, count); }), code::filealreadyopen);
  closeall();
  EXPECT_EQ(contents("netlist.net"), "* title\r\nR1 1 2 10\r\n");
}

TEST_F(LineFiles, IndicesOutsideTheArrayFailWithNine) {
  linearray lines;
  const linearray& readonly = lines;
  for (std::int16_t index : {0, -1, 1001, 32767, -32768}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(codeof([&] { lines[index] = "stored"; }), code::subscript);
    EXPECT_EQ(codeof([&] { (void)readonly[index]; }), code::subscript);
  }
  lines[1] = "a";
  lines[1000] = "z";
  EXPECT_EQ(readonly[1], "a");
  EXPECT_EQ(readonly[1000], "z");
  EXPECT_EQ(readonly[500], "");
}

}  // namespace
}  // namespace toolkit
