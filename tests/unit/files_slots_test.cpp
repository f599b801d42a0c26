// File numbers and their modes: which number may do what, the same-file rule, writing and
// closing, closeall, freefile and writebatch.
#include <gtest/gtest.h>

#include <string>

#include "files_scratch.h"

namespace toolkit {
namespace {

using testing::codeof;
using testing::scratchtest;
namespace fs = std::filesystem;

using FilesSlots = scratchtest;

TEST_F(FilesSlots, EachServiceRefusesANumberInTheWrongState) {
  put("in.txt", "line\r\n");
  openinput("in.txt", 1);
  openoutput("out.txt", 2);
  text value = "kept";
  struct refusal {
    const char* what;
    std::function<void()> statement;
    std::int16_t code;
  };
  const refusal cases[] = {
      {"readvalue on output", [&] { readvalue(2, value); }, code::pastend},
      {"readline on output", [&] { readline(2, value); }, code::pastend},
      {"atend on output", [&] { atend(2); }, code::badfilemode},
      {"writeline on input", [&] { writeline(1, "x"); }, code::badfilemode},
      {"readvalue not in use", [&] { readvalue(3, value); }, code::badfilenameornumber},
      {"readline not in use", [&] { readline(3, value); }, code::badfilenameornumber},
      {"atend not in use", [&] { atend(3); }, code::badfilenameornumber},
      {"writeline not in use", [&] { writeline(3, "x"); }, code::badfilenameornumber},
      {"writeline number 0", [&] { writeline(0, "x"); }, code::badfilenameornumber},
      {"open number 0", [&] { openinput("in.txt", 0); }, code::badfilenameornumber},
      {"open number 256", [&] { openoutput("new.txt", 256); }, code::badfilenameornumber},
      {"open number -1", [&] { openinput("in.txt", -1); }, code::badfilenameornumber},
      {"open empty name", [&] { openinput("", 4); }, code::badfilenameornumber},
      {"open number in use", [&] { openinput("in.txt", 2); }, code::filealreadyopen},
      {"output on number in use", [&] { openoutput("other.txt", 1); }, code::filealreadyopen},
      {"missing file", [&] { openinput("missing.txt", 4); }, code::filenotfound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(codeof(c.statement), c.code);
  }
  EXPECT_EQ(value, "kept");
  EXPECT_FALSE(fs::exists("OTHER.TXT"));
  EXPECT_FALSE(fs::exists("NEW.TXT"));
  // Closing a number not in use does nothing.
  EXPECT_EQ(codeof([] { closefile(3); }), 0);
  EXPECT_EQ(codeof([] { closefile(0); }), 0);
}

TEST_F(FilesSlots, SameFileIsRefusedBeforeTheDiskIsTouched) {
  put("netlist.net", "keep me\r\n");
  fs::create_directory("sub");
  fs::create_hard_link("netlist.net", "sub/twin.net");
  openinput("netlist.net", 1);
  // Two numbers may read one file.
  EXPECT_EQ(codeof([] { openinput("NETLIST.NET", 2); }), 0);
  // Writing conflicts with reading, however the name is written.
  const char* sames[] = {"netlist.net", "NETLIST.NET", ".\\netlist.net", "sub\\..\\Netlist.Net",
                         "sub/twin.net"};
  for (const char* name : sames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(codeof([&] { openoutput(name, 3); }), code::filealreadyopen);
    EXPECT_EQ(codeof([&] { openreplace(name, 3); }), code::filealreadyopen);
  }
  closefile(1);
  closefile(2);
  EXPECT_EQ(contents("netlist.net"), "keep me\r\n");

  // A file open for writing may not be read, nor written on a second number; a new file
  // counts by its path.
  openoutput("made.txt", 1);
  EXPECT_EQ(codeof([] { openinput("MADE.TXT", 2); }), code::filealreadyopen);
  EXPECT_EQ(codeof([] { openoutput("made.txt", 2); }), code::filealreadyopen);
  openreplace("fresh.txt", 4);
  EXPECT_EQ(codeof([] { openoutput("Fresh.Txt", 5); }), code::filealreadyopen);
}

TEST_F(FilesSlots, OutputReplacesTheOldContentAndIsBufferedUntilClose) {
  put("memo.fil", "old content that is longer\r\n");
  openoutput("memo.fil", 1);
  closefile(1);
  EXPECT_EQ(contents("memo.fil"), "");

  openoutput("memo.fil", 1);
  writeline(1, "value");
  writeline(1, "");
  writeline(1, std::string("ctrl-z \x1a kept"));
  EXPECT_EQ(contents("memo.fil"), "");
  closefile(1);
  EXPECT_EQ(contents("memo.fil"), "value\r\n\r\nctrl-z \x1a kept\r\n");

  // A large file arrives whole, no Ctrl-Z behind it.
  std::string expected;
  openoutput("big.txt", 2);
  for (int i = 0; i < 3000; ++i) {
    std::string line(static_cast<std::size_t>(i % 50), 'q');
    writeline(2, line);
    expected += line + "\r\n";
  }
  closefile(2);
  EXPECT_EQ(contents("BIG.TXT"), expected);
}

TEST_F(FilesSlots, FreeFileGivesTheLowestFreeNumber) {
  put("f.txt", "x");
  EXPECT_EQ(freefile(), 1);
  openinput("f.txt", 1);
  openinput("f.txt", 3);
  EXPECT_EQ(freefile(), 2);
  openinput("f.txt", 2);
  EXPECT_EQ(freefile(), 4);
  closefile(1);
  EXPECT_EQ(freefile(), 1);
  for (std::int16_t n = 1; n <= 255; ++n) {
    if (n == 2 || n == 3) continue;
    openinput("f.txt", n);
  }
  EXPECT_EQ(codeof([] { freefile(); }), code::toomanyfiles);
  closefile(200);
  EXPECT_EQ(freefile(), 200);
}

TEST_F(FilesSlots, CloseAllWritesOutEveryFileLowestFirst) {
  openoutput("a.txt", 7);
  openoutput("b.txt", 3);
  put("in.txt", "x");
  openinput("in.txt", 5);
  writeline(7, "seven");
  writeline(3, "three");
  closeall();
  EXPECT_EQ(contents("A.TXT"), "seven\r\n");
  EXPECT_EQ(contents("B.TXT"), "three\r\n");
  EXPECT_EQ(freefile(), 1);
  openinput("in.txt", 5);  // free again

  // The first failure travels on; the files after it stay open.
  openoutput("c.txt", 2);
  openoutput("d.txt", 9);
  writeline(2, "two");
  writeline(9, "nine");
  host::posix::failcall(host::posix::call::write, 1, ENOSPC);
  EXPECT_EQ(codeof([] { closeall(); }), code::diskfull);
  EXPECT_EQ(codeof([] { atend(5); }), 0);  // 5 still open, behind the failed 2
  EXPECT_EQ(codeof([] { writeline(9, "more"); }), 0);
  closeall();
  EXPECT_EQ(contents("D.TXT"), "nine\r\nmore\r\n");
  EXPECT_EQ(freefile(), 1);
}

TEST_F(FilesSlots, CloseAllQuietlyNeverThrowsAndStillWritesOut) {
  openoutput("a.txt", 1);
  writeline(1, "kept");
  openoutput("b.txt", 2);
  writeline(2, "lost");
  host::posix::failcall(host::posix::call::write, 2, EIO);
  closeallquietly();
  EXPECT_EQ(contents("A.TXT"), "kept\r\n");
  EXPECT_EQ(contents("B.TXT"), "");
  EXPECT_EQ(freefile(), 1);
}

TEST_F(FilesSlots, WriteBatchLeavesExactlyTheLineAndCrLf) {
  put("K_ORAX2.BAT", "an older and longer batch line\r\n");
  writebatch("K_orax2.bat", "DRCAA 700DRC LAYOUT err");
  EXPECT_EQ(contents("K_ORAX2.BAT"), "DRCAA 700DRC LAYOUT err\r\n");
  writebatch("KORAX4.BAT", "");
  EXPECT_EQ(contents("KORAX4.BAT"), "\r\n");
  EXPECT_EQ(freefile(), 1);

  // Number 15 is the batch number: in use, the batch file is refused.
  put("x.txt", "x");
  openinput("x.txt", 15);
  EXPECT_EQ(codeof([] { writebatch("KORAX4.BAT", "lvs"); }), code::filealreadyopen);
  EXPECT_EQ(contents("KORAX4.BAT"), "\r\n");
}

}  // namespace
}  // namespace toolkit
