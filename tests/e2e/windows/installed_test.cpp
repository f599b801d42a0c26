// The Windows installer end to end: installed silently into a scratch wine prefix of its own,
// then the demo and the four steps on their defaults with the installed programs and adapters,
// in the pseudo-terminal, with a stand-in for KLayout for Windows in its per-machine folder; at
// the end the uninstaller, which must leave nothing behind. The tests run in their order.
//
// The run gets the packages' folder in KORAX_WINDOWS_PACKAGES, the stand-in klayout_app.exe in
// KORAX_STANDIN_KLAYOUT and the prefix in WINEPREFIX (the Windows build's ctest sets them).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "redirected.h"
#include "scratch.h"
#include "steplines.h"
#include "terminal.h"
#include "wineconsole.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string drcnext = "If there are no errors, type KORAX3 to start the Net-list extraction";
const std::string lvsnext = "If there are no errors, type korax4 to run lvs program";
const std::string installed = "C:\\Program Files\\KORAX";
const std::string uninstallkey =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KORAX";
const std::string vendorkey = "HKLM\\Software\\KORAX developers";

fs::path drivec() {
  return fs::path(variable("WINEPREFIX")) / "drive_c";
}
fs::path installfolder() {
  return drivec() / "Program Files" / "KORAX";
}
fs::path klayoutfolder() {
  return drivec() / "Program Files" / "KLayout";
}

// The user whose profile wine made in the prefix.
std::string windowsuser() {
  for (const auto& entry : fs::directory_iterator(drivec() / "users"))
    if (entry.path().filename() != "Public") return entry.path().filename().string();
  return "";
}

// Every file and folder under drive C: but wine's own windows folder and the temporary folders,
// where the uninstaller leaves its running copy as it must.
std::set<std::string> drivecontents() {
  std::set<std::string> names;
  for (auto it = fs::recursive_directory_iterator(drivec());
       it != fs::recursive_directory_iterator(); ++it) {
    std::string name = fs::relative(it->path(), drivec()).generic_string();
    if (name == "windows" || it->path().filename() == "Temp") {
      it.disable_recursion_pending();
      continue;
    }
    names.insert(name);
  }
  return names;
}

// The lines of a text, without their CR LF or LF ends.
lines linesof(const std::string& text) {
  lines all;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      all.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) all.push_back(line);
  return all;
}

std::optional<std::string> readfile(const fs::path& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct run {
  int status = -1;
  std::string output;  // the standard output, then the error output, CRs dropped
};

// A Windows command line run by wine without a console, in `directory`.
run wine(const scratch& home, const std::vector<std::string>& arguments,
         const std::string& directory, const std::vector<std::string>& extra = {}) {
  const std::string out = home.file("wine.out");
  redirectedrun done =
      runredirected({"wine", arguments, wineenvironment(home.path(), extra), directory}, "", out);
  run result;
  if (done.end.ended && done.end.exited) result.status = done.end.status;
  result.output = home.read("wine.out").value_or("") + done.errors;
  std::erase(result.output, '\r');
  return result;
}

// A value of the registry as reg.exe shows it; nothing when the key or the value is not there.
std::optional<std::string> registry(const scratch& home, const std::string& key,
                                    const std::string& name) {
  run query = wine(home, {"reg", "query", key, "/v", name}, home.path());
  std::smatch found;
  std::regex line("\\n\\s+" + name + "\\s+REG_\\w+\\s+([^\\n]*)", std::regex::icase);
  if (query.status != 0 || !std::regex_search(query.output, found, line)) return std::nullopt;
  return found[1].str();
}

bool registrykey(const scratch& home, const std::string& key) {
  return wine(home, {"reg", "query", key}, home.path()).status == 0;
}

// One line of the stand-in's record, the temporary list's varying name made plain.
std::string plain(std::string call) {
  return std::regex_replace(call, std::regex("korax-(\\w+)-[0-9]+\\.tmp"), "korax-$1-N.tmp");
}

// The adapter's words as KLayout is handed them.
std::string wordsvariables(const std::vector<std::string>& words) {
  std::string variables;
  for (std::size_t i = 0; i < words.size(); ++i)
    variables += " [-rd] [arg" + std::to_string(i + 1) + "=" + words[i] + "]";
  return variables;
}

// What an adapter of the install at `root` hands to KLayout.
std::string klayoutcall(const std::string& script, const std::string& name,
                        const std::vector<std::string>& words,
                        const std::string& root = installed) {
  return "[-b] [-r] [" + root + "\\klayout\\scripts\\" + script + "] [-rd] [decks=" + root +
         "\\klayout\\decks] [-rd] [temps=C:\\users\\" + windowsuser() + "\\Temp\\korax-" + name +
         "-N.tmp] [-rd] [klayout=C:\\Program Files\\KLayout\\klayout_app.exe]" +
         wordsvariables(words);
}

// What the starter hands to KLayout to remove an earlier run's results of the adapter.
std::string clearcall(const std::string& name, const std::vector<std::string>& words,
                      const std::string& root = installed) {
  return "[-b] [-r] [" + root + "\\klayout\\scripts\\clear.rb] [-rd] [adapter=" + name +
         "] [-rd] [decks=" + root + "\\klayout\\decks]" + wordsvariables(words);
}

// The package of the packages' folder that ends in `extension` (the installer .exe, the .zip).
fs::path package(const std::string& extension) {
  for (const auto& entry : fs::directory_iterator(variable("KORAX_WINDOWS_PACKAGES")))
    if (entry.path().extension() == extension) return entry.path();
  return {};
}

class Installed : public ::testing::Test, public wineconsole {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(variable("WINEPREFIX").empty()) << "WINEPREFIX names no scratch prefix";
    installer = package(".exe").string();
    ASSERT_FALSE(installer.empty()) << "no installer in " << variable("KORAX_WINDOWS_PACKAGES");
    scratch home;
    ASSERT_EQ(wine(home, {"cmd", "/c", "ver"}, home.path()).status, 0);  // wine's own files first
    before = drivecontents();
    run install = wine(home, {installer, "/S"}, home.path());
    ASSERT_EQ(install.status, 0) << install.output;
    fs::create_directories(klayoutfolder());
    fs::copy_file(variable("KORAX_STANDIN_KLAYOUT"), klayoutfolder() / "klayout_app.exe");
  }

  // Without a console, in `directory`, with the stand-in's record in calls.txt of the scratch.
  run windows(const std::vector<std::string>& arguments, const std::string& directory,
              std::vector<std::string> extra = {}) {
    extra.push_back(callsrecord());
    return wine(home, arguments, directory, extra);
  }

  // A step typed at the Command Prompt of the project, found on the PATH that the installer set.
  void step(const std::string& name, const std::string& directory) {
    start({"wine", {"cmd", "/c", name}, wineenvironment(home.path(), {callsrecord()}), directory});
  }

  std::string callsrecord() const {
    return "KORAX_KLAYOUT_CALLS=" + winepath(home.file("calls.txt"));
  }

  // The stand-in's record of its calls since the last, each line made plain.
  lines calls() {
    lines made;
    for (const auto& call : linesof(home.read("calls.txt").value_or("")))
      made.push_back(plain(call));
    fs::remove(home.file("calls.txt"));
    return made;
  }

  static inline std::string installer;
  static inline std::optional<std::set<std::string>> before;
  scratch home;
};

TEST_F(Installed, ItHoldsTheProgramsAdaptersManualsAndSampleAndPutsBinOnThePath) {
  for (const std::string file : {"bin/korax1.exe",
                                 "bin/korax2.exe",
                                 "bin/korax3.exe",
                                 "bin/korax4.exe",
                                 "bin/korax-command.exe",
                                 "bin/DRCAA.BAT",
                                 "bin/NLE.BAT",
                                 "bin/LVS.BAT",
                                 "bin/KORAXDEMO.BAT",
                                 "klayout/scripts/RUN.BAT",
                                 "klayout/scripts/common.rb",
                                 "klayout/scripts/outputs.rb",
                                 "klayout/scripts/clear.rb",
                                 "klayout/scripts/paths.rb",
                                 "klayout/scripts/project.rb",
                                 "klayout/scripts/results.rb",
                                 "klayout/scripts/schematic.rb",
                                 "klayout/scripts/lvsdeck.rb",
                                 "klayout/scripts/drcaa.rb",
                                 "klayout/scripts/nle.rb",
                                 "klayout/scripts/lvs.rb",
                                 "klayout/scripts/reuse.rb",
                                 "klayout/scripts/kept.rb",
                                 "klayout/scripts/reads.rb",
                                 "klayout/scripts/lvskept.rb",
                                 "klayout/scripts/makesample.rb",
                                 "klayout/decks/700drc.rul",
                                 "klayout/decks/700nle.rul",
                                 "klayout/sample/711xx.net",
                                 "klayout/sample/711xxr2.net",
                                 "klayout/sample/control.lvs",
                                 "klayout/sample/lvsmod.21",
                                 "klayout/sample/test.lay",
                                 "KORAX.TXT",
                                 "KLAYOUT.TXT",
                                 "README.TXT",
                                 "Uninstall.exe"})
    EXPECT_TRUE(fs::is_regular_file(installfolder() / file)) << file;
  std::optional<std::string> path = registry(home, "HKCU\\Environment", "PATH");
  ASSERT_TRUE(path);
  EXPECT_NE(path->find(installed + "\\bin"), std::string::npos) << *path;
  EXPECT_EQ(registry(home, uninstallkey, "UninstallString"),
            "\"" + installed + "\\Uninstall.exe\"");
}

TEST_F(Installed, TheDemoAndTheFourStepsOnTheDefaultsRunTheAdaptersWithKlayout) {
  // The demo in a folder with blanks, as under C:\Users\First Last.
  const std::string folder = home.file("First Last/KORAX demo");
  run demo = windows({"cmd", "/c", "KORAXDEMO", winepath(folder)}, home.path());
  ASSERT_EQ(demo.status, 0) << demo.output;
  EXPECT_NE(demo.output.find("KORAX demo project: " + winepath(folder) + "\n"), std::string::npos)
      << demo.output;
  EXPECT_NE(demo.output.find("  korax1    bring the sample netlist in"), std::string::npos);
  EXPECT_EQ(calls(), lines{klayoutcall("makesample.rb", "KORAXDEMO", {winepath(folder)})});
  EXPECT_EQ(home.read("First Last/KORAX demo/711xx.gds"), "stand-in layout 711XX\n");
  EXPECT_EQ(home.read("First Last/KORAX demo/P_SPICE.NET"), "sim\\711xx.net\r\n");
  const fs::path sample = installfolder() / "klayout";
  for (const auto& [made, from] :
       std::vector<std::pair<std::string, std::string>>{{"700drc.rul", "decks/700drc.rul"},
                                                        {"700nle.rul", "decks/700nle.rul"},
                                                        {"sim/711xx.net", "sample/711xx.net"},
                                                        {"sim/bad/711xx.net", "sample/711xxr2.net"},
                                                        {"LVSMOD.21", "sample/lvsmod.21"},
                                                        {"control.lvs", "sample/control.lvs"},
                                                        {"test.lay", "sample/test.lay"}}) {
    std::optional<std::string> copy = home.read("First Last/KORAX demo/" + made);
    ASSERT_TRUE(copy) << made;
    EXPECT_EQ(copy, readfile(sample / from)) << made;
    EXPECT_NE(copy->find("\r\n"), std::string::npos) << made << " is no DOS text";
  }

  step("korax1", folder);
  answer("Use default -- [Y] or N", "\r");
  answer("Use Default -- [Y] or N", "\r");
  ASSERT_TRUE(screen->waitfor("Done")) << screen->dump();
  expectended();

  step("KORAX2", folder);
  answer("DRC program DRCAA? [Y] or N?", "\r");
  answer("e.g. 700drc (default)", "\r");
  answer("e.g. 711xx (default)", "\r");
  ASSERT_TRUE(screen->waitfor(drcnext)) << screen->dump();
  expectended();
  EXPECT_TRUE(onscreen("Running: DRCAA 700DRC 711XX err")) << screen->dump();
  EXPECT_TRUE(onscreen("KLayout stand-in: drcaa.rb wrote err.lyrdb")) << screen->dump();
  EXPECT_EQ(calls(), lines{klayoutcall("drcaa.rb", "DRCAA", {"700DRC", "711XX", "err"})});

  step("KORAX3", folder);
  answer("e.g. 700nle (default)", "\r");
  answer("e.g. 711XX (default)", "\r");
  ASSERT_TRUE(screen->waitfor(lvsnext)) << screen->dump();
  expectended();
  EXPECT_EQ(calls(), lines{klayoutcall("nle.rb", "NLE", {"700NLE", "711XX", "711XX"})});

  step("korax4", folder);
  ASSERT_TRUE(screen->waitfor("KLayout stand-in: lvs.rb wrote 711XX.lvsdb")) << screen->dump();
  expectended();
  EXPECT_EQ(calls(), lines{klayoutcall("lvs.rb", "lvs", {"control.lvs", "711XX.net", "test.lay"})});

  for (const std::string result :
       {"err.lyrdb", "711XX.ext", "711XX.l2n", "711XX.lvsdb", "711XX.NET"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / result)) << result;
  EXPECT_EQ(home.read("First Last/KORAX demo/K_ORAX2.BAT"), "DRCAA 700DRC 711XX err\r\n");
  EXPECT_EQ(home.read("First Last/KORAX demo/KORAX4.BAT"),
            "lvs control.lvs 711XX.net test.lay\r\n");
  // Each run's list of unfinished files is gone with it.
  for (const auto& entry : fs::directory_iterator(drivec() / "users" / windowsuser() / "Temp"))
    EXPECT_FALSE(entry.path().filename().string().starts_with("korax-")) << entry.path();
}

// Without a folder named, the demo goes to "KORAX demo" among the documents that the registry
// names for the user (here a scratch folder); a folder that holds a file of the demo in any
// letter case is refused and left as it is.
TEST_F(Installed, TheDemoGoesToTheDocumentsAndReplacesNoFile) {
  const std::string shellfolders =
      "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  std::optional<std::string> documents = registry(home, shellfolders, "Personal");
  ASSERT_TRUE(documents);
  home.makedirectory("Docs");
  ASSERT_EQ(
      wine(home,
           {"reg", "add", shellfolders, "/v", "Personal", "/d", winepath(home.file("Docs")), "/f"},
           home.path())
          .status,
      0);
  run demo = windows({"cmd", "/c", "KORAXDEMO"}, home.path());
  wine(home, {"reg", "add", shellfolders, "/v", "Personal", "/d", *documents, "/f"}, home.path());
  ASSERT_EQ(demo.status, 0) << demo.output;
  const std::string folder = winepath(home.file("Docs/KORAX demo"));
  EXPECT_NE(demo.output.find("KORAX demo project: " + folder + "\n"), std::string::npos)
      << demo.output;
  EXPECT_EQ(home.read("Docs/KORAX demo/P_SPICE.NET"), "sim\\711xx.net\r\n");
  calls();

  // A bracket in the name, as in "Program Files (x86)", ends no block of the batch file.
  home.makedirectory("kept (x86)");
  home.write("kept (x86)/TEST.LAY", "the user's own\r\n");
  run refused = windows({"cmd", "/c", "KORAXDEMO", winepath(home.file("kept (x86)"))}, home.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "KORAXDEMO: " + winepath(home.file("kept (x86)")) +
                                " already holds test.lay; choose a new or empty folder\n");
  EXPECT_EQ(namesin(home.file("kept (x86)")), lines{"TEST.LAY"});
  EXPECT_EQ(home.read("kept (x86)/TEST.LAY"), "the user's own\r\n");
  EXPECT_EQ(calls(), lines{});
}

// The adapters' words on a wrong count; the unfinished files that the script listed removed
// when KLayout ends before the script's end, and said (an end by Ctrl-C as an interruption);
// a run that ended so before its script began has the earlier results removed by KLayout run
// for that alone; without KLayout the line that says where to get it, each adapter with status
// 2 and nothing started.
TEST_F(Installed, TheAdaptersAnswerAsOnLinuxAndWithoutKlayoutSayWhereToGetIt) {
  run usage = windows({"cmd", "/c", "DRCAA", "700DRC", "711XX"}, home.path());
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.output, "usage: DRCAA RULES LAYOUT REPORT\n");
  const std::string ctrlc = "-1073741510";  // STATUS_CONTROL_C_EXIT
  const std::vector<std::string> words = {"control.lvs", "711XX.net", "test.lay"};
  const std::string lvs = klayoutcall("lvs.rb", "lvs", words);
  const std::string clear = clearcall("lvs", words);
  home.write("test.lay", "* run file\r\n.ext 711XX.ext\r\n.end\r\n");
  // KLayout's status | what the script listed besides its unfinished file | status | the line |
  // the runs of KLayout that remove the earlier results after it (none: they stay)
  for (const auto& [klayout, listed, status, said, clears] :
       std::vector<std::tuple<std::string, std::string, int, std::string, int>>{
           {"1", "", 2, "lvs: KLayout ended with status 1 before lvs finished; no result written\n",
            1},
           {"1", "began", 2,
            "lvs: KLayout ended with status 1 before lvs finished; no result written\n", 0},
           {"-1073741819", "", 2,  // STATUS_ACCESS_VIOLATION, a crash
            "lvs: KLayout ended with status -1073741819 before lvs finished; no result written\n",
            1},
           // The adapter's own refusal, which leaves what it did not begin to replace.
           {"2", "", 2, "", 0},
           {ctrlc, "", 2, "lvs: interrupted; no result written\n", 1},
           // Ctrl-C again, while KLayout starts to remove the earlier results: started once more.
           {ctrlc, "", 2, "lvs: interrupted; no result written\n", 2},
           // Ctrl-C that the script's Ruby noted: no "done" after it, whatever KLayout did then.
           {"0", "began interrupted", 2, "lvs: interrupted; no result written\n", 0},
           {"2", "began interrupted", 2, "lvs: interrupted; no result written\n", 0}}) {
    home.write("711XX.lvsdb", "#%lvsdb-klayout of an earlier run\n");
    if (clears == 2) home.write("ctrlc", "");
    run stopped = windows({"cmd", "/c", "lvs", "control.lvs", "711XX.net", "test.lay"}, home.path(),
                          {"KORAX_KLAYOUT_STATUS=" + klayout, "KORAX_KLAYOUT_LIST=" + listed,
                           "KORAX_KLAYOUT_CLEAR_CTRLC=" + winepath(home.file("ctrlc"))});
    EXPECT_EQ(stopped.status, status) << klayout << " " << listed;
    EXPECT_EQ(stopped.output, said) << klayout << " " << listed;
    EXPECT_FALSE(fs::exists(home.file(".result.tmp"))) << klayout << " " << listed;
    EXPECT_EQ(fs::exists(home.file("711XX.lvsdb")), clears == 0) << klayout << " " << listed;
    lines started = {lvs};
    started.insert(started.end(), clears, clear);
    EXPECT_EQ(calls(), started) << klayout << " " << listed;
  }
  fs::remove(home.file("711XX.lvsdb"));
  fs::remove(home.file("test.lay"));

  fs::rename(klayoutfolder(), drivec() / "Program Files" / "KLayout.away");
  for (const auto& [adapter, words] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"DRCAA", {"700DRC", "711XX", "err"}},
           {"NLE", {"700NLE", "711XX", "711XX"}},
           {"lvs", {"control.lvs", "711XX.net", "test.lay"}}}) {
    std::vector<std::string> line = {"cmd", "/c", adapter};
    line.insert(line.end(), words.begin(), words.end());
    run missing = windows(line, home.path());
    EXPECT_EQ(missing.status, 2) << adapter;
    EXPECT_EQ(missing.output,
              adapter +
                  ": KLayout is not installed (no klayout_app.exe on PATH or in the KLayout "
                  "folders of Program Files or AppData; get KLayout for Windows from "
                  "klayout.de), so " +
                  adapter + " cannot run\n");
  }
  fs::rename(drivec() / "Program Files" / "KLayout.away", klayoutfolder());
  EXPECT_EQ(calls(), lines{});
}

TEST_F(Installed, TheUninstallerRemovesAllItInstalled) {
  ASSERT_TRUE(before) << "the contents before the install were not taken";
  fs::remove_all(klayoutfolder());
  run uninstall = windows({installed + "\\Uninstall.exe", "/S"}, home.path());
  EXPECT_EQ(uninstall.status, 0) << uninstall.output;
  // The uninstaller runs on from a copy of itself in the temporary folder; the PATH is the last
  // it mends.
  auto pathclean = [&] {
    std::optional<std::string> path = registry(home, "HKCU\\Environment", "PATH");
    return !path || path->find("KORAX") == std::string::npos;
  };
  auto deadline = std::chrono::steady_clock::now() + patience();
  while ((fs::exists(installfolder()) || !pathclean()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(installfolder()));
  EXPECT_TRUE(pathclean()) << registry(home, "HKCU\\Environment", "PATH").value_or("");
  std::set<std::string> after = drivecontents();
  std::vector<std::string> left, gone;
  std::set_difference(after.begin(), after.end(), before->begin(), before->end(),
                      std::back_inserter(left));
  std::set_difference(before->begin(), before->end(), after.begin(), after.end(),
                      std::back_inserter(gone));
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_EQ(gone, std::vector<std::string>{});
  EXPECT_FALSE(registrykey(home, uninstallkey));
  EXPECT_FALSE(registrykey(home, vendorkey));
}

// The ZIP unpacked by hand to C:\KORAX: the two lines that its README.TXT says to type (the
// demo in a folder named after the second), then an adapter where they leave the prompt.
TEST_F(Installed, TheZipRunsByTheTwoLinesOfItsReadme) {
  const fs::path zip = package(".zip");
  ASSERT_FALSE(zip.empty());
  redirectedrun unpacked = runredirected(
      {"cmake", {"-E", "tar", "xf", zip.string()}, wineenvironment(home.path()), home.path()}, "",
      home.file("tar.out"));
  ASSERT_TRUE(unpacked.end.ended && unpacked.end.exited && unpacked.end.status == 0)
      << unpacked.errors;
  fs::rename(home.file(zip.stem().string()), drivec() / "KORAX");
  fs::create_directories(klayoutfolder());
  fs::copy_file(variable("KORAX_STANDIN_KLAYOUT"), klayoutfolder() / "klayout_app.exe",
                fs::copy_options::overwrite_existing);

  std::vector<std::string> typed = {"cmd", "/c"};
  for (const auto& line : linesof(readfile(drivec() / "KORAX" / "README.TXT").value_or("")))
    if (line.starts_with("    ")) {
      if (typed.size() > 2) typed.push_back("&");
      for (std::size_t at = 4, blank; at < line.size(); at = blank + 1) {
        blank = std::min(line.find(' ', at), line.size());
        typed.push_back(line.substr(at, blank - at));
      }
    }
  ASSERT_EQ(typed, (lines{"cmd", "/c", "set", "PATH=C:\\KORAX\\bin;%PATH%", "&", "KORAXDEMO"}));
  const std::string folder = winepath(home.file("First Last/zip demo"));
  typed.insert(typed.end(), {folder, "&", "DRCAA", "700DRC", "711XX", "err"});
  run demo = windows(typed, home.path());
  EXPECT_EQ(demo.status, 0) << demo.output;
  EXPECT_NE(demo.output.find("KORAX demo project: " + folder + "\n"), std::string::npos)
      << demo.output;
  EXPECT_NE(demo.output.find("KLayout stand-in: drcaa.rb wrote err.lyrdb\n"), std::string::npos)
      << demo.output;
  EXPECT_TRUE(fs::is_regular_file(home.file("First Last/zip demo/err.lyrdb")));
  EXPECT_EQ(calls(),
            (lines{klayoutcall("makesample.rb", "KORAXDEMO", {folder}, "C:\\KORAX"),
                   klayoutcall("drcaa.rb", "DRCAA", {"700DRC", "711XX", "err"}, "C:\\KORAX")}));
  fs::remove_all(drivec() / "KORAX");
  fs::remove_all(klayoutfolder());
}

}  // namespace
}  // namespace e2e
