// Joining and upper-casing texts.
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include "toolkit/failure.h"

namespace toolkit {
namespace {

TEST(Text, JoinFailsWithFiveOnlyPastTheLimit) {
  text half(maxtextlength / 2, 'a');
  text rest(maxtextlength - half.size(), 'b');
  EXPECT_EQ(join({half, rest}).size(), maxtextlength);
  try {
    join({half, rest, "c"});
    FAIL() << "joined past the limit";
  } catch (const failure& f) {
    EXPECT_EQ(f.code, 5);
  }
}

TEST(Text, UpcaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(upcase("abc,Def 700drc \xe9z"), "ABC,DEF 700DRC \xe9Z");
}

}  // namespace
}  // namespace toolkit
