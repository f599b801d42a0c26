// The fault plan of the test builds: which calls it makes fail, and which rules it refuses.
#include "faultrules.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace e2e {
namespace {

TEST(FaultRules, MatchesTheLastPathComponentWithoutRegardToLetterCase) {
  faultplan plan = faultplan::parse("open:K_ORAX2.BAT:53");
  EXPECT_EQ(plan.check("open", "/tmp/project/DRCPROG.FIL"), 0);
  EXPECT_EQ(plan.check("write", "/tmp/project/K_ORAX2.BAT"), 0);
  EXPECT_EQ(plan.check("open", "/tmp/project/K_orax2.bat"), 53);
  EXPECT_EQ(plan.check("open", "/tmp/K_ORAX2.BAT.old"), 0);
  EXPECT_EQ(plan.check("open", "K_ORAX2.BAT"), 53);
}

TEST(FaultRules, FailsOnlyTheChosenMatchingCall) {
  faultplan plan = faultplan::parse("write:*:61:2;runchild:*:7");
  EXPECT_EQ(plan.check("write", "/a/B.FIL"), 0);
  EXPECT_EQ(plan.check("open", "/a/B.FIL"), 0);
  EXPECT_EQ(plan.check("write", "/a/C.FIL"), 61);
  EXPECT_EQ(plan.check("write", "/a/D.FIL"), 0);
  EXPECT_EQ(plan.check("runchild", "/bin/korax-command"), 7);
  EXPECT_EQ(plan.check("runchild", "/bin/korax-command"), 7);
}

TEST(FaultRules, AnEmptyPlanFailsNothing) {
  faultplan plan = faultplan::parse("");
  EXPECT_TRUE(plan.empty());
  EXPECT_EQ(plan.check("open", "/x"), 0);
}

TEST(FaultRules, RefusesRulesItDoesNotUnderstand) {
  for (const char* rule : {"open:X", "opne:X:53", "open:X:0", "open:X:256", "open:X:53:0",
                           "open::53", "open:X:5x", "open:X:53:1:2"})
    EXPECT_THROW(faultplan::parse(rule), std::invalid_argument) << rule;
}

}  // namespace
}  // namespace e2e
