// Joining texts, and the letter case of a to z.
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

TEST(Text, EqualIgnoringCaseTakesOnlyAsciiLettersAsTheSame) {
  struct pair {
    std::string_view a, b;
    bool equal;
  };
  const pair pairs[] = {
      {"design.fil", "DESIGN.FIL", true},
      {"Rem", "rEM", true},
      {"", "", true},
      {"k_orax2.bat", "K_ORAX2.BAT", true},
      {"\xe9", "\xc9", false},
      {"@", "`", false},
      {"[", "{", false},
      {"abc", "abcd", false},
      {"abc", "abd", false},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(equalignoringcase(p.a, p.b), p.equal) << p.a << " / " << p.b;
    EXPECT_EQ(equalignoringcase(p.b, p.a), p.equal) << p.b << " / " << p.a;
  }
}

}  // namespace
}  // namespace toolkit
