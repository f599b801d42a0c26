// The current failure code, the messages of the codes, and the report scope.
#include "toolkit/failure.h"

#include "toolkit/program.h"

namespace toolkit {

namespace {
std::int16_t current = 0;
}

void fail(std::int16_t code, const char* where) {
  throw failure{code, where};
}

std::int16_t errorcode() {
  return current;
}

void seterrorcode(std::int16_t code) {
  current = code;
}

const char* failuremessage(std::int16_t code) {
  switch (code) {
    case code::illegalfunction:
      return "Illegal function call";
    case code::outofmemory:
      return "Out of memory";
    case code::subscript:
      return "Subscript out of range";
    case code::outofstringspace:
      return "Out of string space";
    case code::resumewithouterror:
      return "RESUME without error";
    case code::badfilenameornumber:
      return "Bad file name or number";
    case code::filenotfound:
      return "File not found";
    case code::badfilemode:
      return "Bad file mode";
    case code::filealreadyopen:
      return "File already open";
    case code::deviceio:
      return "Device I/O error";
    case code::diskfull:
      return "Disk full";
    case code::pastend:
      return "Input past end of file";
    case code::badfilename:
      return "Bad file name";
    case code::toomanyfiles:
      return "Too many files";
    case code::deviceunavailable:
      return "Device unavailable";
    case code::permissiondenied:
      return "Permission denied";
    case code::disknotready:
      return "Disk not ready";
    case code::diskmedia:
      return "Disk-media error";
    case code::accesserror:
      return "Path/File access error";
    case code::pathnotfound:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

reportscope::reportscope(std::function<void()> handler) : handler_(std::move(handler)) {
  seterrorcode(0);
}

void reportscope::run(const std::function<void()>& body) const {
  try {
    body();
    return;
  } catch (const failure& taken) {
    seterrorcode(taken.code);
  }
  // Outside the try block: a failure inside the running handler travels on outward.
  handler_();
  endprogram();
}

}  // namespace toolkit
