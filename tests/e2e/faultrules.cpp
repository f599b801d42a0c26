// Reading and applying the injected faults of a test build.
#include "faultrules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

#include "toolkit/text.h"

namespace e2e {

namespace {

constexpr std::array<std::string_view, 9> operations = {"open",  "read",     "write",
                                                        "close", "runchild", "entries",
                                                        "kind",  "identity", "currentdirectory"};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool number(std::string_view text, int low, int high, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

std::string_view lastcomponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto at = path.rfind('/');
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

}  // namespace

faultplan faultplan::parse(std::string_view text) {
  faultplan plan;
  for (auto rule : split(text, ';')) {
    if (rule.empty()) continue;
    auto fields = split(rule, ':');
    int code = 0;
    int call = 0;
    bool known = std::find(operations.begin(), operations.end(), fields[0]) != operations.end();
    if (!known || (fields.size() != 3 && fields.size() != 4) || fields[1].empty() ||
        !number(fields[2], 1, 255, code) ||
        (fields.size() == 4 && !number(fields[3], 1, 1000000, call)))
      throw std::invalid_argument("fault rule not understood: " + std::string(rule));
    plan.rules_.push_back(
        {std::string(fields[0]), std::string(fields[1]), static_cast<std::int16_t>(code), call});
  }
  return plan;
}

std::int16_t faultplan::check(std::string_view operation, std::string_view path) {
  std::int16_t code = 0;
  for (auto& rule : rules_) {
    if (rule.operation != operation) continue;
    if (rule.name != "*" && !toolkit::equalignoringcase(rule.name, lastcomponent(path))) continue;
    ++rule.seen;
    if (code == 0 && (rule.call == 0 || rule.call == rule.seen)) code = rule.code;
  }
  return code;
}

}  // namespace e2e
