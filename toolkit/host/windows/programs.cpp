// The program group of the Windows host: the environment, the folder of the running program,
// the folders and extensions that command names are looked up with (the current directory
// first, then PATH; PATHEXT), and child programs started by CreateProcess and waited for. A
// batch file is started through the command interpreter that COMSPEC names, as Windows runs one.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include "host/cmdsyntax.h"
#include "host/windows/ends.h"
#include "host/windows/windowshost.h"
#include "toolkit/failure.h"

namespace toolkit::host {

namespace {

constexpr const char* usualextensions = ".COM;.EXE;.BAT;.CMD";

std::string capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::vector<std::string> splitlist(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    item.erase(std::remove(item.begin(), item.end(), '"'), item.end());
    if (!item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}

std::string extensionof(const std::string& path) {
  std::size_t dot = path.find_last_of('.');
  std::size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return capitals(path.substr(dot));
}

bool isbatch(const std::string& path) {
  std::string extension = extensionof(path);
  return extension == ".BAT" || extension == ".CMD";
}

bool iscommandinterpreter(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return capitals(slash == std::string::npos ? path : path.substr(slash + 1)) == "CMD.EXE";
}

// One argument as the C run-time of the child takes it apart again.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    result.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, '\\');
  return result + "\"";
}

// The command line of the child. The command interpreter reads the rest of its line after /C
// as a command line of its own, so its arguments go as they are.
std::string commandline(const std::string& program, const std::vector<std::string>& arguments) {
  bool asis = iscommandinterpreter(program);
  std::string line = quoted(program);
  for (const auto& argument : arguments) line += " " + (asis ? argument : quoted(argument));
  return line;
}

}  // namespace

std::string cmdword(const std::string& word) {
  if (word.find('"') != std::string::npos) fail(code::illegalfunction, "runchild");
  if (!word.empty() && word.find_first_of(cmdsyntax) == std::string::npos) return word;
  std::string result = "\"";
  for (char c : word) {
    if (c == '%') result += "%%cd:~,";
    result += c;
  }
  return result + "\"";
}

// The interpreter of batch files: cmd.exe, the one COMSPEC names or else the system's own, since
// a tool's batch file may use all of its language (the programs' own interpreter, which COMSPEC
// may name too, takes only the lines the step programs write).
std::string windowshost::batchinterpreter() {
  if (auto named = environment("COMSPEC"); named && iscommandinterpreter(*named)) return *named;
  return environment("SystemRoot").value_or("C:\\Windows") + "\\System32\\cmd.exe";
}

std::optional<std::string> windowshost::environment(const std::string& name) {
  DWORD needed = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::string value(needed, '\0');
  DWORD length = GetEnvironmentVariableA(name.c_str(), value.data(), needed);
  if (length >= needed) return std::nullopt;
  value.resize(length);
  return value;
}

std::string windowshost::programdirectory() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) fail(code::illegalfunction, "programdirectory");
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) fail(code::illegalfunction, "programdirectory");
  return path.substr(0, slash);
}

std::string windowshost::siblingprogram(const std::string& name) {
  return programdirectory() + "\\" + name + ".exe";
}

std::vector<std::string> windowshost::programfolders() {
  std::vector<std::string> folders = {"."};
  for (auto& folder : splitlist(environment("PATH").value_or(""))) folders.push_back(folder);
  return folders;
}

std::vector<std::string> windowshost::programendings() {
  std::vector<std::string> endings = {""};
  for (auto& extension : splitlist(environment("PATHEXT").value_or(usualextensions)))
    endings.push_back(capitals(extension));
  return endings;
}

bool windowshost::isprogram(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return false;
  std::string extension = extensionof(path);
  if (extension.empty()) return false;
  auto endings = programendings();
  return std::find(endings.begin() + 1, endings.end(), extension) != endings.end();
}

int windowshost::runchild(const std::string& program, const std::vector<std::string>& arguments) {
  std::string executable = program;
  std::vector<std::string> words = arguments;
  if (isbatch(program)) {
    // cmd takes the first and the last quote off the rest of its line, so the whole command is
    // quoted once more around a batch path that holds blanks.
    executable = batchinterpreter();
    std::string command = cmdword(program);
    for (const auto& argument : arguments) command += " " + cmdword(argument);
    words = {"/C", "\"" + command + "\""};
  }
  std::string line = commandline(executable, words);

  // An end from outside that came since the last wait ends the program before anything starts.
  if (outsideend end = recordedend(); end != outsideend::none)
    throw programend{endstatus(takeend()), end};
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  childrunning = true;
  if (!CreateProcessA(executable.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &child)) {
    DWORD error = GetLastError();
    childrunning = false;
    fail(error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ? code::outofmemory
                                                                        : code::illegalfunction,
         "runchild");
  }
  CloseHandle(child.hThread);
  HANDLE waited[] = {child.hProcess, endevent()};
  while (WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
    outsideend end = recordedend();
    if (end == outsideend::none) {
      // The event stands for a Ctrl-C key from before the child, which the key reader takes.
      WaitForSingleObject(child.hProcess, 50);
      continue;
    }
    // The child on the same console has the same end to take; one that lingers is ended.
    if (WaitForSingleObject(child.hProcess, 2000) != WAIT_OBJECT_0)
      TerminateProcess(child.hProcess, static_cast<UINT>(endstatus(end)));
    CloseHandle(child.hProcess);
    childrunning = false;
    throw programend{endstatus(takeend()), end};
  }
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  childrunning = false;
  return static_cast<int>(status);
}

// The console's own events (Ctrl-C, Ctrl-Break, its closing) already reach every process on it,
// the job's as this program's, and a job that lingers after one is ended as above.
int windowshost::runjob(const std::string& program, const std::vector<std::string>& arguments) {
  return runchild(program, arguments);
}

}  // namespace toolkit::host
