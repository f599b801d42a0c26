// Whole-file rewrites by openreplace: the old file stays until the close puts the new one in
// its place, keeps its permissions, and survives every failure on the way.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "files_scratch.h"

namespace toolkit {
namespace {

using host::posix::call;
using host::posix::failcall;
using testing::codeof;
using testing::inchild;
using testing::scratchtest;
namespace fs = std::filesystem;

class FilesReplace : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    put("test.lay", "old 1\r\nold 2\r\n");
  }
  // Nothing but the files the test made: no temporary left behind.
  void expectnames(std::vector<std::string> expected) { EXPECT_EQ(names(), expected); }
};

TEST_F(FilesReplace, OldContentStaysUntilTheClose) {
  openreplace("TEST.LAY", 1);
  writeline(1, "new 1");
  writeline(1, std::string(10000, 'n'));
  EXPECT_EQ(contents("test.lay"), "old 1\r\nold 2\r\n");
  closefile(1);
  EXPECT_EQ(contents("test.lay"), "new 1\r\n" + std::string(10000, 'n') + "\r\n");
  expectnames({"test.lay"});
}

TEST_F(FilesReplace, ANewFileAppearsUnderItsCapitalNameAtTheClose) {
  openreplace("wrapped.net", 1);
  writeline(1, "* title");
  EXPECT_FALSE(fs::exists("WRAPPED.NET"));
  closefile(1);
  EXPECT_EQ(contents("WRAPPED.NET"), "* title\r\n");
  expectnames({"WRAPPED.NET", "test.lay"});
}

TEST_F(FilesReplace, PermissionsAndLinksAreKept) {
  auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions("test.lay", mode);
  fs::create_symlink("test.lay", "link.lay");
  openreplace("link.lay", 1);
  writeline(1, "through the link");
  closefile(1);
  EXPECT_TRUE(fs::is_symlink("link.lay"));
  EXPECT_EQ(contents("test.lay"), "through the link\r\n");
  EXPECT_EQ(fs::status("test.lay").permissions(), mode);
  expectnames({"link.lay", "test.lay"});
}

TEST_F(FilesReplace, FailuresLeaveTheOldFileWholeAndNoTemporary) {
  struct failurecase {
    const char* what;
    call which;
    int error;
    std::int16_t code;
  };
  const failurecase cases[] = {
      {"disk full at the last write", call::write, ENOSPC, code::diskfull},
      {"disk fault at the last write", call::write, EIO, code::deviceio},
      {"disk full at the sync", call::fsync, ENOSPC, code::diskfull},
      {"disk fault at the sync", call::fsync, EIO, code::deviceio},
      {"disk fault at the close", call::close, EIO, code::deviceio},
      {"refused rename", call::rename, EACCES, code::accesserror},
      {"disk fault at the rename", call::rename, EIO, code::deviceio},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openreplace("test.lay", 1);
    writeline(1, "new");
    failcall(c.which, 1, c.error);
    EXPECT_EQ(codeof([] { closefile(1); }), c.code);
    EXPECT_EQ(freefile(), 1);
    host::posix::clearfailures();
    EXPECT_EQ(contents("test.lay"), "old 1\r\nold 2\r\n");
    expectnames({"test.lay"});
  }

  // Disk full in the middle of the writing: the number is free, the old file whole.
  openreplace("test.lay", 1);
  failcall(call::write, 1, ENOSPC);
  std::int16_t failed = 0;
  for (int i = 0; i < 1000 && failed == 0; ++i) {
    failed = codeof([] { writeline(1, std::string(100, 'w')); });
  }
  EXPECT_EQ(failed, code::diskfull);
  EXPECT_EQ(freefile(), 1);
  EXPECT_EQ(contents("test.lay"), "old 1\r\nold 2\r\n");
  expectnames({"test.lay"});
}

TEST_F(FilesReplace, RefusedAtOpenWhereAnInPlaceOpenWouldBe) {
  fs::create_directory("lines.net");
  EXPECT_EQ(codeof([] { openreplace("LINES.NET", 1); }), code::accesserror);
  failcall(call::open, 1, EROFS);
  EXPECT_EQ(codeof([] { openreplace("test.lay", 1); }), code::permissiondenied);
  host::posix::clearfailures();
  failcall(call::open, 2, ENOSPC);  // the temporary finds the directory full
  EXPECT_EQ(codeof([] { openreplace("test.lay", 1); }), code::toomanyfiles);
  EXPECT_EQ(freefile(), 1);
  expectnames({"lines.net", "test.lay"});

  // A read-only file, to a user whom the host does not let write it: 75 before anything is
  // written, although its directory would take a rename.
  fs::permissions(scratch, fs::perms::all);
  fs::permissions("test.lay", fs::perms::owner_read | fs::perms::others_read);
  EXPECT_EQ(inchild([] { return codeof([] { openreplace("test.lay", 1); }); }), code::accesserror);
  EXPECT_EQ(contents("test.lay"), "old 1\r\nold 2\r\n");
  expectnames({"lines.net", "test.lay"});
}

TEST_F(FilesReplace, AWritableFileInADirectoryThatTakesNoNewNamesIsWrittenInPlace) {
  fs::create_directory("locked");
  put("locked/test.lay", "old\r\n");
  fs::permissions(scratch, fs::perms::all);
  fs::permissions("locked/test.lay", fs::perms::all);
  fs::permissions("locked", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  int got = inchild([] {
    return codeof([] {
      openreplace("locked\\test.lay", 1);
      writeline(1, "new");
      closefile(1);
    });
  });
  EXPECT_EQ(got, 0);
  EXPECT_EQ(contents("locked/test.lay"), "new\r\n");
}

// The pid of a process that has ended and been reaped.
pid_t endedprocess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A run killed while it replaced a file leaves its new file behind; the next replace of that
// file removes it, and only such leftovers of processes that are gone.
TEST_F(FilesReplace, TheNextReplaceRemovesTheLeftoversOfEndedProcesses) {
  const std::string ended = std::to_string(endedprocess());
  const std::string self = std::to_string(::getpid());
  const std::string live = std::to_string(::getppid());
  const std::vector<std::string> removed = {".test.lay.korax-" + ended + "-1",
                                            ".test.lay.korax-" + ended + "-12"};
  const std::vector<std::string> kept = {
      ".test.lay.korax-" + self + "-7",       // this process's own
      ".test.lay.korax-" + live + "-2",       // a process still running
      ".other.lay.korax-" + ended + "-1",     // another file's
      ".test.lay.korax-" + ended + "-1.bak",  // not of the form
      ".test.lay.korax-" + ended,             // not of the form
      ".test.lay.korax-x" + ended + "-1",     // not of the form
      "test.lay.korax-" + ended + "-1",       // no leading dot
      ".TEST.LAY.korax-" + ended + "-1",      // of another spelling: another file on this host
  };
  for (const auto& name : removed) put(name, "half");
  for (const auto& name : kept) put(name, "keep");
  fs::create_directory(".test.lay.korax-" + ended + "-3");  // not a file

  openreplace("test.lay", 1);
  writeline(1, "new");
  closefile(1);

  EXPECT_EQ(contents("test.lay"), "new\r\n");
  std::vector<std::string> expected = kept;
  expected.push_back("test.lay");
  expected.push_back(".test.lay.korax-" + ended + "-3");
  std::sort(expected.begin(), expected.end());
  expectnames(expected);
}

// Failures on the way are no failure of the replace: the leftovers then stay.
TEST_F(FilesReplace, LeftoversThatCannotBeLookedAtOrRemovedStay) {
  const std::string leftover = ".test.lay.korax-" + std::to_string(endedprocess()) + "-1";
  for (call which : {call::opendir, call::readdir, call::kill, call::lstat, call::unlink}) {
    SCOPED_TRACE(std::string(host::posix::callname(which)));
    put(leftover, "half");
    // Every call of the kind fails, whatever else makes it on the way.
    failcall(which, 1, EIO, 1000);
    EXPECT_EQ(codeof([] {
                openreplace("test.lay", 1);
                writeline(1, "new");
                closefile(1);
              }),
              0);
    host::posix::clearfailures();
    EXPECT_EQ(contents("test.lay"), "new\r\n");
    expectnames({leftover, "test.lay"});
    put("test.lay", "old 1\r\nold 2\r\n");
  }
}

TEST_F(FilesReplace, AnAbandonedReplacementLeavesTheOldFile) {
  openreplace("test.lay", 1);
  writeline(1, "half of it");
  openoutput("plain.txt", 2);
  writeline(2, "plain");
  closeallquietly();
  EXPECT_EQ(contents("test.lay"), "old 1\r\nold 2\r\n");
  EXPECT_EQ(contents("PLAIN.TXT"), "plain\r\n");
  expectnames({"PLAIN.TXT", "test.lay"});
}

}  // namespace
}  // namespace toolkit
