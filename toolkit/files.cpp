// The file slots 1 to 255: opening by DOS name, buffered writing, and reading values and lines
// by the DOS rules with Ctrl-Z as the end of the readable content.
#include "toolkit/files.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "host/host.h"
#include "pathresolver.h"
#include "toolkit/failure.h"

namespace toolkit {

namespace {

constexpr std::int16_t lowestnumber = 1;
constexpr std::int16_t highestnumber = 255;
constexpr std::int16_t batchnumber = 15;
constexpr std::size_t readchunk = 4096;
constexpr std::size_t writechunk = 4096;
constexpr int ctrlz = 26;
constexpr int endofcontent = -1;

struct slot {
  bool inuse = false;
  bool output = false;
  bool replacing = false;  // opened by openreplace: put in place only by a complete close
  std::string path;
  std::optional<host::fileidentity> identity;
  host::filehandle handle = -1;
  std::string pending;  // written lines not yet handed to the host
  std::string chunk;    // bytes read ahead
  std::size_t next = 0;
  bool ended = false;  // the physical end or a Ctrl-Z has been reached
};

std::array<slot, highestnumber + 1> slots;

// Runs a host operation; a failure of it carries the name of the service that called it.
template <class Operation>
auto asservice(const char* where, Operation&& operation) {
  try {
    return operation();
  } catch (const failure& failed) {
    fail(failed.code, where);
  }
}

slot* findslot(std::int16_t number) {
  if (number < lowestnumber || number > highestnumber) return nullptr;
  auto& found = slots[static_cast<std::size_t>(number)];
  return found.inuse ? &found : nullptr;
}

slot& slotinuse(std::int16_t number, const char* where) {
  slot* found = findslot(number);
  if (found == nullptr) fail(code::badfilenameornumber, where);
  return *found;
}

// A number opened for reading; one opened for writing has nothing to read (62).
slot& readable(std::int16_t number, const char* where) {
  slot& found = slotinuse(number, where);
  if (found.output) fail(code::pastend, where);
  return found;
}

// The next character without taking it, or endofcontent at the physical end or at a Ctrl-Z,
// which ends the content for good.
int peek(slot& file, const char* where) {
  if (file.ended) return endofcontent;
  if (file.next == file.chunk.size()) {
    std::string more(readchunk, '\0');
    auto got = asservice(
        where, [&] { return host::current().read(file.handle, more.data(), more.size()); });
    more.resize(got);
    file.chunk = std::move(more);
    file.next = 0;
    if (got == 0) {
      file.ended = true;
      return endofcontent;
    }
  }
  int character = static_cast<unsigned char>(file.chunk[file.next]);
  if (character == ctrlz) {
    file.ended = true;
    return endofcontent;
  }
  return character;
}

int take(slot& file, const char* where) {
  int character = peek(file, where);
  if (character != endofcontent) ++file.next;
  return character;
}

void append(text& value, int character, const char* where) {
  if (value.size() >= maxtextlength) fail(code::illegalfunction, where);
  value.push_back(static_cast<char>(character));
}

// A carriage return has been taken; a line feed right behind it belongs to it.
void takelinefeed(slot& file, const char* where) {
  if (peek(file, where) == '\n') take(file, where);
}

// A field that begins with a double quote, taken up to the closing one or the end of the file,
// line ends and commas included; the quotes are no part of it. Blanks behind it are skipped.
text quotedfield(slot& file, const char* where) {
  take(file, where);
  text value;
  int c;
  while ((c = take(file, where)) != endofcontent && c != '"') append(value, c, where);
  while (peek(file, where) == ' ') take(file, where);
  return value;
}

// Any other field, up to a comma, a carriage return or the end of the file. Line feeds and NULs
// are dropped, and so is a carriage return right after a line feed: only a CR that comes first,
// as in CR LF, ends a line, and LF CR is no line end. Trailing blanks fall away: they are held
// back until something follows them.
text plainfield(slot& file, const char* where) {
  text value;
  std::size_t blanks = 0;
  bool afterlinefeed = false;
  int c;
  while ((c = peek(file, where)) != endofcontent && c != ',') {
    if (c == '\r' && !afterlinefeed) break;
    take(file, where);
    afterlinefeed = c == '\n';
    if (c == '\n' || c == '\r' || c == 0) continue;
    if (c == ' ') {
      ++blanks;
      continue;
    }
    for (; blanks > 0; --blanks) append(value, ' ', where);
    append(value, c, where);
  }
  return value;
}

// What ends a field: a comma, or a carriage return with the line feed behind it. Anything else
// stays for the next read.
void takeseparator(slot& file, const char* where) {
  int c = peek(file, where);
  if (c == ',') {
    take(file, where);
  } else if (c == '\r') {
    take(file, where);
    takelinefeed(file, where);
  }
}

// Hands the buffered lines to the host. A full disk closes the file and frees its number; after
// any other failure the number stays in use. The failed bytes are gone either way.
void flush(slot& file, const char* where) {
  if (file.pending.empty()) return;
  auto& host = host::current();
  try {
    host.write(file.handle, file.pending.data(), file.pending.size());
    file.pending.clear();
  } catch (const failure& failed) {
    file.pending.clear();
    if (failed.code == code::diskfull) {
      host.discard(file.handle);
      file = slot{};
    }
    fail(failed.code, where);
  }
}

bool samefile(const slot& open, const std::string& path,
              const std::optional<host::fileidentity>& identity) {
  if (identity && open.identity && *identity == *open.identity) return true;
  return open.path == path;
}

void openfile(std::string_view name, std::int16_t number, host::openmode mode, const char* where) {
  auto path = asservice(where, [&] { return detail::resolvepath(name); });
  if (number < lowestnumber || number > highestnumber) fail(code::badfilenameornumber, where);
  if (findslot(number) != nullptr) fail(code::filealreadyopen, where);

  // Two numbers may read one file; writing conflicts with every other use of it.
  auto& host = host::current();
  bool writing = mode != host::openmode::input;
  auto identity = host.identity(path);
  for (const auto& open : slots) {
    if (open.inuse && (writing || open.output) && samefile(open, path, identity))
      fail(code::filealreadyopen, where);
  }

  auto handle = asservice(where, [&] { return host.open(path, mode); });
  slot& opened = slots[static_cast<std::size_t>(number)];
  opened = slot{};
  opened.inuse = true;
  opened.output = writing;
  opened.replacing = mode == host::openmode::replace;
  opened.path = std::move(path);
  opened.identity = host.identity(opened.path);
  opened.handle = handle;
}

}  // namespace

std::int16_t freefile() {
  for (std::int16_t number = lowestnumber; number <= highestnumber; ++number) {
    if (findslot(number) == nullptr) return number;
  }
  fail(code::toomanyfiles, "freefile");
}

void openinput(std::string_view name, std::int16_t number) {
  openfile(name, number, host::openmode::input, "openinput");
}

void openoutput(std::string_view name, std::int16_t number) {
  openfile(name, number, host::openmode::output, "openoutput");
}

void openreplace(std::string_view name, std::int16_t number) {
  openfile(name, number, host::openmode::replace, "openreplace");
}

void readvalue(std::int16_t number, text& variable) {
  constexpr const char* where = "readvalue";
  slot& file = readable(number, where);
  if (peek(file, where) == endofcontent) fail(code::pastend, where);
  int c = peek(file, where);
  while (c == ' ' || c == '\t' || c == '\n') {
    take(file, where);
    c = peek(file, where);
  }
  text value = c == '"' ? quotedfield(file, where) : plainfield(file, where);
  takeseparator(file, where);
  variable = std::move(value);
}

void readline(std::int16_t number, text& variable) {
  constexpr const char* where = "readline";
  slot& file = readable(number, where);
  if (peek(file, where) == endofcontent) fail(code::pastend, where);

  text line;
  for (;;) {
    int c = take(file, where);
    if (c == endofcontent || c == '\n') break;
    if (c == '\r') {
      takelinefeed(file, where);
      break;
    }
    if (c != 0) append(line, c, where);
  }
  variable = std::move(line);
}

bool atend(std::int16_t number) {
  constexpr const char* where = "atend";
  slot& file = slotinuse(number, where);
  if (file.output) fail(code::badfilemode, where);
  return peek(file, where) == endofcontent;
}

void writeline(std::int16_t number, std::string_view line) {
  constexpr const char* where = "writeline";
  slot& file = slotinuse(number, where);
  if (!file.output) fail(code::badfilemode, where);
  file.pending.append(line);
  file.pending.append("\r\n");
  if (file.pending.size() >= writechunk) flush(file, where);
}

void closefile(std::int16_t number) {
  constexpr const char* where = "closefile";
  slot* found = findslot(number);
  if (found == nullptr) return;
  // Whatever fails from here on, the file is closed and its number free.
  slot file = std::move(*found);
  *found = slot{};
  auto& host = host::current();
  if (!file.pending.empty()) {
    try {
      host.write(file.handle, file.pending.data(), file.pending.size());
    } catch (const failure& failed) {
      host.discard(file.handle);
      fail(failed.code, where);
    } catch (...) {
      // The program ends (a signal from outside): the handle is given up all the same.
      host.discard(file.handle);
      throw;
    }
  }
  asservice(where, [&] { host.close(file.handle); });
}

void closeall() {
  for (std::int16_t number = lowestnumber; number <= highestnumber; ++number) closefile(number);
}

void closeallquietly() noexcept {
  auto& host = host::current();
  for (auto& file : slots) {
    if (!file.inuse) continue;
    slot taken = std::move(file);
    file = slot{};
    // A replacement is abandoned: at an end like this its content may be short of what the
    // program meant to write, and the old file is whole. Plain files are written out.
    if (taken.replacing || !taken.output) {
      host.discard(taken.handle);
      continue;
    }
    try {
      if (!taken.pending.empty())
        host.write(taken.handle, taken.pending.data(), taken.pending.size());
    } catch (...) {
      host.discard(taken.handle);
      continue;
    }
    try {
      host.close(taken.handle);
    } catch (...) {
      // The handle is gone all the same; nothing is left to do at this end.
    }
  }
}

void writebatch(std::string_view name, std::string_view line) {
  openoutput(name, batchnumber);
  writeline(batchnumber, line);
  closefile(batchnumber);
}

}  // namespace toolkit
