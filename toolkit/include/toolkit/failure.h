// Failures and trap scopes. A failed operation throws a `failure` carrying its run-time error
// code; a `skipscope` swallows it statement by statement, a `reportscope` hands it to the step's
// abort report, and one that nothing takes is fatal (exit code 255, see program.h).
#pragma once

#include <cstdint>
#include <functional>

namespace toolkit {

// The run-time error codes that the services raise, by their messages.
namespace code {
inline constexpr std::int16_t illegalfunction = 5;
inline constexpr std::int16_t outofmemory = 7;
inline constexpr std::int16_t subscript = 9;
inline constexpr std::int16_t outofstringspace = 14;
inline constexpr std::int16_t resumewithouterror = 20;
inline constexpr std::int16_t badfilenameornumber = 52;
inline constexpr std::int16_t filenotfound = 53;
inline constexpr std::int16_t badfilemode = 54;
inline constexpr std::int16_t filealreadyopen = 55;
inline constexpr std::int16_t deviceio = 57;
inline constexpr std::int16_t diskfull = 61;
inline constexpr std::int16_t pastend = 62;
inline constexpr std::int16_t badfilename = 64;
inline constexpr std::int16_t toomanyfiles = 67;
inline constexpr std::int16_t deviceunavailable = 68;
inline constexpr std::int16_t permissiondenied = 70;
inline constexpr std::int16_t disknotready = 71;
inline constexpr std::int16_t diskmedia = 72;
inline constexpr std::int16_t accesserror = 75;
inline constexpr std::int16_t pathnotfound = 76;
}  // namespace code

// A failed operation. `where` names the service that failed, for the fatal report.
struct failure {
  std::int16_t code;
  const char* where = "";
};

// How a running program can be ended from outside: its terminal went away (hangup), the
// interrupt key or the break sent from outside (interrupt), a request to stop (terminate).
enum class outsideend { none, hangup, interrupt, terminate };

// Ends the program. No trap scope takes it; the entry wrapper (program.h) restores the terminal,
// exits with `exitcode`, or ends the process as the end from outside asked when one came.
struct programend {
  int exitcode = 0;
  outsideend outside = outsideend::none;
};

[[noreturn]] void fail(std::int16_t code, const char* where);

// The message of a code as the fatal report shows it; "Unprintable error" for a code without one.
const char* failuremessage(std::int16_t code);

// The current failure code: set when a failure is taken by a report scope, 0 otherwise.
std::int16_t errorcode();
void seterrorcode(std::int16_t code);

// Swallows the failure of one statement, so that the routine goes on with the next:
//   skipscope skip;
//   skip([&] { openinput("design.fil", n); });
class skipscope {
 public:
  skipscope() { seterrorcode(0); }
  template <class Statement>
  void operator()(Statement&& statement) const {
    try {
      statement();
    } catch (const failure&) {
      seterrorcode(0);
    }
  }
};

// Runs a step body and hands a failure of it to the handler, the step's abort report, which ends
// the program. A failure inside the running handler is not taken here: it travels outward to an
// enclosing report scope, or is fatal.
class reportscope {
 public:
  explicit reportscope(std::function<void()> handler);
  void run(const std::function<void()>& body) const;

 private:
  std::function<void()> handler_;
};

}  // namespace toolkit
