// The DOS name rules: the pure rules by tables, then names resolved against real directories
// (long host names and their DOS twins, capital creation, letter case, the path limit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosnames.h"
#include "files_scratch.h"
#include "pathresolver.h"

namespace toolkit {
namespace {

using testing::codeof;
using testing::scratchtest;
namespace fs = std::filesystem;

struct formcase {
  const char* component;
  const char* dosform;  // nullptr: refused with 64
};

TEST(FilesNames, DosFormOfAComponent) {
  const formcase cases[] = {
      {"layout.chk", "LAYOUT.CHK"},
      {"K_orax2.bat", "K_ORAX2.BAT"},
      {"ABCDEFGHIJKL", "ABCDEFGH.IJK"},      // 12 letters: 8 + 3
      {"abcdefghijklmnop", "ABCDEFGH.IJK"},  // the rest dropped
      {"abcdefghi", "ABCDEFGH.I"},
      {"abcdefgh.txt", "ABCDEFGH.TXT"},
      {"name.longext", "NAME.LON"},
      {"abc.", "ABC"},
      {"a", "A"},
      {"x-1_(2)~.$!@", "X-1_(2)~.$!@"},
      {"x-1_(2)~$.!@", nullptr},
      {"\xe9t\xe9.txt", "\xe9T\xe9.TXT"},  // bytes above 127 are no letters a to z
      {"abcdefghi.txt", nullptr},          // 9 letters then a dot: the inserted dot is the first
      {"abcdefghijklm.n", nullptr},
      {"a.b.c", nullptr},  // a second dot
      {".hidden", nullptr},
      {"...", nullptr},
      {"a...b", nullptr},
      {".", nullptr},
      {"..", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    if (c.dosform == nullptr) {
      EXPECT_EQ(codeof([&] { dosnames::dosform(c.component); }), code::badfilename);
    } else {
      EXPECT_EQ(dosnames::dosform(c.component), c.dosform);
    }
  }
}

TEST(FilesNames, ForbiddenCharactersAreRefusedWhereverTheyStand) {
  std::string forbidden = "\"+,:;<=>[]|*?";
  for (int c = 0; c < 32; ++c) forbidden.push_back(static_cast<char>(c));
  for (char c : forbidden) {
    SCOPED_TRACE(static_cast<int>(c));
    std::string component = std::string("ab") + c + "d.txt";
    EXPECT_EQ(codeof([&] { dosnames::checkcharacters(component); }), code::badfilename);
    EXPECT_FALSE(dosnames::shape(component).has_value());
  }
  for (char c : std::string("-_!#$%&'()@^`{}~ \x7f\x80\xff")) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
    EXPECT_EQ(codeof([&] { dosnames::checkcharacters(std::string("a") + c); }), 0);
  }
}

struct splitcase {
  const char* name;
  std::int16_t code;
  char drive;
  bool absolute;
  std::vector<std::string> components;
};

// Which drives exist is the host's to say: the rules only take the letter off.
TEST(FilesNames, DriveAndComponents) {
  const splitcase cases[] = {
      {"", code::badfilenameornumber, 0, false, {}},
      {"D:x.txt", 0, 'D', false, {"x.txt"}},
      {"a:\\x", 0, 'A', true, {"x"}},
      {"z:", 0, 'Z', false, {}},
      {"C:\\", 0, 'C', true, {}},
      {"c:\\dir\\file", 0, 'C', true, {"dir", "file"}},
      {"C:file", 0, 'C', false, {"file"}},
      {"c:", 0, 'C', false, {}},
      {"dir/sub\\file", 0, 0, false, {"dir", "sub", "file"}},
      {"/dir//file/", 0, 0, true, {"dir", "file"}},
      {"1:x", 0, 0, false, {"1:x"}},  // no drive letter: the colon stays in the name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dosnames::splitname split;
    EXPECT_EQ(codeof([&] { split = dosnames::split(c.name); }), c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(split.drive, c.drive);
    EXPECT_EQ(split.absolute, c.absolute);
    EXPECT_EQ(split.components, c.components);
  }
}

struct matchcase {
  std::vector<std::string> names;
  const char* component;
  const char* reached;  // "" when nothing matches
};

TEST(FilesNames, ComponentsReachHostEntries) {
  const matchcase cases[] = {
      // Long host names, reached as they are whatever the letter case.
      {{"amp_stage1.net"}, "amp_stage1.net", "amp_stage1.net"},
      {{"amp_stage1.net"}, "AMP_STAGE1.NET", "amp_stage1.net"},
      {{".cache"}, ".CACHE", ".cache"},
      {{"v1.2.3"}, "V1.2.3", "v1.2.3"},
      // A DOS-form name finds its long twin.
      {{"amplifier_stage"}, "AMPLIFIE.R_S", "amplifier_stage"},
      {{"abcdefgh.ijk"}, "abcdefghijkl", "abcdefgh.ijk"},
      {{"Readme.Markdown"}, "readme.mar", "Readme.Markdown"},
      // The name as typed comes before a twin.
      {{"abcdefgh.ijk", "abcdefghijkl"}, "ABCDEFGHIJKL", "abcdefghijkl"},
      // Ties: the entry in capitals, else the first in byte order, whatever the spelling asked
      // for and the order of the listing.
      {{"K_ORAX2.BAT", "K_orax2.bat"}, "K_ORAX2.bat", "K_ORAX2.BAT"},
      {{"K_orax2.bat", "K_ORAX2.BAT"}, "K_orax2.bat", "K_ORAX2.BAT"},
      {{"LAYOUT.CHK", "layout.chk"}, "layout.chk", "LAYOUT.CHK"},
      {{"layout.chk", "LAYOUT.CHK"}, "Layout.Chk", "LAYOUT.CHK"},
      {{"layout.Chk", "Layout.chk"}, "layout.chk", "Layout.chk"},
      {{"Layout.chk", "layout.Chk"}, "LAYOUT.CHK", "Layout.chk"},
      {{"abcdefghijkX", "ABCDEFGHIJKY"}, "abcdefgh.ijk", "ABCDEFGHIJKY"},
      {{"abcdefghijkX", "ABCDEFGHIJKY"}, "Abcdefgh.ijk", "ABCDEFGHIJKY"},
      {{"ABCDEFGHIJKZ", "abcdefghijkX", "ABCDEFGHIJKY"}, "abcdefgh.ijk", "ABCDEFGHIJKY"},
      {{"abcdefghijkY", "abcdefghijkX"}, "ABCDEFGH.IJK", "abcdefghijkX"},
      // Nothing: names whose own DOS form is refused have no twin, and a leading dot marks one.
      {{".TEST.LAY.korax-1-1"}, "test.lay", ""},
      {{"amp_stage1.net"}, "AMP_STAG.E1", ""},
      {{"other"}, "x", ""},
      {{}, "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    EXPECT_EQ(detail::matchentry(c.names, c.component), c.reached);
  }
}

class FilesResolving : public scratchtest {
 protected:
  std::string here(const std::string& tail) const { return (scratch / tail).string(); }
};

TEST_F(FilesResolving, RelativeAndAbsoluteNamesReachTheSameEntries) {
  fs::create_directory("Project");
  put("Project/amp_stage1.net", "x");
  std::string absolute = "C:" + scratch.string() + "/project/AMP_STAGE1.NET";
  const std::pair<std::string, std::string> cases[] = {
      {"project\\AMP_STAGE1.NET", "Project/amp_stage1.net"},
      {"PROJECT/amp_stage1.net", "Project/amp_stage1.net"},
      {".\\project\\.\\x\\..\\amp_stage1.net", "Project/amp_stage1.net"},
      {"c:project\\new.txt", "Project/NEW.TXT"},
      {"project\\missing\\new.file.txt", ""},  // second dot in a new component: 64
      {"new\\deeper\\file.txt", "NEW/DEEPER/FILE.TXT"},
      {absolute, "Project/amp_stage1.net"},
  };
  // Bound names are captured by an init-capture: clang 14 cannot capture them directly.
  for (const auto& [name, reached] : cases) {
    SCOPED_TRACE(name);
    if (reached.empty()) {
      EXPECT_EQ(codeof([&name = name] { detail::resolvepath(name); }), code::badfilename);
    } else {
      EXPECT_EQ(detail::resolvepath(name), here(reached));
    }
  }
  EXPECT_EQ(detail::resolvepath("C:\\"), "/");
  EXPECT_EQ(detail::resolvepath("\\"), "/");
  EXPECT_EQ(detail::resolvepath("c:/tmp/../tmp"), "/tmp");
}

TEST_F(FilesResolving, MissingNamesFollowTheDosRules) {
  const std::pair<const char*, std::int16_t> cases[] = {
      {"amp_stage1.net", code::badfilename},  // long name that does not exist
      {"abcdefghi.txt", code::badfilename},
      {".hidden", code::badfilename},
      {"...", code::badfilename},
      {"a*.txt", code::badfilename},
      {"what?.txt", code::badfilename},
      {"a+b", code::badfilename},
      {"D:\\x", code::deviceunavailable},  // POSIX has one drive, C:, its root
      {"q:x.txt", code::deviceunavailable},
      {"", code::badfilenameornumber},
      {"C:\\..", code::badfilename},
      {"C:\\tmp\\..\\..", code::badfilename},
  };
  // Bound names are captured by an init-capture: clang 14 cannot capture them directly.
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(codeof([&name = name] { detail::resolvepath(name); }), expected);
  }
  // Forbidden characters stay forbidden even where the host has such a name.
  put("a+b", "x");
  EXPECT_EQ(codeof([&] { detail::resolvepath("a+b"); }), code::badfilename);
}

TEST_F(FilesResolving, DoubleDotsClimbTheHostDirectoriesUpToTheRoot) {
  std::string up;
  for (const auto& part : scratch.relative_path()) {
    (void)part;
    up += "..\\";
  }
  EXPECT_EQ(detail::resolvepath(up + "tmp"), "/tmp");
  EXPECT_EQ(detail::resolvepath(up), "/");
  EXPECT_EQ(codeof([&] { detail::resolvepath(up + ".."); }), code::badfilename);
}

TEST_F(FilesResolving, PathLimitCountsWhatTheNameAddsToTheCurrentDirectory) {
  // "C:\" and 126 characters of name: 129, the most DOS takes.
  std::string directories;
  for (int i = 0; i < 13; ++i) directories += "ABCDEFGH\\";
  ASSERT_EQ(directories.size(), 117U);
  EXPECT_EQ(codeof([&] { detail::resolvepath(directories + "ABCDE.FGH"); }), 0);
  EXPECT_EQ(codeof([&] { detail::resolvepath(directories + "ABCDEF.FGH"); }), code::badfilename);
  // What the 8.3 form drops does not count, nor do dots resolved away.
  EXPECT_EQ(codeof([&] { detail::resolvepath(directories + "ABCDE.FGHIJK"); }), 0);
  EXPECT_EQ(codeof([&] { detail::resolvepath(".\\.\\x\\..\\" + directories + "ABCDE.FGH"); }), 0);

  // A deep current directory counts for nothing in a relative name...
  fs::path deep = scratch;
  for (int i = 0; i < 20; ++i) deep /= "a_rather_long_folder_name";
  fs::create_directories(deep);
  fs::current_path(deep);
  EXPECT_EQ(codeof([&] { detail::resolvepath("layout.chk"); }), 0);
  // ...and for all it has in an absolute one.
  EXPECT_EQ(codeof([&] { detail::resolvepath("C:" + deep.string() + "\\layout.chk"); }),
            code::badfilename);
}

TEST_F(FilesResolving, NewFilesBearTheirCapitalDosName) {
  const std::pair<const char*, const char*> cases[] = {
      {"layout.chk", "LAYOUT.CHK"},
      {"K_orax2.bat", "K_ORAX2.BAT"},
      {"abcdefghijkl", "ABCDEFGH.IJK"},
      {"p_spice.NET", "P_SPICE.NET"},
  };
  std::int16_t number = 1;
  for (const auto& [name, created] : cases) {
    SCOPED_TRACE(name);
    openoutput(name, number);
    writeline(number, name);
    closefile(number);
    EXPECT_TRUE(fs::exists(scratch / created));
  }
  EXPECT_EQ(names(),
            (std::vector<std::string>{"ABCDEFGH.IJK", "K_ORAX2.BAT", "LAYOUT.CHK", "P_SPICE.NET"}));
}

TEST_F(FilesResolving, NamesDifferingInLetterCaseAreOneFileBothWays) {
  // Made under one letter case, reached under others, for reading and for writing.
  openoutput("K_ORAX2.bat", 1);
  writeline(1, "first");
  closefile(1);
  openoutput("K_orax2.bat", 1);
  writeline(1, "second");
  closefile(1);
  EXPECT_EQ(names(), std::vector<std::string>{"K_ORAX2.BAT"});
  EXPECT_EQ(contents("K_ORAX2.BAT"), "second\r\n");

  put("design.fil", "lower\r\n");
  text value;
  openinput("DESIGN.FIL", 2);
  readvalue(2, value);
  closefile(2);
  EXPECT_EQ(value, "lower");
  openoutput("Design.Fil", 2);
  writeline(2, "rewritten");
  closefile(2);
  EXPECT_EQ(contents("design.fil"), "rewritten\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"K_ORAX2.BAT", "design.fil"}));

  // A long host name is written under its own name, and its DOS-form twin reaches it too.
  put("amplifier_stage", "long\r\n");
  openinput("AMPLIFIE.R_S", 3);
  readline(3, value);
  closefile(3);
  EXPECT_EQ(value, "long");
}

}  // namespace
}  // namespace toolkit
