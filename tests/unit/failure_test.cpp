// How failures travel: skip scopes continue with the next statement, report scopes hand the
// failure to their handler, and a failure inside a running handler travels on outward.
#include "toolkit/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolkit {
namespace {

// A routine without a scope of its own: its failure is one of the statement that called it.
void routinewithoutscope(std::vector<std::string>& done) {
  done.push_back("before");
  fail(code::filenotfound, "test");
}

TEST(FailureDelivery, SkipScopeGoesOnWithTheStatementAfterTheFailedCall) {
  std::vector<std::string> done;
  skipscope skip;
  skip([&] {
    routinewithoutscope(done);
    done.push_back("rest of the failed statement");
  });
  done.push_back("next statement");
  skip([&] { fail(code::pastend, "test"); });
  done.push_back("after a second failure");
  EXPECT_EQ(done, (std::vector<std::string>{"before", "next statement", "after a second failure"}));
  EXPECT_EQ(errorcode(), 0);
}

TEST(FailureDelivery, ReportScopeHandsTheCodeToItsHandlerAndNeverResumes) {
  std::vector<std::string> done;
  std::int16_t seen = 0;
  reportscope scope([&] {
    seen = errorcode();
    throw programend{0};
  });
  EXPECT_THROW(scope.run([&] {
    done.push_back("step");
    fail(code::accesserror, "test");
    done.push_back("never");
  }),
               programend);
  EXPECT_EQ(seen, code::accesserror);
  EXPECT_EQ(done, std::vector<std::string>{"step"});
}

TEST(FailureDelivery, FailureInsideARunningHandlerTravelsToTheEnclosingScope) {
  std::int16_t outerseen = 0;
  reportscope outer([&] {
    outerseen = errorcode();
    throw programend{0};
  });
  EXPECT_THROW(outer.run([&] {
    reportscope inner([&] { fail(code::diskfull, "handler"); });
    inner.run([&] { fail(code::filenotfound, "step"); });
  }),
               programend);
  EXPECT_EQ(outerseen, code::diskfull);
}

TEST(FailureDelivery, FailureInsideTheOnlyHandlerLeavesEveryScope) {
  reportscope only([] { fail(code::diskfull, "handler"); });
  try {
    only.run([] { fail(code::filenotfound, "step"); });
    FAIL() << "the handler's failure was swallowed";
  } catch (const failure& f) {
    EXPECT_EQ(f.code, code::diskfull);
  }
}

TEST(FailureDelivery, OpeningAScopeClearsTheCurrentCode) {
  seterrorcode(code::pastend);
  reportscope scope([] {});
  EXPECT_EQ(errorcode(), 0);
  seterrorcode(code::pastend);
  skipscope skip;
  EXPECT_EQ(errorcode(), 0);
}

TEST(FailureMessages, KnownCodesAndTheRest) {
  EXPECT_STREQ(failuremessage(61), "Disk full");
  EXPECT_STREQ(failuremessage(75), "Path/File access error");
  EXPECT_STREQ(failuremessage(62), "Input past end of file");
  EXPECT_STREQ(failuremessage(1), "Unprintable error");
}

}  // namespace
}  // namespace toolkit
