// Blocking calls of the POSIX host and signals from outside: an interruption is retried, unless a
// terminating signal was recorded, which ends the program (programend) instead of being waited
// past; a replacement under way is abandoned and the old file stays whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include "files_scratch.h"
#include "host/host.h"
#include "toolkit/files.h"

namespace toolkit {
namespace {

using host::posix::call;
using host::posix::failcall;
using testing::codeof;
using testing::inchild;
using testing::scratchtest;

struct interruptedcase {
  const char* what;
  call which;
  std::function<void()> statement;
};

class FilesSignals : public scratchtest {
 protected:
  void SetUp() override {
    scratchtest::SetUp();
    put("test.lay", "old\r\n");
  }

  // The blocking calls of the file services and of a child program, each interrupted once.
  static std::vector<interruptedcase> cases() {
    return {
        {"opening", call::open, [] { openinput("test.lay", 1); }},
        {"reading", call::read,
         [] {
           openinput("test.lay", 1);
           text line;
           readline(1, line);
         }},
        {"writing", call::write,
         [] {
           openreplace("test.lay", 1);
           writeline(1, "new");
           closefile(1);
         }},
        {"syncing", call::fsync,
         [] {
           openreplace("test.lay", 1);
           writeline(1, "new");
           closefile(1);
         }},
        // A signal already recorded when a child is to be started: none is started.
        {"starting a child", call::waitpid, [] { host::current().runchild("/bin/sleep", {"10"}); }},
    };
  }
};

TEST_F(FilesSignals, AnInterruptionWithoutASignalIsRetried) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.what);
    if (c.which == call::waitpid) continue;  // the sleep would be waited out
    failcall(c.which, 1, EINTR);
    EXPECT_EQ(codeof(c.statement), 0);
    host::posix::clearfailures();
    closeallquietly();
  }
  EXPECT_EQ(contents("test.lay"), "new\r\n");
}

TEST_F(FilesSignals, AnInterruptionAfterATerminatingSignalEndsTheProgramByIt) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.what);
    auto started = std::chrono::steady_clock::now();
    int outcome = inchild(
        [&] {
          auto& console = host::platform();
          console.openconsole();  // the handlers that record the signal
          ::raise(SIGTERM);
          failcall(c.which, 1, EINTR);
          int result = 0;
          try {
            c.statement();
            result = 1;  // went on as though nothing had come
          } catch (const programend& end) {
            result = end.outside == outsideend::terminate && end.exitcode == 128 + SIGTERM ? 0 : 2;
          } catch (const failure&) {
            result = 3;
          }
          closeallquietly();
          console.closeconsole();
          return result;
        },
        false);
    EXPECT_EQ(outcome, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(contents("test.lay"), "old\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"test.lay"});
  }
}

// The signal comes while the program waits for its child: the child gets it too and is waited
// for, and the program ends by it, long before the child's sleep would be over.
TEST_F(FilesSignals, ASignalWhileWaitingForAChildEndsTheChildAndTheProgram) {
  auto started = std::chrono::steady_clock::now();
  int outcome = inchild(
      [] {
        auto& console = host::platform();
        console.openconsole();
        // The first wait is interrupted by the signal, as the kernel does when one comes.
        static bool signalled = false;
        host::posix::syscalls().waitpid = [](pid_t process, int* status, int options) -> pid_t {
          if (!signalled) {
            signalled = true;
            ::raise(SIGTERM);
            errno = EINTR;
            return -1;
          }
          return ::waitpid(process, status, options);
        };
        int result = 0;
        try {
          host::current().runchild("/bin/sleep", {"10"});
          result = 1;
        } catch (const programend& end) {
          result = end.outside == outsideend::terminate ? 0 : 2;
        } catch (const failure&) {
          result = 3;
        }
        host::posix::restoresyscalls();
        console.closeconsole();
        return result;
      },
      false);
  EXPECT_EQ(outcome, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace toolkit
