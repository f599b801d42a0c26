// A file of any bytes read back by readline, readvalue and readlines, each checked against a
// model of the reading rules worked on the whole content at once. The first input byte repeats
// the rest (1 to 16 times), so that lines reach the text limit and cross the read buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scratchdirectory.h"
#include "toolkit/failure.h"
#include "toolkit/files.h"
#include "toolkit/linefiles.h"

namespace {

using namespace toolkit;

constexpr char ctrlz = 26;
constexpr std::string_view filename = "lines.txt";

void check(bool holds) {
  if (!holds) std::abort();
}

// One value or line of the model, or the code its read fails with.
struct expected {
  std::string value;
  std::int16_t failure = 0;
};

// Text that grows by the service's rule: a text past maxtextlength fails with 5.
struct growing {
  std::string value;
  bool toolong = false;
  void add(char c) {
    if (value.size() >= maxtextlength) toolong = true;
    if (!toolong) value.push_back(c);
  }
  expected result() const {
    return toolong ? expected{{}, code::illegalfunction} : expected{value};
  }
};

// The readable content: everything before the first Ctrl-Z.
std::string_view readable(std::string_view content) {
  return content.substr(0, content.find(ctrlz));
}

// A line ends at CR LF, CR or LF; NUL bytes are dropped.
std::vector<expected> modellines(std::string_view s) {
  std::vector<expected> lines;
  std::size_t i = 0;
  while (i < s.size()) {
    growing line;
    while (i < s.size()) {
      char c = s[i++];
      if (c == '\n') break;
      if (c == '\r') {
        if (i < s.size() && s[i] == '\n') ++i;
        break;
      }
      if (c != '\0') line.add(c);
    }
    lines.push_back(line.result());
    if (line.toolong) break;
  }
  return lines;
}

// A value: blanks, tabs and line feeds before it skipped; quoted up to the closing quote, or up to
// a comma or a carriage return (one right after a line feed does not end it), line feeds, carriage
// returns and NUL bytes dropped and trailing blanks cut. The comma or the line end behind it is
// taken with it.
std::vector<expected> modelvalues(std::string_view s) {
  std::vector<expected> values;
  std::size_t i = 0;
  auto at = [&](char c) { return i < s.size() && s[i] == c; };
  auto takeseparator = [&] {
    if (at(',')) {
      ++i;
    } else if (at('\r')) {
      ++i;
      if (at('\n')) ++i;
    }
  };
  while (i < s.size()) {
    while (at(' ') || at('\t') || at('\n')) ++i;
    growing value;
    if (at('"')) {
      ++i;
      while (i < s.size() && s[i] != '"') value.add(s[i++]);
      if (i < s.size()) ++i;
      while (at(' ')) ++i;
    } else {
      std::size_t blanks = 0;
      bool afterlinefeed = false;
      while (i < s.size() && s[i] != ',' && !(s[i] == '\r' && !afterlinefeed)) {
        char c = s[i++];
        afterlinefeed = c == '\n';
        if (c == '\n' || c == '\r' || c == '\0') continue;
        if (c == ' ') {
          ++blanks;
          continue;
        }
        for (; blanks > 0; --blanks) value.add(' ');
        value.add(c);
      }
    }
    values.push_back(value.result());
    if (value.toolong) break;
    takeseparator();
  }
  return values;
}

std::int16_t codeof(auto&& statement) {
  try {
    statement();
  } catch (const failure& failed) {
    return failed.code;
  }
  return 0;
}

// Reads the file with `read` (readline or readvalue) while the model has values, each checked,
// then checks that the file is at its end.
void readall(void (*read)(std::int16_t, text&), const std::vector<expected>& model) {
  openinput(filename, 1);
  for (const expected& want : model) {
    text got = "untouched";
    check(codeof([&] { read(1, got); }) == want.failure);
    if (want.failure != 0) break;
    check(got == want.value);
  }
  if (model.empty() || model.back().failure == 0) {
    check(atend(1));
    text got;
    check(codeof([&] { read(1, got); }) == code::pastend);
  }
  closefile(1);
}

void readwhole(const std::vector<expected>& model, readform form) {
  auto lines = std::make_unique<linearray>();
  constexpr std::int16_t unset = -7;
  std::int16_t count = unset;
  std::int16_t failed = codeof([&] { readlines(filename, count, *lines, form); });
  std::size_t wanted = std::min<std::size_t>(model.size(), linearray::last);
  if (model.empty()) {
    check(failed == code::pastend && count == unset);
  } else if (model[wanted - 1].failure != 0) {
    check(failed == model[wanted - 1].failure);
    check(count == (wanted == 1 ? unset : static_cast<std::int16_t>(wanted - 1)));
  } else {
    check(failed == 0);
    bool more = model.size() > linearray::last;
    check(count == (more && form == readform::keepopen ? -1 : static_cast<std::int16_t>(wanted)));
  }
  for (std::size_t i = 0; i < wanted && model[i].failure == 0; ++i)
    check((*lines)[static_cast<std::int16_t>(i + 1)] == model[i].value);
  closeallquietly();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static korax::fuzzing::scratchdirectory scratch;
  korax::fuzzing::workinginside inside(scratch);
  if (size == 0) return 0;
  std::string_view piece(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string content;
  for (int repeat = data[0] % 16; repeat >= 0; --repeat) content.append(piece);
  {
    std::ofstream file(scratch.root() / "LINES.TXT", std::ios::binary | std::ios::trunc);
    file << content;
  }
  std::string_view text = readable(content);
  const std::vector<expected> lines = modellines(text);
  readall(readline, lines);
  readall(readvalue, modelvalues(text));
  readwhole(lines, readform::close);
  readwhole(lines, readform::keepopen);
  return 0;
}
