// Batch text through the interpreter's line splitting, word cutting and program search, with a
// host that starts no program but records what it was asked to start. The programs are searched
// for in a scratch folder of stand-ins only. Checked: a line holds no line feed, a word no blank
// unless quoted; a line that runs nothing starts nothing and gives 0; otherwise the program found
// is started with the other words as its arguments and its status is the line's, or nothing is
// found and the line gives 127; a program found by name differs from the word only in letter
// case. Each line is also taken as a word of a batch line that the programs write, which must
// read back as the same one word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batchlines.h"
#include "host/forwardinghost.h"
#include "interpreter.h"
#include "programsearch.h"
#include "scratchdirectory.h"
#include "toolkit/batchline.h"
#include "toolkit/failure.h"
#include "toolkit/text.h"

namespace {

namespace fs = std::filesystem;
using korax::command::commandwords;

constexpr int childstatus = 3;

void check(bool holds) {
  if (!holds) std::abort();
}

struct start {
  std::string program;
  std::vector<std::string> arguments;
};

class recordinghost : public toolkit::host::forwardinghost {
 public:
  explicit recordinghost(std::string folder) : folder_(std::move(folder)) {}
  // The programs' own folder is the scratch directory, which holds no installed tools.
  std::string programdirectory() override { return fs::path(folder_).parent_path().string(); }
  std::vector<std::string> programfolders() override { return {folder_}; }
  int runchild(const std::string& program, const std::vector<std::string>& arguments) override {
    started.push_back({program, arguments});
    return childstatus;
  }
  std::vector<start> started;

 private:
  std::string folder_;
};

recordinghost& sethost(const korax::fuzzing::scratchdirectory& scratch) {
  fs::path folder = scratch.root() / "bin";
  fs::create_directory(folder);
  for (const char* name : {"DRCAA", "nle", "lvs", "Lvs", "K_ORAX2.BAT"}) {
    std::ofstream(folder / name) << "#!/bin/sh\n";
    fs::permissions(folder / name, fs::perms::owner_all);
  }
  static recordinghost recorder(folder.string());
  toolkit::host::use(recorder);
  return recorder;
}

bool holdsblank(const std::string& word) {
  return word.find_first_of(" \t") != std::string::npos;
}

void checkline(recordinghost& recorder, const std::string& line) {
  check(line.find('\n') == std::string::npos);
  std::vector<std::string> words = commandwords(line);
  // Only quotes keep a blank in a word, or make an empty one.
  if (line.find('"') == std::string::npos)
    for (const auto& word : words) check(!word.empty() && !holdsblank(word));
  recorder.started.clear();
  int status = korax::command::runline(line);
  if (words.empty()) {
    check(status == 0 && recorder.started.empty());
    return;
  }
  std::optional<std::string> program = korax::command::findprogram(words.front());
  if (!program) {
    check(status == korax::command::notfoundstatus && recorder.started.empty());
    return;
  }
  check(status == childstatus && recorder.started.size() == 1);
  const start& started = recorder.started.front();
  check(started.program == *program);
  check(started.arguments == std::vector<std::string>(words.begin() + 1, words.end()));
  if (words.front().find_first_of("/\\:") == std::string::npos)
    check(toolkit::equalignoringcase(fs::path(*program).filename().string(), words.front()));
}

// The text as one word of a batch line, as the programs write it: read back, it is that one word
// again; a word with a double quote is refused as a bad file name.
void checkbatchword(std::string_view word) {
  if (word.find('"') != std::string_view::npos) {
    try {
      toolkit::batchline({"DRCAA", word, "err"});
      check(false);
    } catch (const toolkit::failure& failed) {
      check(failed.code == toolkit::code::badfilename);
    }
    return;
  }
  std::vector<std::string> words = commandwords(toolkit::batchline({"DRCAA", word, "err"}));
  if (word.empty())
    check(words == std::vector<std::string>{"DRCAA", "err"});
  else
    check(words == std::vector<std::string>{"DRCAA", std::string(word), "err"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static korax::fuzzing::scratchdirectory scratch;
  static recordinghost& recorder = sethost(scratch);
  korax::fuzzing::workinginside inside(scratch);
  std::string_view batch(reinterpret_cast<const char*>(data), size);

  for (const std::string& line : korax::command::physicallines(batch)) {
    checkline(recorder, line);
    if (line.size() <= toolkit::maxtextlength / 2) checkbatchword(line);
  }

  // The same text as a batch file, run as /C runs it.
  {
    std::ofstream file(scratch.root() / "FUZZ.BAT", std::ios::binary | std::ios::trunc);
    file << batch;
  }
  recorder.started.clear();
  int status = korax::command::runcommand("fuzz");
  check(status == 0 || status == 1 || status == childstatus ||
        status == korax::command::notfoundstatus);
  check(status != childstatus || !recorder.started.empty());
  return 0;
}
