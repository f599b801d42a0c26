// The interpreter program korax-command driven as the step programs start it: "/C" and one
// command, in a scratch project with stand-in programs that record their arguments.
#include <gtest/gtest.h>

#include "scratchproject.h"

namespace korax::command::testing {
namespace {

const std::string interpreter = KORAX_COMMAND_PROGRAM;

class interpretertest : public ::testing::Test {
 protected:
  outcome runcommand(const std::string& command, const std::string& searchpath = {}) {
    return project.run(interpreter, {"/C", command}, searchpath);
  }
  // Writes the batch file and runs it by the name the step program would use.
  outcome runbatch(const std::string& lines, const std::string& file = "K_ORAX2.BAT",
                   const std::string& command = "K_orax2.bat") {
    project.put(file, lines);
    return runcommand(command);
  }
  scratchproject project;
};

TEST_F(interpretertest, RunsEveryLineOfTheBatchInOrder) {
  project.recorder("first");
  project.recorder("second");
  outcome result = runbatch("first one\r\nsecond two three\r\nfirst\r\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(project.calls(), "first [one]\nsecond [two] [three]\nfirst\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST_F(interpretertest, LineEndsOfEveryKindSeparateTheLines) {
  project.recorder("tool");
  for (const std::string lines : {"tool a\r\ntool b\r\n", "tool a\ntool b\n", "tool a\ntool b",
                                  "tool a\r\ntool b", "tool a\n\rtool b\n\r", "tool a\rtool b\r"}) {
    std::filesystem::remove(project.path() / "output" / "calls.log");
    outcome result = runbatch(lines);
    EXPECT_EQ(result.status, 0) << lines;
    EXPECT_EQ(project.calls(), "tool [a]\ntool [b]\n") << ::testing::PrintToString(lines);
  }
}

TEST_F(interpretertest, AMissingProgramIsReportedOnceAndTheBatchGoesOn) {
  project.recorder("tool");
  outcome result = runbatch("tool before\r\nnosuchprogram x y\r\ntool after\r\n");
  EXPECT_EQ(result.err, "Bad command or file name: nosuchprogram\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(project.calls(), "tool [before]\ntool [after]\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(interpretertest, BlankRemarkLabelAndAtLinesAreHandledAsInDos) {
  project.recorder("tool");
  outcome result = runbatch(
      "\r\n"
      "   \t \r\n"
      "REM tool not run\r\n"
      "rem\r\n"
      "Rem\ttool not run\r\n"
      ":: tool not run\r\n"
      ":label\r\n"
      "  :: indented comment\r\n"
      "@tool at\r\n"
      "  @  tool spaced at\r\n"
      "@REM tool not run\r\n"
      "@\r\n"
      "remark\r\n"
      "\ttool  tabs\t\tand   blanks  \r\n");
  EXPECT_EQ(project.calls(), "tool [at]\ntool [spaced] [at]\ntool [tabs] [and] [blanks]\n");
  // REM is a remark only as a word of its own.
  EXPECT_EQ(result.err, "Bad command or file name: remark\n");
  EXPECT_EQ(result.status, 0);
}

// The quotes and doubled % of the words that the programs write are read back as cmd reads
// them; nothing else is syntax.
TEST_F(interpretertest, ArgumentsArePassedExactlyAsWrittenWithoutAShell) {
  project.recorder("tool");
  outcome result = runbatch(
      "tool $HOME * a;b | c \"quoted word\" `id` 'single' >out <in %1 %PATH% &&x $(id) \\n~ "
      "\"X%%PATH%%Y\" 100%% a\"b c\"d \"\"\r\n");
  EXPECT_EQ(project.calls(),
            "tool [$HOME] [*] [a;b] [|] [c] [quoted word] [`id`] ['single'] [>out] [<in] "
            "[%1] [%PATH%] [&&x] [$(id)] [\\n~] [X%PATH%Y] [100%] [ab cd] []\n");
  EXPECT_FALSE(project.exists("out"));
  EXPECT_EQ(result.status, 0);
}

TEST_F(interpretertest, TheStatusIsThatOfTheLastCommandRun) {
  project.recorder("ok", 0);
  project.recorder("three", 3);
  struct {
    std::string lines;
    int status;
  } cases[] = {
      {"ok\r\nthree\r\n", 3},
      {"three\r\nok\r\n", 0},
      {"three\r\n\r\nREM after\r\n:: after\r\n", 3},
      {"ok\r\nnosuchprogram\r\n", 127},
      {"REM nothing to run\r\n", 0},
      {"", 0},
      {"ok\r\nkillself\r\n", 128 + 15},
  };
  project.standin("killself", "kill -TERM $$");
  for (const auto& one : cases) EXPECT_EQ(runbatch(one.lines).status, one.status) << one.lines;
}

TEST_F(interpretertest, TheBatchFileIsFoundWhateverTheLetterCase) {
  project.recorder("tool");
  struct {
    std::string file;
    std::string command;
  } cases[] = {
      {"K_ORAX2.BAT", "K_orax2.bat"},
      {"k_orax2.bat", "K_ORAX2.BAT"},
      {"K_ORAX3.BAT", "K_ORAX3"},
      {"KORAX4.BAT", "korax4"},
  };
  for (const auto& one : cases) {
    scratchproject fresh;
    fresh.recorder("tool");
    fresh.put(one.file, "tool " + one.file + "\r\n");
    outcome result = fresh.run(interpreter, {"/C", one.command});
    EXPECT_EQ(result.status, 0) << one.command;
    EXPECT_EQ(fresh.calls(), "tool [" + one.file + "]\n") << one.command;
    EXPECT_EQ(result.err, "") << one.command;
  }
}

TEST_F(interpretertest, AnythingAfterCtrlZIsNeverRun) {
  project.recorder("tool");
  runbatch("tool a\r\n\x1Atool b\r\n");
  EXPECT_EQ(project.calls(), "tool [a]\n");
}

TEST_F(interpretertest, ACommandThatNamesNoBatchFileRunsAsOneCommand) {
  project.recorder("DRCAA", 4);
  outcome result = runcommand("DRCAA 700DRC 711XX err");
  EXPECT_EQ(project.calls(), "DRCAA [700DRC] [711XX] [err]\n");
  EXPECT_EQ(result.status, 4);
}

TEST_F(interpretertest, NeitherBatchFileNorProgramGivesOneLineAndTheStatusOfABatchLine) {
  for (const std::string command : {"K_orax2.bat", "MISSING", "missing.bat arguments"}) {
    outcome result = runcommand(command);
    EXPECT_EQ(result.status, 127) << command;
    std::string word = command.substr(0, command.find(' '));
    EXPECT_EQ(result.err, "Bad command or file name: " + word + "\n");
    EXPECT_EQ(result.out, "");
  }
  // The same program missing on the last line of a batch file.
  outcome batch = runbatch("MISSING\r\n");
  EXPECT_EQ(batch.status, 127);
  EXPECT_EQ(batch.err, "Bad command or file name: MISSING\n");
}

TEST_F(interpretertest, ProgramsAreFoundOnPathWithoutRegardToLetterCase) {
  project.recorder("lvs");
  project.recorder("TOOL", 0, "early");
  project.recorder("Tool", 0, "early");
  project.recorder("Tool", 0, "late");
  // Found but not runnable: skipped for the next folder.
  project.put("early/plain", "#!/bin/sh\n");
  project.recorder("plain", 0, "late");
  std::filesystem::create_directories(project.path() / "early" / "dir");
  project.recorder("dir", 0, "late");

  const std::string path = (project.path() / "early").string() + ":" +
                           (project.path() / "late").string() + ":" + project.tools().string() +
                           ":/usr/bin:/bin";
  struct {
    std::string word;
    std::string ran;  // which stand-in ran, by the folder it is in
  } cases[] = {
      {"LVS", "tools/lvs"},    {"Tool", "early/Tool"}, {"TOOL", "early/TOOL"},
      {"tool", "early/TOOL"},  // no exact spelling: the first in byte order
      {"PLAIN", "late/plain"}, {"dir", "late/dir"},
  };
  for (const auto& one : cases) {
    project.put("K_ORAX2.BAT", one.word + " x\r\n");
    project.put("output/calls.log", "");
    outcome result = runcommand("K_orax2.bat", path);
    std::string name = one.ran.substr(one.ran.find('/') + 1);
    EXPECT_EQ(project.calls(), name + " [x]\n") << one.word;
    EXPECT_EQ(result.err, "") << one.word;
  }
  // The folder decides between equal spellings: Tool of early/, not of late/.
  project.standin(
      "Tool", "echo late >> '" + (project.path() / "output" / "calls.log").string() + "'", "late");
  project.put("output/calls.log", "");
  project.put("K_ORAX2.BAT", "Tool\r\n");
  runcommand("K_orax2.bat", path);
  EXPECT_EQ(project.calls(), "Tool\n");
}

// The upper-case form the questions give a typed path, with backslashes and the drive.
std::string dospath(const fs::path& path) {
  std::string name = "C:";
  for (char c : path.string())
    name += c == '/' ? '\\' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

TEST_F(interpretertest, AWordThatHoldsAPathIsResolvedByTheFileNameRules) {
  project.recorder("tool", 0, "sub");
  project.recorder("tool");  // the one on PATH, which must not run
  const std::string absolute = (project.path() / "sub" / "tool").string();
  struct {
    std::string word;
    int status;
  } cases[] = {
      {"./sub/tool", 0},        {"sub/tool", 0},      {"sub/TOOL", 0},
      {"SUB\\TOOL", 0},         {".\\Sub\\Tool", 0},  {absolute, 0},
      {dospath(absolute), 0},   {"sub\\nosuch", 127}, {"sub", 127},  // a folder is no program
      {"D:\\TOOLS\\TOOL", 127},                                      // no such drive
      {"sub\\a*b", 127},                                             // no name the rules take
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.word);
    project.put("output/calls.log", "");
    outcome result = runbatch(one.word + " x\r\n");
    EXPECT_EQ(result.status, one.status);
    if (one.status == 0) {
      EXPECT_EQ(project.calls(), "tool [x]\n");
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(project.calls(), "");
      EXPECT_EQ(result.err, "Bad command or file name: " + one.word + "\n");
    }
  }
  // After /C alike, the path word as the whole command.
  project.put("output/calls.log", "");
  EXPECT_EQ(runcommand(dospath(absolute) + " y").status, 0);
  EXPECT_EQ(project.calls(), "tool [y]\n");
}

TEST_F(interpretertest, WithoutTheSwitchItRunsNothing) {
  project.recorder("tool");
  outcome result = project.run(interpreter, {"tool"});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(result.err.empty());
  EXPECT_EQ(project.calls(), "");
}

}  // namespace
}  // namespace korax::command::testing
