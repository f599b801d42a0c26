// The DOS name rules, character by character as DOS copied a name into its full path.
#include "dosnames.h"

#include "toolkit/failure.h"
#include "toolkit/text.h"

namespace toolkit::dosnames {

namespace {

constexpr std::size_t namepart = 8;
constexpr std::size_t extensionpart = 3;

bool separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

splitname split(std::string_view name) {
  if (name.empty()) fail(code::badfilenameornumber, "name");
  splitname result;
  if (name.size() >= 2 && name[1] == ':') {
    char drive = upcase(name[0]);
    if (drive >= 'A' && drive <= 'Z') {
      result.drive = drive;
      name.remove_prefix(2);
    }
  }
  result.absolute = !name.empty() && separator(name.front());
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !separator(name[end])) ++end;
    if (end > start) result.components.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

bool forbidden(unsigned char character) {
  if (character < 32) return true;
  switch (character) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
    case '*':
    case '?':
      return true;
    default:
      return false;
  }
}

void checkcharacters(std::string_view component) {
  for (char c : component) {
    if (forbidden(static_cast<unsigned char>(c))) fail(code::badfilename, "name");
  }
}

std::optional<std::string> shape(std::string_view component) {
  if (component.empty() || component.front() == '.') return std::nullopt;
  if (component.find("...") != std::string_view::npos) return std::nullopt;
  std::string shaped;
  bool dotted = false;
  std::size_t namelength = 0;
  std::size_t extensionlength = 0;
  for (char c : component) {
    if (forbidden(static_cast<unsigned char>(c))) return std::nullopt;
    if (c == '.') {
      if (dotted) return std::nullopt;
      dotted = true;
      shaped.push_back('.');
      continue;
    }
    if (!dotted && namelength == namepart) {
      dotted = true;
      shaped.push_back('.');
    }
    if (!dotted) {
      shaped.push_back(c);
      ++namelength;
    } else if (extensionlength < extensionpart) {
      shaped.push_back(c);
      ++extensionlength;
    }
  }
  if (shaped.back() == '.') shaped.pop_back();
  return shaped;
}

std::string dosform(std::string_view component) {
  auto shaped = shape(component);
  if (!shaped) fail(code::badfilename, "name");
  return upcase(*shaped);
}

std::size_t fullpathlength(const std::vector<std::string>& components) {
  std::size_t length = 3;  // "C:\"
  for (std::size_t i = 0; i < components.size(); ++i) {
    length += components[i].size() + (i > 0 ? 1 : 0);
  }
  return length;
}

}  // namespace toolkit::dosnames
