// The program group of the POSIX host: child programs started without a shell and waited for,
// with the signal rules of system(); the environment; the folder of the running program.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_scratch.h"
#include "host/posix/posixhost.h"
#include "toolkit/failure.h"

namespace toolkit::testing {
namespace {

volatile sig_atomic_t interrupts = 0;
volatile sig_atomic_t quits = 0;
volatile sig_atomic_t terminations = 0;
void oninterrupt(int) {
  interrupts = interrupts + 1;
}
void onquit(int) {
  quits = quits + 1;
}
void onterminate(int) {
  terminations = terminations + 1;
}

// Installs a recording handler for one signal (without SA_RESTART, as the console does) and
// puts the old disposition back afterwards.
class recordinghandler {
 public:
  recordinghandler(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGUSR2);
    ::sigaction(signal, &action, &old_);
  }
  ~recordinghandler() { ::sigaction(signal_, &old_, nullptr); }
  recordinghandler(const recordinghandler&) = delete;
  recordinghandler& operator=(const recordinghandler&) = delete;

 private:
  int signal_;
  struct sigaction old_ {};
};

std::int16_t startcode(host::posixhost& system, const std::string& program) {
  try {
    system.runchild(program, {});
  } catch (const failure& failed) {
    return failed.code;
  }
  return 0;
}

class runchildtest : public ::testing::Test {
 protected:
  void SetUp() override {
    interrupts = 0;
    quits = 0;
    terminations = 0;
  }
  commandscratch scratch;
  host::posixhost system;
};

TEST_F(runchildtest, ArgumentsArriveExactlyAsGivenWithNoShellInBetween) {
  const std::vector<std::string> arguments = {"/C", "a b",   "",      "$HOME",
                                              "*",  "x;y|z", "'q'\"", "`id`"};
  std::string program = scratch.recorder("odd name;$(id)");
  EXPECT_EQ(system.runchild(program, arguments), 0);
  std::string expected = std::to_string(arguments.size()) + "\n";
  for (const auto& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(scratch.recorded(), expected);
}

TEST_F(runchildtest, TheStatusIsTheExitStatusOr128PlusTheSignal) {
  struct {
    std::string body;
    int status;
  } cases[] = {
      {"exit 0", 0},          {"exit 3", 3},          {"exit 255", 255},
      {"kill -TERM $$", 143}, {"kill -KILL $$", 137}, {"kill -HUP $$", 129},
  };
  for (const auto& one : cases)
    EXPECT_EQ(system.runchild(scratch.script("child", one.body), {}), one.status) << one.body;
}

TEST_F(runchildtest, TheChildGetsDefaultInterruptAndQuitAndNoBlockedSignals) {
  // The parent ignores interrupt and quit and blocks termination; the child must not inherit it.
  struct sigaction ignore {
  }, oldinterrupt{}, oldquit{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldinterrupt);
  ::sigaction(SIGQUIT, &ignore, &oldquit);
  sigset_t blocked, oldmask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &blocked, &oldmask);

  int byinterrupt = system.runchild(scratch.script("child", "kill -INT $$\nexit 0"), {});
  int byquit = system.runchild(scratch.script("child", "kill -QUIT $$\nexit 0"), {});
  int byterminate = system.runchild(scratch.script("child", "kill -TERM $$\nexit 0"), {});

  ::sigprocmask(SIG_SETMASK, &oldmask, nullptr);
  ::sigaction(SIGINT, &oldinterrupt, nullptr);
  ::sigaction(SIGQUIT, &oldquit, nullptr);
  EXPECT_EQ(byinterrupt, 128 + SIGINT);
  EXPECT_EQ(byquit, 128 + SIGQUIT);
  EXPECT_EQ(byterminate, 128 + SIGTERM);
}

TEST_F(runchildtest, TheParentIgnoresInterruptAndQuitWhileTheChildRunsAndRestoresItsHandlers) {
  recordinghandler interrupt(SIGINT, oninterrupt);
  recordinghandler quit(SIGQUIT, onquit);
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);

  EXPECT_EQ(
      system.runchild(scratch.script("child", "kill -INT $PPID\nkill -QUIT $PPID\nexit 4"), {}), 4);
  EXPECT_EQ(interrupts, 0);
  EXPECT_EQ(quits, 0);

  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_EQ(after.sa_flags, before.sa_flags);
  EXPECT_EQ(sigismember(&after.sa_mask, SIGUSR2), 1);
  ::raise(SIGINT);
  ::raise(SIGQUIT);
  EXPECT_EQ(interrupts, 1);
  EXPECT_EQ(quits, 1);
}

TEST_F(runchildtest, ASignalThatInterruptsTheWaitDoesNotEndIt) {
  recordinghandler terminate(SIGTERM, onterminate);
  std::string child = scratch.script("child", "kill -TERM $PPID\nsleep 0.2\nexit 3");
  EXPECT_EQ(system.runchild(child, {}), 3);
  EXPECT_EQ(terminations, 1);
}

TEST_F(runchildtest, AProgramThatCannotBeStartedIsFailureFive) {
  std::filesystem::create_directory(scratch.path("folder"));
  std::string plain = scratch.script("plain", "exit 0");
  std::filesystem::permissions(plain, std::filesystem::perms::owner_read);
  std::string noshebang = scratch.path("noshebang");
  {
    std::ofstream file(noshebang);
    file << "exit 0\n";
  }
  std::filesystem::permissions(noshebang, std::filesystem::perms::owner_all);
  for (const std::string& program : {scratch.path("missing"), scratch.path("folder"), plain,
                                     noshebang, scratch.path("missing/deeper"), std::string()})
    EXPECT_EQ(startcode(system, program), code::illegalfunction) << program;
}

TEST_F(runchildtest, NoRoomForAnotherProcessIsFailureSeven) {
  // An unprivileged child allowed no further process: the start fails for lack of resources.
  std::string program = scratch.script("child", "exit 0");
  ::chmod(scratch.path("").c_str(), 0755);
  pid_t tester = ::fork();
  if (tester == 0) {
    constexpr uid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0)
      ::_exit(254);
    struct rlimit none {
      0, 0
    };
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(253);
    ::_exit(startcode(system, program));
  }
  int status = 0;
  ::waitpid(tester, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) >= 253) GTEST_SKIP() << "cannot become an unprivileged user here";
  EXPECT_EQ(WEXITSTATUS(status), code::outofmemory);
}

TEST_F(runchildtest, TheEnvironmentTellsUnsetFromEmpty) {
  {
    environmentvalue value("KORAX_RUNNER_VALUE", "C:\\COMMAND.COM");
    EXPECT_EQ(system.environment("KORAX_RUNNER_VALUE"), "C:\\COMMAND.COM");
  }
  {
    environmentvalue value("KORAX_RUNNER_VALUE", "");
    EXPECT_EQ(system.environment("KORAX_RUNNER_VALUE"), "");
  }
  environmentvalue value("KORAX_RUNNER_VALUE", std::nullopt);
  EXPECT_EQ(system.environment("KORAX_RUNNER_VALUE"), std::nullopt);
}

TEST_F(runchildtest, TheProgramDirectoryHoldsTheRunningProgram) {
  std::filesystem::path directory = system.programdirectory();
  EXPECT_TRUE(directory.is_absolute());
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_TRUE(std::filesystem::equivalent(directory / self.filename(), "/proc/self/exe"));
}

}  // namespace
}  // namespace toolkit::testing
