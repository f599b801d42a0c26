// KORAX1: takes the simulator netlist from wherever it lies and writes it into the project
// directory under its own name, wrapped as the subcircuit SS behind the LVS model include.
#include <cstdint>
#include <string>

#include "korax1.h"
#include "toolkit/toolkit.h"
#include "wrap.h"

namespace korax1 {

using namespace toolkit;

namespace {

// The drive that a path names, or the current one.
text drivename(const text& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return "C:";
}

void problemfileline(const text& path) {
  printpart("Problem File:  ");
  printline(path.empty() ? text("< No File Specified >") : join({"<", path, ">"}));
}

void fromanotherdirectory() {
  printline("You need to get the netlist from a different directory");
  printline("Program Aborted --- Start Again");
}

// Ends the program after a failure, with a hint for the code. `path` is the netlist path as it
// stands at the moment of the failure: whole while reading, the bare name once stripped.
// `localname` is empty until the netlist has been read.
void abortreport(const text& path, const text& localname) {
  printline("");
  printpart("Runtime error ");
  printnumber(errorcode());
  printline("");
  switch (errorcode()) {
    case code::badfilenameornumber:
      printline("Bad File Name or Number");
      problemfileline(path);
      fromanotherdirectory();
      break;
    case code::filenotfound:
    case code::badfilename:
      printline("File not found");
      problemfileline(path);
      // The netlist was found and read under a long host name, which the new local copy cannot
      // take: once it has been read, a 64 comes only from the local name.
      if (errorcode() == code::badfilename && !localname.empty())
        printline(
            "Local copy needs name of up to 8 characters, extension up to 3: copy or link it");
      fromanotherdirectory();
      break;
    case code::deviceunavailable:
      printline("Device Unavailable --- did you input an incorrect drive?");
      printpart("Missing Device:  ");
      printline(drivename(path));
      printline("Program Aborted --- Start Again");
      break;
    case code::disknotready:
      printline("Disk Not Ready");
      problemfileline(path);
      printline("Program Aborted --- Start Again");
      break;
    case code::accesserror:
      printline("path/file access error ");
      problemfileline(path);
      fromanotherdirectory();
      break;
    case code::pathnotfound:
      printline("path not found");
      problemfileline(path);
      fromanotherdirectory();
      break;
    case code::subscript:
      printline(join({"Netlist too long: ", path, " wrapped would have more than ",
                      std::to_string(linearray::last), " lines"}));
      printline("Program Aborted");
      break;
    default:
      printline("Program Aborted");
  }
  waitkey();
  endprogram();
}

void wrapnetlist(const text& localname, const text& modelname, std::int16_t count,
                 linearray& lines) {
  writelines(localname, lines, wraplines(modelname, count, lines));
}

text netlistpath;
text fullpath;
text localname;
text modelname;
std::int16_t modelchoice = choice::undecided;
std::int16_t count = 0;
linearray lines;

}  // namespace

void stripdir(text& path, text& local) {
  auto separator = path.find_last_of("\\/");
  if (separator != text::npos) path.erase(0, separator + 1);
  local = path;
}

void mainbody() {
  clearscreen();
  reportscope wholeprogram([] { abortreport(netlistpath, localname); });
  wholeprogram.run([] {
    asknetlist(netlistpath);
    askmodel(modelname, modelchoice);
    printline("");
    printline("Working...");
    readlines(netlistpath, count, lines, readform::keepopen);
    fullpath = netlistpath;
    stripdir(netlistpath, localname);
    wrapnetlist(localname, modelname, count, lines);
    printpart("Got file: ");
    printline(fullpath);
    printpart("Inserted file: ");
    printline(modelname);
    printpart("Put in local directory as file: ");
    printline(localname);
    printline("Done");
    endprogram();
  });
}

}  // namespace korax1
