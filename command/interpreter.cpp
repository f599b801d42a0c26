// Running batch files and command lines.
#include "interpreter.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "batchlines.h"
#include "host/host.h"
#include "programsearch.h"
#include "toolkit/failure.h"
#include "toolkit/files.h"
#include "toolkit/text.h"

namespace korax::command {

namespace {

// The status of the program the words name, started with the other words as its arguments;
// nullopt when it is not found or cannot be started.
std::optional<int> runwords(const std::vector<std::string>& words, startas how) {
  std::optional<std::string> program = findprogram(words.front());
  if (!program) return std::nullopt;
  std::vector<std::string> arguments(words.begin() + 1, words.end());
  try {
    auto& host = toolkit::host::current();
    return how == startas::job ? host.runjob(*program, arguments)
                               : host.runchild(*program, arguments);
  } catch (const toolkit::failure&) {
    return std::nullopt;
  }
}

bool hasextension(std::string_view name) {
  std::size_t lastpart = name.find_last_of("/\\:");
  lastpart = lastpart == std::string_view::npos ? 0 : lastpart + 1;
  return name.find('.', lastpart) != std::string_view::npos;
}

bool isbatchname(std::string_view name) {
  return name.size() >= 4 && toolkit::equalignoringcase(name.substr(name.size() - 4), ".BAT");
}

// The file name a command word stands for when it names a batch file: the word itself with the
// extension .BAT, the word and .BAT without an extension; nullopt for another extension.
std::optional<std::string> batchname(const std::string& word) {
  if (!hasextension(word)) return word + ".BAT";
  if (isbatchname(word)) return word;
  return std::nullopt;
}

// The file number the batch file named by `name` is open on, nullopt when there is none.
std::optional<std::int16_t> openbatch(const std::string& name) {
  try {
    std::int16_t number = toolkit::freefile();
    toolkit::openinput(name, number);
    return number;
  } catch (const toolkit::failure&) {
    return std::nullopt;
  }
}

void closequietly(std::int16_t number) {
  try {
    toolkit::closefile(number);
  } catch (const toolkit::failure&) {
  }
}

// The status of the command that the words make up; notfoundstatus, after the message, when its
// program is not found.
int runcommandwords(const std::vector<std::string>& words, startas how) {
  if (std::optional<int> status = runwords(words, how)) return *status;
  reportbadcommand(words.front());
  return notfoundstatus;
}

}  // namespace

void reportbadcommand(std::string_view word) {
  std::string message = "Bad command or file name: " + std::string(word) + "\n";
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
}

int runline(std::string_view line) {
  std::vector<std::string> words = commandwords(line);
  if (words.empty()) return 0;
  return runcommandwords(words, startas::child);
}

int runbatchfile(std::int16_t number, std::string_view name, startas how) {
  int status = 0;
  try {
    while (!toolkit::atend(number)) {
      toolkit::text line;
      toolkit::readline(number, line);
      // A line that runs nothing (blank, remark, label) keeps the status of the last command.
      for (const auto& piece : physicallines(line))
        if (std::vector<std::string> words = commandwords(piece); !words.empty())
          status = runcommandwords(words, how);
    }
  } catch (const toolkit::failure&) {
    closequietly(number);
    std::string message = "Cannot read the batch file " + std::string(name) + " further\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    return 1;
  }
  closequietly(number);
  return status;
}

int runcommand(std::string_view line) {
  std::vector<std::string> words = commandwords(line);
  if (words.empty()) return 0;
  if (std::optional<std::string> name = batchname(words.front()))
    if (std::optional<std::int16_t> number = openbatch(*name))
      return runbatchfile(*number, *name, startas::child);
  return runcommandwords(words, startas::child);
}

}  // namespace korax::command
