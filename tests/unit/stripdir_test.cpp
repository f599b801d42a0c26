// stripdir of KORAX1: the local name is what follows the last directory separator of the
// netlist path, backslash or slash; a drive prefix with no separator behind it stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korax1.h"

namespace korax1 {
namespace {

TEST(Stripdir, KeepsWhatFollowsTheLastSeparatorInThePathAndTheLocalName) {
  struct example {
    std::string path;
    std::string local;
  };
  const std::vector<example> examples = {
      {"C:\\MSIM\\EXAMPLES\\711XX.NET", "711XX.NET"},
      {"\\A\\B\\C\\D\\AMP.NET", "AMP.NET"},
      {"/HOME/ANA/SIM/AMP.NET", "AMP.NET"},
      {"../SIM/AMP.NET", "AMP.NET"},
      {"A\\B/C.NET", "C.NET"},
      {"A/B\\C.NET", "C.NET"},
      {"C:/SIM\\RUN1/AMP.NET", "AMP.NET"},
      {"SIM\\", ""},
      {"SIM/", ""},
      {"C:\\", ""},
      {"D:AMP.NET", "D:AMP.NET"},
      {"D:", "D:"},
      {"D:\\AMP.NET", "AMP.NET"},
      {"AMP.NET", "AMP.NET"},
      {"", ""},
      {"A.B\\C D.NET", "C D.NET"},
  };
  for (const auto& e : examples) {
    SCOPED_TRACE("path " + e.path);
    std::string path = e.path;
    std::string local = "SOMETHING BEFORE";
    stripdir(path, local);
    EXPECT_EQ(path, e.local);
    EXPECT_EQ(local, e.local);
  }
}

}  // namespace
}  // namespace korax1
