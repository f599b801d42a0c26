// How a program ends: endprogram writes out the files inside the scopes in force, a failure that
// nothing takes gets the fatal report and exit code 255.
#include <gtest/gtest.h>

#include <cerrno>

#include "fakeconsole.h"
#include "files_scratch.h"
#include "host/posix/syscalls.h"
#include "toolkit/toolkit.h"

namespace toolkit {
namespace {

using host::posix::call;
using host::posix::failcall;
using testing::fakeconsole;

class Program : public testing::scratchtest {};

std::int16_t reported = 0;

void reportandend() {
  reported = errorcode();
  printline("report");
  endprogram();
}

TEST_F(Program, EndprogramCompletesTheFilesAndExitsWithZero) {
  fakeconsole console;
  EXPECT_EQ(runprogram([] {
              openoutput("out.txt", 3);
              writeline(3, "kept");
              endprogram();
            }),
            0);
  EXPECT_EQ(contents("OUT.TXT"), "kept\r\n");
  EXPECT_EQ(console.transcript(), "");
}

TEST_F(Program, ADiskFullAtEndprogramReachesTheReport) {
  fakeconsole console;
  reported = 0;
  EXPECT_EQ(runprogram([] {
              reportscope scope(reportandend);
              scope.run([] {
                openoutput("out.txt", 1);
                writeline(1, "lost");
                failcall(call::write, 1, ENOSPC);
                endprogram();
              });
            }),
            0);
  EXPECT_EQ(reported, code::diskfull);
  EXPECT_EQ(console.transcript(), "report\n");
}

TEST_F(Program, AFailureThatNothingTakesIsFatal) {
  fakeconsole console;
  EXPECT_EQ(runprogram([] {
              openoutput("out.txt", 2);
              writeline(2, "written out");
              printpart("half a line");
              openinput("missing.fil", 1);
              printline("never");
            }),
            255);
  EXPECT_EQ(console.transcript(),
            "half a line\nFile not found in openinput\nHit any key to return to system\n");
  EXPECT_EQ(contents("OUT.TXT"), "written out\r\n");
}

TEST_F(Program, AFailureInsideTheReportIsFatal) {
  fakeconsole console;
  EXPECT_EQ(runprogram([] {
              reportscope scope([] {
                printline("report");
                openinput("missing.fil", 1);
              });
              scope.run([] { fail(code::pastend, "readline"); });
            }),
            255);
  EXPECT_EQ(console.transcript(),
            "report\nFile not found in openinput\nHit any key to return to system\n");
}

TEST_F(Program, EndprogramInsideTheReportGivesZeroAndNoKeyWait) {
  fakeconsole console;
  EXPECT_EQ(runprogram([] {
              reportscope scope(reportandend);
              scope.run([] { fail(code::filenotfound, "openinput"); });
            }),
            0);
  EXPECT_EQ(console.transcript(), "report\n");
  EXPECT_EQ(errorcode(), 0);
}

}  // namespace
}  // namespace toolkit
