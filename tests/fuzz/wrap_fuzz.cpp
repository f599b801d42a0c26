// korax1's wrap of any netlist, checked against a model of the wrap built as a new list: the
// title, the include of the model file, the subcircuit line, every other netlist line but comment
// or blank lines 2 and 3 (line 3 only after line 2) and the netlist's own .END, then .ENDS and
// .END. A wrap that does not fit the line array is refused with 9 and changes nothing. The first
// input byte chooses the count -1 of a netlist longer than the array; the model name comes next.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/failure.h"
#include "toolkit/linefiles.h"
#include "toolkit/text.h"
#include "wrap.h"

namespace {

using toolkit::linearray;

void check(bool holds) {
  if (!holds) std::abort();
}

std::string_view trimmed(std::string_view line) {
  std::size_t start = line.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

bool commentorblank(std::string_view line) {
  std::string_view rest = trimmed(line);
  return rest.empty() || rest.front() == '*' || rest.front() == '$' || rest.front() == ';';
}

bool endcard(std::string_view line) {
  std::string_view rest = trimmed(line);
  if (rest.size() < 4 || toolkit::upcase(rest.substr(0, 4)) != ".END") return false;
  return rest.size() == 4 || std::string_view(" \t$;").find(rest[4]) != std::string_view::npos;
}

std::vector<std::string> modelwrap(const std::vector<std::string>& netlist,
                                   std::string_view model) {
  std::size_t ownend = 0;  // index of the netlist's own .END, 0 for none
  for (std::size_t i = netlist.size(); i-- > 1;) {
    if (commentorblank(netlist[i])) continue;
    if (endcard(netlist[i])) ownend = i;
    break;
  }
  std::size_t first = 1;
  if (netlist.size() > 1 && commentorblank(netlist[1])) {
    first = 2;
    if (netlist.size() > 2 && commentorblank(netlist[2])) first = 3;
  }
  std::vector<std::string> wrapped{netlist[0], ".INC " + std::string(model), ".SUBCKT SS"};
  for (std::size_t i = first; i < netlist.size(); ++i)
    if (i != ownend) wrapped.push_back(netlist[i]);
  wrapped.push_back(".ENDS");
  wrapped.push_back(".END");
  return wrapped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool toolong = input.ConsumeBool();
  std::string model = input.ConsumeRandomLengthString(80);
  std::string rest = input.ConsumeRemainingBytesAsString();

  std::vector<std::string> netlist;
  for (std::size_t start = 0; netlist.size() < linearray::last;) {
    std::size_t end = rest.find('\n', start);
    netlist.push_back(rest.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  auto lines = std::make_unique<linearray>();
  for (std::size_t i = 0; i < netlist.size(); ++i)
    (*lines)[static_cast<std::int16_t>(i + 1)] = netlist[i];
  auto count = static_cast<std::int16_t>(toolong ? -1 : netlist.size());

  std::vector<std::string> wanted = modelwrap(netlist, model);
  bool fits = !toolong && wanted.size() <= linearray::last;
  try {
    std::int16_t n = korax1::wraplines(model, count, *lines);
    check(fits && n == static_cast<std::int16_t>(wanted.size()));
    for (std::size_t i = 0; i < wanted.size(); ++i)
      check((*lines)[static_cast<std::int16_t>(i + 1)] == wanted[i]);
  } catch (const toolkit::failure& failed) {
    check(!fits && failed.code == toolkit::code::subscript);
    for (std::size_t i = 0; i < netlist.size(); ++i)
      check((*lines)[static_cast<std::int16_t>(i + 1)] == netlist[i]);
  }
  return 0;
}
