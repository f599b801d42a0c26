// Names that cmd would read as its own syntax, under wine with cmd.exe as COMSPEC: a layout read
// from LAYOUT.CHK or typed at the question goes through K_ORAX2.BAT, K_ORAX3.BAT and KORAX4.BAT
// to the batch line's program as the one word it is. A B.BAT in the project stands for any
// program that a name could make cmd run; it must never run. The programs are stand-ins that
// record the words they are given (the KLayout stand-in under the tools' names), then the
// adapters' own batch files on that stand-in, which must hand each word on whole as well.
//
// The run gets the Windows build's bin/ folder in KORAX_WINDOWS_BIN, the KLayout stand-in in
// KORAX_STANDIN_KLAYOUT and wine's scratch prefix in WINEPREFIX (the Windows build's ctest sets
// them).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "programs.h"
#include "scratch.h"
#include "steplines.h"
#include "terminal.h"
#include "wineconsole.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string drcnext = "If there are no errors, type KORAX3 to start the Net-list extraction";
const std::string lvsnext = "If there are no errors, type korax4 to run lvs program";

// The adapters' folder of the source tree.
fs::path adapters() {
  return fs::path(toolsdirectory()) / ".." / ".." / ".." / "tools" / "klayout";
}

// The words of one start that the stand-in recorded ("[word] [word] ..."): for KLayout started
// by an adapter, the adapter's own words, its -rd arg1=..., arg2=... in their order.
lines wordsgiven(const std::string& recorded) {
  lines words;
  std::string rest = recorded.substr(1, recorded.size() - 2);
  for (std::size_t start = 0;;) {
    std::size_t end = rest.find("] [", start);
    words.push_back(rest.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 3;
  }
  lines adapterwords;
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "-rd" && words[i + 1].starts_with("arg"))
      adapterwords.push_back(words[i + 1].substr(words[i + 1].find('=') + 1));
  return adapterwords.empty() ? words : adapterwords;
}

struct name {
  std::string value;     // in capitals, as the questions leave it
  std::string written;   // as the batch lines hold it
  bool typed = false;    // typed at KORAX2's question rather than read from LAYOUT.CHK
  bool percent = false;  // holds a %, which wine's cmd expands in what a batch file's %1 gives
};

const std::vector<name> names = {
    {"711XX", "711XX"},
    {"A&B", "\"A&B\""},
    {"A|B", "\"A|B\""},
    {"A<B", "\"A<B\""},
    {"A>B", "\"A>B\""},
    {"A^B", "\"A^B\""},
    {"X%COMSPEC%Y", "\"X%%COMSPEC%%Y\"", false, true},
    {"A(B)", "\"A(B)\""},
    {"A!B", "\"A!B\""},
    {"A B", "\"A B\""},
    {"A;B=C", "\"A;B=C\"", true},
};

class Names : public ::testing::Test, public wineconsole {
 protected:
  void SetUp() override {
    bin = variable("KORAX_WINDOWS_BIN");
    ASSERT_FALSE(bin.empty()) << "KORAX_WINDOWS_BIN names no Windows build";
    ASSERT_FALSE(variable("WINEPREFIX").empty()) << "WINEPREFIX names no scratch prefix";
    standin = variable("KORAX_STANDIN_KLAYOUT");
    ASSERT_TRUE(fs::is_regular_file(standin)) << "KORAX_STANDIN_KLAYOUT names no stand-in";
  }

  // The tools DRCAA, NLE and lvs as the stand-in itself.
  std::string recordingtools() {
    tools.makedirectory("bin");
    for (const char* tool : {"DRCAA.EXE", "NLE.EXE", "LVS.EXE"})
      fs::copy_file(standin, tools.file("bin/") + tool);
    return winepath(tools.file("bin"));
  }

  // The adapters' batch files as installed (bin\ beside klayout\scripts\RUN.BAT), starting the
  // stand-in as klayout_app.exe from PATH.
  std::string adaptertools() {
    for (const char* folder : {"bin", "klayout", "klayout/scripts", "klayout/decks", "app"})
      tools.makedirectory(folder);
    for (const char* tool : {"DRCAA.BAT", "NLE.BAT", "LVS.BAT"})
      fs::copy_file(adapters() / "windows" / tool, tools.file("bin/") + tool);
    fs::copy_file(adapters() / "windows" / "RUN.BAT", tools.file("klayout/scripts/RUN.BAT"));
    fs::copy_file(standin, tools.file("app/klayout_app.exe"));
    return winepath(tools.file("bin")) + ";" + winepath(tools.file("app"));
  }

  void start(const std::string& program, const scratch& project, const std::string& path) {
    std::vector<std::string> env = wineenvironment(
        project.path(),
        {"WINEPATH=" + path, "KORAX_KLAYOUT_CALLS=" + winepath(project.file("calls.txt"))});
    wineconsole::start({"wine", {bin + "/" + program + ".exe"}, env, project.path()});
  }

  // The three steps with `layout`, the tools on `path`; the batch lines and the screens are
  // checked on the way, and the words each tool was given are handed back.
  lines threesteps(const name& layout, const scratch& project, const std::string& path) {
    project.write("test.lay", dostext({".lay LAYOUT.gds", ".ext layout.ext", ".end"}));
    project.write("B.BAT", "@echo off\r\necho B ran with %*> TRAP.TXT\r\n");
    if (!layout.typed) project.write("LAYOUT.CHK", layout.value + "\r\n");

    start("korax2", project, path);
    answer("DRC program DRCAA? [Y] or N?", "\r");
    answer("e.g. 700drc (default)", "\r");
    if (layout.typed) {
      answer("Use default -- [Y] or N", "N");
      answer("Please type Layout to be checked", layout.value + "\r");
    } else {
      answer("e.g. " + layout.value + " (default)", "\r");
    }
    EXPECT_TRUE(screen->waitfor(drcnext)) << screen->dump();
    expectended();
    const std::string drcline = "DRCAA 700DRC " + layout.written + " err";
    EXPECT_TRUE(onscreen("Running: " + drcline)) << screen->dump();
    EXPECT_EQ(project.read("K_ORAX2.BAT"), drcline + "\r\n");

    start("korax3", project, path);
    answer("e.g. 700nle (default)", "\r");
    answer("e.g. " + layout.value + " (default)", "\r");
    EXPECT_TRUE(screen->waitfor(lvsnext)) << screen->dump();
    expectended();
    const std::string nleline = "NLE 700NLE " + layout.written + " " + layout.written;
    EXPECT_TRUE(onscreen("RUNNING: " + nleline)) << screen->dump();
    EXPECT_EQ(project.read("K_ORAX3.BAT"), nleline + "\r\n");

    start("korax4", project, path);
    EXPECT_TRUE(screen->waitend().ended) << screen->dump();
    std::string schematic = layout.written.starts_with("\"")
                                ? layout.written.substr(0, layout.written.size() - 1) + ".net\""
                                : layout.written + ".net";
    EXPECT_EQ(project.read("KORAX4.BAT"), "lvs control.lvs " + schematic + " test.lay\r\n");

    EXPECT_FALSE(project.read("TRAP.TXT")) << *project.read("TRAP.TXT");
    lines given;
    std::string calls = project.read("calls.txt").value_or("");
    for (std::size_t start = 0; start < calls.size();) {
      std::size_t end = calls.find('\n', start);
      std::string line = calls.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines words = wordsgiven(line);
      std::string joined;
      for (const auto& word : words) joined += "[" + word + "]";
      given.push_back(joined);
      start = end == std::string::npos ? calls.size() : end + 1;
    }
    return given;
  }

  // Each name through the three steps to the tools that `path` names; the files left are those
  // of a plain name, so that no redirection made one.
  void eachname(const std::string& path, bool percent) {
    std::optional<lines> plainfiles;
    for (const auto& layout : names) {
      if (layout.percent && !percent) continue;
      SCOPED_TRACE("layout " + layout.value);
      scratch project;
      lines given = threesteps(layout, project, path);
      const std::string v = layout.value;
      EXPECT_EQ(given, (lines{"[700DRC][" + v + "][err]", "[700NLE][" + v + "][" + v + "]",
                              "[control.lvs][" + v + ".net][test.lay]"}));
      lines files = project.names();
      std::erase_if(files, [&](const std::string& file) { return file.starts_with(v); });
      if (!plainfiles) plainfiles = files;
      EXPECT_EQ(files, *plainfiles);
    }
  }

  std::string bin;
  std::string standin;
  scratch tools;
};

TEST_F(Names, EveryNameReachesTheBatchLinesProgramAsOneWordAndRunsNothingElse) {
  eachname(recordingtools(), true);
}

// Through DRCAA.BAT, NLE.BAT and LVS.BAT to RUN.BAT and KLayout; korax4's own interpreter starts
// LVS.BAT through cmd with the words of KORAX4.BAT.
TEST_F(Names, TheAdaptersBatchFilesHandEveryNameOnAsOneWord) {
  eachname(adaptertools(), false);
}

}  // namespace
}  // namespace e2e
