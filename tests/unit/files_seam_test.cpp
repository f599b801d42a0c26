// Every call of the system-call seam made to fail where a program makes it, and what the user
// then gets: the run-time error code, or no failure at all where the host can do without the
// call. A call added to the seam needs its row here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "files_scratch.h"
#include "host/host.h"
#include "toolkit/command.h"

namespace toolkit {
namespace {

using host::posix::call;
using host::posix::callname;
using host::posix::callnamed;
using host::posix::failcall;
using testing::codeof;
using testing::scratchtest;
namespace fs = std::filesystem;

struct seamrow {
  call which;
  int error;
  const char* what;                       // what the program was doing
  std::function<std::int16_t()> outcome;  // the code the user gets, 0 for none
  std::int16_t code;
};

std::int16_t readaline() {
  return codeof([] {
    openinput("exists.txt", 1);
    text line;
    readline(1, line);
  });
}

std::int16_t writeafile() {
  return codeof([] {
    openoutput("new.txt", 1);
    writeline(1, "new");
    closefile(1);
  });
}

std::int16_t replaceafile(const char* name = "exists.txt") {
  return codeof([&] {
    openreplace(name, 1);
    writeline(1, "new");
    closefile(1);
  });
}

std::int16_t runachild() {
  return codeof([] { host::current().runchild("/bin/true", {}); });
}

class FilesSeam : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    fs::create_symlink("exists.txt", "link.txt");
    reset();
  }
  void reset() {
    closeallquietly();
    put("exists.txt", "old\r\n");
    // A leftover of an ended run, for the calls that the replace makes to remove it.
    put(".exists.txt.korax-999999999-1", "half");
  }
};

TEST_F(FilesSeam, EveryCallThatFailsGivesTheUserItsCodeOrNoFailure) {
  const seamrow rows[] = {
      {call::open, EACCES, "opening to read", readaline, code::accesserror},
      {call::close, EIO, "closing what was written", writeafile, code::deviceio},
      {call::read, EIO, "reading a line", readaline, code::deviceio},
      {call::write, ENOSPC, "writing", writeafile, code::diskfull},
      {call::fstat, EIO, "looking at the opened file", readaline, code::deviceio},
      // A failed look at a path is no failure: the open that follows decides.
      {call::stat, EIO, "looking at the path before the open", readaline, 0},
      {call::lstat, EIO, "looking for a link to replace through", [] { return replaceafile(); }, 0},
      {call::fsync, EIO, "syncing a replacement", [] { return replaceafile(); }, code::deviceio},
      {call::rename, EACCES, "putting a replacement in place", [] { return replaceafile(); },
       code::accesserror},
      {call::unlink, EIO, "removing a leftover", [] { return replaceafile(); }, 0},
      // A directory that cannot be listed is searched for the name as typed only.
      {call::opendir, EACCES, "listing the directory",
       [] { return codeof([] { openinput("EXISTS.TXT", 1); }); }, code::filenotfound},
      {call::readdir, EIO, "reading the directory's entries",
       [] { return codeof([] { openinput("EXISTS.TXT", 1); }); }, code::filenotfound},
      {call::closedir, EIO, "closing the listing", readaline, 0},
      {call::getcwd, ENOENT, "reading the current directory", readaline, code::deviceunavailable},
      {call::fchmod, EPERM, "giving the replacement the old permissions",
       [] { return replaceafile(); }, code::accesserror},
      {call::fchown, EPERM, "giving the replacement the old owner", [] { return replaceafile(); },
       0},
      {call::realpath, EIO, "following a link to replace through",
       [] { return replaceafile("link.txt"); }, 0},
      {call::kill, EPERM, "asking whether a leftover's writer runs", [] { return replaceafile(); },
       0},
      {call::waitpid, ECHILD, "waiting for a child", runachild, code::illegalfunction},
      {call::access, EACCES, "asking whether a file is a program",
       [] { return std::int16_t(host::current().isprogram("/bin/true") ? 0 : 1); }, 1},
      {call::readlink, EACCES, "finding the interpreter beside the program",
       [] { return codeof([] { runbatch("anything"); }); }, code::illegalfunction},
      {call::posix_spawn, ENOMEM, "starting a child", runachild, code::outofmemory},
      {call::posix_spawn, EACCES, "starting a child", runachild, code::illegalfunction},
  };
  std::set<call> covered;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(callname(row.which)) + ": " + row.what);
    covered.insert(row.which);
    // Every call of the kind fails while the statement runs, wherever it comes.
    failcall(row.which, 1, row.error, 1000);
    EXPECT_EQ(row.outcome(), row.code);
    EXPECT_GT(host::posix::callsmade(row.which), 0) << "the statement never made the call";
    host::posix::clearfailures();
    reset();
    // Without the failure the same statement goes through.
    EXPECT_EQ(row.outcome(), 0) << "fails without the failure too";
    reset();
  }
  // getpid cannot fail; every other call has its row.
  for (int i = 0; i < static_cast<int>(call::count); ++i) {
    auto which = static_cast<call>(i);
    if (which == call::getpid) continue;
    EXPECT_TRUE(covered.count(which) == 1) << "no row for " << callname(which);
  }
}

TEST(FilesSeamNames, EveryCallIsNamedAsTheListSpellsIt) {
  for (int i = 0; i < static_cast<int>(call::count); ++i) {
    auto which = static_cast<call>(i);
    EXPECT_EQ(callnamed(callname(which)), which) << callname(which);
  }
  EXPECT_EQ(callname(call::fsync), "fsync");
  EXPECT_FALSE(callnamed("fork").has_value());
}

}  // namespace
}  // namespace toolkit
