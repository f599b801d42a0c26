// ptydrive: runs one program in a pseudo-terminal of 80 x 25 and drives it from the command
// line, for the benchmarks and for looking at a program by hand.
//   ptydrive [--cd DIR] [--env NAME=VALUE]... ACTION... -- PROGRAM [ARGUMENT...]
// Actions, done in order once the program has started:
//   wait=TEXT  wait until TEXT stands on the screen      idle    wait until it waits for a key
//   type=KEYS  type keys (\r Enter, \e Esc, \xHH)         screen  print the screen
//   hold=MS    let MS milliseconds pass and print the CPU time the program used meanwhile
//   end        wait for the program's end and print how it ended
// Exit status: 0 when every action succeeded, 3 when a wait ran out of time, 2 for bad usage.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "terminal.h"

extern char** environ;

namespace {

std::string unescaped(const std::string& keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\\' || i + 1 == keys.size()) {
      out += keys[i];
      continue;
    }
    char next = keys[++i];
    if (next == 'r')
      out += '\r';
    else if (next == 'n')
      out += '\n';
    else if (next == 'e')
      out += '\x1b';
    else if (next == 'x' && i + 2 < keys.size()) {
      out += static_cast<char>(std::stoi(keys.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      out += next;
  }
  return out;
}

// CPU time of the process so far, in nanoseconds: the scheduler's own count where the kernel
// keeps it, else user plus system time in clock ticks.
long long cputime(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long running = 0;
  if (schedstat >> running) return running;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  auto fields = line.substr(line.rfind(')') + 2);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < fields.size()) {
    auto end = fields.find(' ', start);
    parts.push_back(fields.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (parts.size() < 13) return 0;
  long long ticks = std::stoll(parts[11]) + std::stoll(parts[12]);  // utime, stime
  return ticks * 1000000000LL / ::sysconf(_SC_CLK_TCK);
}

int usage() {
  std::cerr << "usage: ptydrive [--cd DIR] [--env NAME=VALUE]... ACTION... -- PROGRAM [ARG...]\n"
               "actions: wait=TEXT idle type=KEYS hold=MS screen end\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  e2e::launch what;
  std::vector<std::string> actions;
  for (char** entry = environ; *entry != nullptr; ++entry) what.environment.push_back(*entry);
  int i = 1;
  for (; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--") break;
    if (word == "--cd" && i + 1 < argc)
      what.directory = argv[++i];
    else if (word == "--env" && i + 1 < argc)
      what.environment.push_back(argv[++i]);
    else
      actions.push_back(word);
  }
  if (i + 1 >= argc) return usage();
  what.program = argv[i + 1];
  for (int a = i + 2; a < argc; ++a) what.arguments.push_back(argv[a]);

  e2e::terminal term;
  term.start(what);
  for (const auto& action : actions) {
    if (action.starts_with("wait=")) {
      if (!term.waitfor(action.substr(5))) {
        std::cerr << "ptydrive: not shown in time: " << action.substr(5) << "\n" << term.dump();
        return 3;
      }
    } else if (action == "idle") {
      if (!term.waitidle()) {
        std::cerr << "ptydrive: the program did not stop to wait\n" << term.dump();
        return 3;
      }
    } else if (action.starts_with("type=")) {
      term.type(unescaped(action.substr(5)));
    } else if (action.starts_with("hold=")) {
      auto hold = e2e::duration(std::stol(action.substr(5)));
      long long before = cputime(term.pid());
      auto started = std::chrono::steady_clock::now();
      term.waituntil([] { return false; }, hold);
      long long used = cputime(term.pid()) - before;
      auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
      std::cout << "hold: wall " << wall / 1000.0 << " ms, cpu " << used / 1e6 << " ms, "
                << (wall > 0 ? used / 1e3 / wall * 100.0 : 0.0) << " % of one core\n";
    } else if (action == "screen") {
      std::cout << term.dump();
    } else if (action == "end") {
      auto end = term.waitend();
      std::cout << "end: " << end.describe() << "\n";
      if (!end.ended) return 3;
    } else {
      return usage();
    }
  }
  return 0;
}
