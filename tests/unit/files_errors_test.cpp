// Host refusals and the codes they arrive as: every errno through the system-call seam, then a
// few from their real causes on disk (an unprivileged user, a file limit, missing directories).
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files_scratch.h"
#include "host/posix/errors.h"

namespace toolkit {
namespace {

using host::posix::call;
using host::posix::failcall;
using testing::codeof;
using testing::inchild;
using testing::scratchtest;
namespace fs = std::filesystem;

struct seamcase {
  const char* what;
  call which;
  int error;
  std::int16_t code;
};

class FilesErrors : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    put("exists.txt", "old\r\n");
  }
};

TEST_F(FilesErrors, OpeningForReading) {
  const seamcase cases[] = {
      {"access", call::open, EACCES, code::accesserror},
      {"not permitted", call::open, EPERM, code::accesserror},
      {"process file limit", call::open, EMFILE, code::toomanyfiles},
      {"system file limit", call::open, ENFILE, code::toomanyfiles},
      {"read-only disk", call::open, EROFS, code::permissiondenied},
      {"busy", call::open, ETXTBSY, code::permissiondenied},
      {"locked", call::open, EAGAIN, code::permissiondenied},
      {"no medium", call::open, ENOMEDIUM, code::disknotready},
      {"wrong medium", call::open, EMEDIUMTYPE, code::diskmedia},
      {"no such unit", call::open, ENXIO, code::deviceunavailable},
      {"disk fault", call::open, EIO, code::deviceio},
      {"not a directory", call::open, ENOTDIR, code::pathnotfound},
      {"host name too long", call::open, ENAMETOOLONG, code::badfilename},
      {"anything else", call::open, EINVAL, code::filenotfound},
      {"look at the opened file", call::fstat, EIO, code::deviceio},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    failcall(c.which, 1, c.error);
    EXPECT_EQ(codeof([] { openinput("exists.txt", 1); }), c.code);
    EXPECT_EQ(freefile(), 1);  // a failed open leaves the number free
    host::posix::clearfailures();
  }
}

TEST_F(FilesErrors, OpeningForWriting) {
  const seamcase cases[] = {
      {"access", call::open, EACCES, code::accesserror},
      {"a directory", call::open, EISDIR, code::accesserror},
      {"process file limit", call::open, EMFILE, code::toomanyfiles},
      {"directory full", call::open, ENOSPC, code::toomanyfiles},
      {"quota", call::open, EDQUOT, code::toomanyfiles},
      {"read-only disk", call::open, EROFS, code::permissiondenied},
      {"busy", call::open, ETXTBSY, code::permissiondenied},
      {"no medium", call::open, ENOMEDIUM, code::disknotready},
      {"disk fault", call::open, EIO, code::deviceio},
      {"missing directory", call::open, ENOENT, code::pathnotfound},
      {"anything else", call::open, EINVAL, code::toomanyfiles},
  };
  for (const char* name : {"exists.txt", "new.txt"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      failcall(c.which, 1, c.error);
      EXPECT_EQ(codeof([&] { openoutput(name, 1); }), c.code);
      EXPECT_EQ(codeof([&] { writeline(1, "x"); }), code::badfilenameornumber);
      host::posix::clearfailures();
    }
  }
  EXPECT_EQ(contents("exists.txt"), "old\r\n");
  EXPECT_FALSE(fs::exists("NEW.TXT"));
}

TEST_F(FilesErrors, WritingReadingAndClosing) {
  const seamcase closing[] = {
      {"disk full", call::write, ENOSPC, code::diskfull},
      {"quota", call::write, EDQUOT, code::diskfull},
      {"file too large", call::write, EFBIG, code::diskfull},
      {"disk fault", call::write, EIO, code::deviceio},
      {"read-only disk", call::write, EROFS, code::permissiondenied},
      {"refused", call::write, EACCES, code::accesserror},
      {"fault at close", call::close, EIO, code::deviceio},
      {"full at close", call::close, ENOSPC, code::diskfull},
  };
  for (const auto& c : closing) {
    SCOPED_TRACE(c.what);
    openoutput("out.txt", 1);
    writeline(1, "line");
    failcall(c.which, 1, c.error);
    EXPECT_EQ(codeof([] { closefile(1); }), c.code);
    // Any failure in closefile closes the file and frees its number.
    EXPECT_EQ(codeof([] { writeline(1, "x"); }), code::badfilenameornumber);
    host::posix::clearfailures();
  }

  openinput("exists.txt", 2);
  text line = "kept";
  failcall(call::read, 1, EIO);
  EXPECT_EQ(codeof([&] { readline(2, line); }), code::deviceio);
  EXPECT_EQ(line, "kept");
  // After a failed read the number stays in use, and the next read may succeed.
  readline(2, line);
  EXPECT_EQ(line, "old");
  failcall(call::close, 1, EIO);
  EXPECT_EQ(codeof([] { closefile(2); }), code::deviceio);
  EXPECT_EQ(freefile(), 1);
}

TEST_F(FilesErrors, DiskFullWhileWritingClosesTheFile) {
  openoutput("big.txt", 1);
  failcall(call::write, 1, ENOSPC);
  std::int16_t failed = 0;
  for (int i = 0; i < 10000 && failed == 0; ++i) {
    failed = codeof([] { writeline(1, std::string(100, 'b')); });
  }
  EXPECT_EQ(failed, code::diskfull);
  EXPECT_EQ(freefile(), 1);
  EXPECT_EQ(codeof([] { writeline(1, "x"); }), code::badfilenameornumber);

  // Any other write failure leaves the number in use.
  openoutput("other.txt", 2);
  failcall(call::write, 1, EIO);
  failed = 0;
  for (int i = 0; i < 10000 && failed == 0; ++i) {
    failed = codeof([] { writeline(2, std::string(100, 'o')); });
  }
  EXPECT_EQ(failed, code::deviceio);
  EXPECT_EQ(codeof([] { writeline(2, "after"); }), 0);
}

TEST_F(FilesErrors, CurrentDirectoryOfTheDrive) {
  const seamcase cases[] = {
      {"no medium", call::getcwd, ENOMEDIUM, code::disknotready},
      {"removed", call::getcwd, ENOENT, code::deviceunavailable},
      {"refused", call::getcwd, EACCES, code::deviceunavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    failcall(c.which, 1, c.error);
    EXPECT_EQ(codeof([] { openinput("exists.txt", 1); }), c.code);
    host::posix::clearfailures();
  }
  // An absolute name needs no current directory.
  failcall(call::getcwd, 1, ENOENT);
  EXPECT_EQ(codeof([&] { openinput("C:" + (scratch / "exists.txt").string(), 1); }), 0);
}

TEST_F(FilesErrors, TheTranslatorsOwnDefaults) {
  using host::posix::codefor;
  using host::posix::operation;
  EXPECT_EQ(codefor(operation::openinput, EOVERFLOW), code::filenotfound);
  EXPECT_EQ(codefor(operation::openoutput, EOVERFLOW), code::toomanyfiles);
  EXPECT_EQ(codefor(operation::read, EOVERFLOW), code::deviceio);
  EXPECT_EQ(codefor(operation::rename, EXDEV), code::accesserror);
  EXPECT_EQ(codefor(operation::currentdirectory, EOVERFLOW), code::deviceunavailable);
}

// --- Real causes.

TEST_F(FilesErrors, MissingDirectoriesAndDirectoriesAsFiles) {
  fs::create_directory("folder");
  const std::pair<std::function<void()>, std::int16_t> cases[] = {
      {[] { openinput("nowhere\\file.txt", 1); }, code::pathnotfound},
      {[] { openoutput("nowhere\\file.txt", 1); }, code::pathnotfound},
      {[] { openreplace("nowhere\\file.txt", 1); }, code::pathnotfound},
      {[] { openinput("exists.txt\\file.txt", 1); }, code::pathnotfound},
      {[] { openoutput("exists.txt\\file.txt", 1); }, code::pathnotfound},
      {[] { openinput("folder\\missing.txt", 1); }, code::filenotfound},
      {[] { openinput("folder", 1); }, code::accesserror},
      {[] { openoutput("FOLDER", 1); }, code::accesserror},
      {[] { openreplace("Folder", 1); }, code::accesserror},
      {[] { openinput("C:\\", 1); }, code::accesserror},
  };
  for (const auto& [statement, expected] : cases) {
    EXPECT_EQ(codeof(statement), expected);
    EXPECT_EQ(freefile(), 1);
  }
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_EQ(names(), (std::vector<std::string>{"exists.txt", "folder"}));
}

TEST_F(FilesErrors, AccessRefusedToAnUnprivilegedUser) {
  fs::permissions(scratch, fs::perms::all);
  put("secret.txt", "secret\r\n");
  fs::permissions("secret.txt", fs::perms::none);
  put("readonly.txt", "read only\r\n");
  fs::permissions("readonly.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory("closed");
  put("closed/inside.txt", "x");
  fs::permissions("closed", fs::perms::none);
  fs::create_directory("nowrite");
  fs::permissions("nowrite",
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::pair<std::function<void()>, std::int16_t> cases[] = {
      {[] { openinput("secret.txt", 1); }, code::accesserror},
      {[] { openoutput("readonly.txt", 1); }, code::accesserror},
      {[] { openinput("closed\\inside.txt", 1); }, code::accesserror},
      {[] { openoutput("nowrite\\new.txt", 1); }, code::accesserror},
      {[] { openinput("readonly.txt", 1); }, 0},
  };
  // Bound names are captured by an init-capture: clang 14 cannot capture them directly.
  for (const auto& [statement, expected] : cases) {
    EXPECT_EQ(inchild([&statement = statement] { return codeof(statement); }), expected);
  }
  EXPECT_EQ(contents("readonly.txt"), "read only\r\n");
  fs::permissions("closed", fs::perms::owner_all);
}

TEST_F(FilesErrors, TooManyOpenFiles) {
  put("f.txt", "x");
  int got = inchild(
      [] {
        struct rlimit few = {8, 8};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return 253;
        for (std::int16_t n = 1; n <= 255; ++n) {
          auto failed = codeof([&] { openinput("f.txt", n); });
          if (failed != 0) return static_cast<int>(failed);
        }
        return 0;
      },
      false);
  EXPECT_EQ(got, code::toomanyfiles);
}

}  // namespace
}  // namespace toolkit
