// The Windows host on its own: its path form and drives, the Win32 error translator, the file
// group (opening, the atomic replacement) and the program lookup, in a scratch folder.
#include "host/windows/windowshost.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "filebytes.h"
#include "host/windows/errors.h"
#include "pathresolver.h"
#include "programsearch.h"
#include "toolkit/failure.h"

namespace toolkit::host {
namespace {

namespace fs = std::filesystem;

std::int16_t codeof(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const failure& failed) {
    return failed.code;
  }
  return 0;
}

TEST(WindowsPaths, SplitAndJoinKeepTheRootAndTheComponents) {
  windowshost system;
  struct {
    std::string path;
    pathparts parts;
    std::string joined;
  } cases[] = {
      {"C:\\", {"C:", {}}, "C:\\"},
      {"c:\\Work\\Amp", {"C:", {"Work", "Amp"}}, "C:\\Work\\Amp"},
      {"D:/tmp//x/", {"D:", {"tmp", "x"}}, "D:\\tmp\\x"},
      {"\\\\server\\share\\dir\\f.txt",
       {"\\\\server\\share", {"dir", "f.txt"}},
       "\\\\server\\share\\dir\\f.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    pathparts parts = system.splitpath(c.path);
    EXPECT_EQ(parts.root, c.parts.root);
    EXPECT_EQ(parts.components, c.parts.components);
    EXPECT_EQ(system.joinpath(parts), c.joined);
  }
}

TEST(WindowsPaths, DriveLettersAreTheRealDrives) {
  windowshost system;
  EXPECT_EQ(system.driveroot('C'), "C:");
  EXPECT_EQ(system.driveroot(0), system.splitpath(system.currentdirectory()).root);
  // A letter that names no drive: find one.
  char missing = 0;
  DWORD drives = GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'D'; --letter)
    if ((drives & (1u << (letter - 'A'))) == 0) missing = letter;
  ASSERT_NE(missing, 0);
  EXPECT_EQ(codeof([&] { system.driveroot(missing); }), code::deviceunavailable);
}

TEST(WindowsErrors, EachWin32ErrorHasItsRunTimeCode) {
  using windows::operation;
  struct {
    unsigned long error;
    operation op;
    std::int16_t code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, operation::openinput, code::filenotfound},
      {ERROR_PATH_NOT_FOUND, operation::openinput, code::pathnotfound},
      {ERROR_PATH_NOT_FOUND, operation::openoutput, code::pathnotfound},
      {ERROR_ACCESS_DENIED, operation::openoutput, code::accesserror},
      {ERROR_SHARING_VIOLATION, operation::openinput, code::permissiondenied},
      {ERROR_LOCK_VIOLATION, operation::write, code::permissiondenied},
      {ERROR_TOO_MANY_OPEN_FILES, operation::openinput, code::toomanyfiles},
      {ERROR_DISK_FULL, operation::write, code::diskfull},
      {ERROR_HANDLE_DISK_FULL, operation::close, code::diskfull},
      {ERROR_DISK_FULL, operation::openoutput, code::toomanyfiles},
      {ERROR_WRITE_PROTECT, operation::openoutput, code::permissiondenied},
      {ERROR_NOT_READY, operation::openinput, code::disknotready},
      {ERROR_INVALID_DRIVE, operation::openinput, code::deviceunavailable},
      {ERROR_CRC, operation::read, code::deviceio},
      {ERROR_INVALID_NAME, operation::openoutput, code::badfilename},
      {ERROR_NOT_ENOUGH_MEMORY, operation::read, code::outofmemory},
      {ERROR_ACCESS_DENIED, operation::rename, code::accesserror},
      // The rest by the operation, as the DOS refusals had it.
      {ERROR_INVALID_PARAMETER, operation::openinput, code::filenotfound},
      {ERROR_INVALID_PARAMETER, operation::openoutput, code::toomanyfiles},
      {ERROR_INVALID_PARAMETER, operation::write, code::deviceio},
      {ERROR_INVALID_PARAMETER, operation::currentdirectory, code::deviceunavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(windows::codefor(c.op, c.error), c.code);
  }
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch =
        fs::temp_directory_path() / ("korax-windows-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    previous = fs::current_path();
    fs::current_path(scratch);
  }
  void TearDown() override {
    fs::current_path(previous);
    fs::remove_all(scratch);
  }

  static void put(const fs::path& name, const std::string& bytes) {
    testing::putbytes(name, bytes);
  }
  static std::string contents(const fs::path& name) { return testing::readbytes(name); }
  std::string at(const std::string& name) const { return (scratch / name).string(); }
  std::vector<std::string> names() { return system.entries(scratch.string()); }

  windowshost system;
  fs::path scratch;
  fs::path previous;
};

TEST_F(WindowsFiles, OpeningRefusesWithTheCodesOfTheTable) {
  fs::create_directories(scratch / "sub");
  EXPECT_EQ(codeof([&] { system.open(at("missing.txt"), openmode::input); }), code::filenotfound);
  EXPECT_EQ(codeof([&] { system.open(at("nodir\\x.txt"), openmode::input); }), code::pathnotfound);
  EXPECT_EQ(codeof([&] { system.open(at("nodir\\x.txt"), openmode::output); }), code::pathnotfound);
  EXPECT_EQ(codeof([&] { system.open(at("sub"), openmode::input); }), code::accesserror);
  EXPECT_EQ(codeof([&] { system.open(at("sub"), openmode::output); }), code::accesserror);
  EXPECT_EQ(codeof([&] { system.open(at("sub"), openmode::replace); }), code::accesserror);
  EXPECT_EQ(codeof([&] { system.open("NUL", openmode::input); }), code::accesserror);
}

TEST_F(WindowsFiles, WrittenAndReadBackInPlace) {
  filehandle out = system.open(at("design.fil"), openmode::output);
  system.write(out, "700DRC\r\n", 8);
  system.close(out);
  filehandle in = system.open(at("DESIGN.FIL"), openmode::input);
  char buffer[32];
  std::size_t got = system.read(in, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got), "700DRC\r\n");
  EXPECT_EQ(system.read(in, buffer, sizeof buffer), 0u);
  system.close(in);
  // Opened for output again, the old content is gone.
  system.close(system.open(at("design.fil"), openmode::output));
  EXPECT_EQ(contents(scratch / "design.fil"), "");
  EXPECT_EQ(system.identity(at("DESIGN.FIL")), system.identity(at("design.fil")));
}

TEST_F(WindowsFiles, AReplacementTakesThePlaceOfTheOldFileOnlyWhenClosed) {
  put(scratch / "test.lay", "old\r\n");
  filehandle file = system.open(at("test.lay"), openmode::replace);
  system.write(file, "new\r\n", 5);
  EXPECT_EQ(contents(scratch / "test.lay"), "old\r\n");
  system.close(file);
  EXPECT_EQ(contents(scratch / "test.lay"), "new\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"test.lay"}));

  // Discarded, the old file stays and the new one leaves no trace.
  file = system.open(at("test.lay"), openmode::replace);
  system.write(file, "lost\r\n", 6);
  system.discard(file);
  EXPECT_EQ(contents(scratch / "test.lay"), "new\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"test.lay"}));

  // A new file is put in place the same way.
  file = system.open(at("AMP.NET"), openmode::replace);
  system.write(file, "x\r\n", 3);
  system.close(file);
  EXPECT_EQ(contents(scratch / "AMP.NET"), "x\r\n");
}

// The new files that a killed replacement left are removed by the next replacement of that
// file; those of a live process (this one) and of other files stay.
TEST_F(WindowsFiles, TheLeftoversOfAKilledReplacementAreRemovedByTheNext) {
  std::string own = ".test.lay.korax-" + std::to_string(GetCurrentProcessId()) + "-77";
  for (const std::string& name : {std::string(".test.lay.korax-999996-1"), own,
                                  std::string(".amp.net.korax-999996-1"), std::string("test.lay")})
    put(scratch / name, "x");
  filehandle file = system.open(at("test.lay"), openmode::replace);
  system.write(file, "new\r\n", 5);
  system.close(file);
  EXPECT_EQ(names(), (std::vector<std::string>{".amp.net.korax-999996-1", own, "test.lay"}));
  EXPECT_EQ(contents(scratch / "test.lay"), "new\r\n");
}

// A file that another program holds open without sharing it (an editor, a viewer) is refused
// with 70 before anything is written, in every mode.
TEST_F(WindowsFiles, AFileHeldWithoutSharingIsRefusedBeforeAnythingIsWritten) {
  put(scratch / "test.lay", "old\r\n");
  HANDLE held = CreateFileA(at("test.lay").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (openmode mode : {openmode::input, openmode::output, openmode::replace}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(codeof([&] { system.open(at("test.lay"), mode); }), code::permissiondenied);
  }
  CloseHandle(held);
  EXPECT_EQ(contents(scratch / "test.lay"), "old\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"test.lay"}));
}

TEST_F(WindowsFiles, DosNamesResolveWithBackslashesAndTheDrive) {
  fs::create_directories(scratch / "Sim");
  put(scratch / "Sim" / "amp_stage1.net", "x");
  use(system);
  std::string expected = at("Sim\\amp_stage1.net");
  EXPECT_EQ(detail::resolvepath("SIM\\AMP_STAGE1.NET"), expected);
  EXPECT_EQ(detail::resolvepath("sim/amp_stage1.net"), expected);
  EXPECT_EQ(detail::resolvepath(".\\SIM\\..\\Sim\\amp_stage1.net"), expected);
  std::string absolute = scratch.string();
  EXPECT_EQ(detail::resolvepath(absolute + "\\SIM\\AMP_STAGE1.NET"), expected);
  // A new name is made in its capital DOS form.
  EXPECT_EQ(detail::resolvepath("sim\\k_orax2.bat"), at("Sim\\K_ORAX2.BAT"));
  use(platform());
}

TEST_F(WindowsFiles, ProgramsAreTheFilesOfAnExecutableExtension) {
  put(scratch / "DRCAA.BAT", "@echo off\r\n");
  put(scratch / "notes.txt", "x");
  fs::create_directories(scratch / "dir.exe");
  EXPECT_TRUE(system.isprogram(at("DRCAA.BAT")));
  EXPECT_TRUE(system.isprogram(at("drcaa.bat")));
  EXPECT_FALSE(system.isprogram(at("DRCAA")));
  EXPECT_FALSE(system.isprogram(at("notes.txt")));
  EXPECT_FALSE(system.isprogram(at("dir.exe")));
  std::vector<std::string> endings = system.programendings();
  ASSERT_FALSE(endings.empty());
  EXPECT_EQ(endings.front(), "");
  EXPECT_NE(std::find(endings.begin(), endings.end(), ".BAT"), endings.end());
  EXPECT_EQ(system.programfolders().front(), ".");
  EXPECT_EQ(system.siblingprogram("korax-command"),
            system.programdirectory() + "\\korax-command.exe");
}

// The interpreter's lookup on this host: a path word by the file-name rules, a plain word on PATH
// (the current folder first), either with the executable extensions left out.
TEST_F(WindowsFiles, TheInterpreterFindsProgramsByPathAndOnPathWithTheirExtensions) {
  fs::create_directories(scratch / "Tools");
  put(scratch / "Tools" / "Drcaa.Bat", "@echo off\r\n");
  put(scratch / "Tools" / "notes.txt", "x");
  put(scratch / "LOCAL.CMD", "@echo off\r\n");
  use(system);
  std::string path = system.environment("PATH").value_or("");
  SetEnvironmentVariableA("PATH", at("Tools").c_str());
  std::string tool = at("Tools\\Drcaa.Bat");
  std::string upper = scratch.string();
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  // The file system tells no letter case apart: a spelling found is the file itself.
  auto reaches = [&](std::string_view word, const std::string& file) {
    std::optional<std::string> found = korax::command::findprogram(word);
    return found && system.identity(*found) == system.identity(file);
  };
  EXPECT_TRUE(reaches("TOOLS\\DRCAA", tool));
  EXPECT_TRUE(reaches(upper + "\\TOOLS\\DRCAA.BAT", tool));
  EXPECT_TRUE(reaches("DRCAA", tool));
  EXPECT_TRUE(reaches("drcaa.bat", tool));
  EXPECT_TRUE(reaches("local", at("LOCAL.CMD")));
  EXPECT_EQ(korax::command::findprogram("notes"), std::nullopt);
  EXPECT_EQ(korax::command::findprogram("TOOLS\\NOTES.TXT"), std::nullopt);
  SetEnvironmentVariableA("PATH", path.c_str());
  use(platform());
}

TEST_F(WindowsFiles, ABatchFileRunsThroughCmdWithItsArgumentsAndStatus) {
  put(scratch / "TOOL.BAT", "@echo off\r\necho [%1] [%2]> out.txt\r\nexit /b 4\r\n");
  EXPECT_EQ(system.runchild(at("TOOL.BAT"), {"700DRC", "711XX"}), 4);
  EXPECT_EQ(contents(scratch / "out.txt"), "[700DRC] [711XX]\r\n");
  // A folder with blanks in its name.
  fs::create_directories(scratch / "my tools");
  put(scratch / "my tools" / "TOOL.BAT", "@echo off\r\necho [%1]> out.txt\r\nexit /b 3\r\n");
  EXPECT_EQ(system.runchild(at("my tools\\TOOL.BAT"), {"711XX"}), 3);
  EXPECT_EQ(contents(scratch / "out.txt"), "[711XX]\r\n");
  EXPECT_EQ(codeof([&] { system.runchild(at("MISSING.EXE"), {}); }), code::illegalfunction);
}

// The words that the interpreter hands to a batch file reach it as those words, each one %1,
// whatever cmd would read as its own in them; no other command runs, and no file is made by a
// redirection. (Wine's cmd expands the variables in what a %1 gives, so a % is shown on cmd's
// own line below instead.)
TEST_F(WindowsFiles, ABatchFileGetsWordsWithCmdSyntaxAsTheyAre) {
  put(scratch / "TOOL.BAT",
      "@echo off\r\n:next\r\nif [%1]==[] exit /b 4\r\nset \"word=%~1\"\r\n>>out.txt set word\r\n"
      "shift\r\ngoto next\r\n");
  put(scratch / "B.BAT", "@echo off\r\necho B ran> trap.txt\r\n");
  const std::vector<std::string> words = {"A&B",  "A|B", "A<B", "A>B",     "A^B",
                                          "A(B)", "A!B", "A B", "A,B;C=D", "711XX"};
  EXPECT_EQ(system.runchild(at("TOOL.BAT"), words), 4);
  std::string expected;
  for (const auto& word : words) expected += "word=" + word + "\r\n";
  EXPECT_EQ(contents(scratch / "out.txt"), expected);
  EXPECT_FALSE(fs::exists(scratch / "trap.txt"));
  EXPECT_FALSE(fs::exists(scratch / "B"));
  EXPECT_EQ(codeof([&] { system.runchild(at("TOOL.BAT"), {"A\"B"}); }), code::illegalfunction);

  const std::string cmd = system.environment("ComSpec").value_or("cmd.exe");
  for (const std::string word : {"X%COMSPEC%Y", "100%", "%%cd%%"}) {
    SCOPED_TRACE(word);
    fs::remove(scratch / "out.txt");
    system.runchild(cmd, {"/C", ">out.txt echo " + cmdword(word)});
    EXPECT_EQ(contents(scratch / "out.txt"), "\"" + word + "\"\r\n");
  }
}

}  // namespace
}  // namespace toolkit::host
