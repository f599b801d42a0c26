// The DOS name rules and the path resolution on any name, in a scratch directory that holds
// entries the rules must choose among (two spellings of one batch file, two long names of one 8.3
// form). Checked: the 8.3 form is a name of that form and stays as it is when shaped again; a
// component reaches the same entry of a listing whatever its letter case; a relative name within
// the scratch directory resolves to the same path (or fails with the same code) in any letter
// case; every refusal has a code of the rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dosnames.h"
#include "pathresolver.h"
#include "scratchdirectory.h"
#include "toolkit/failure.h"
#include "toolkit/text.h"

namespace {

using namespace toolkit;

void check(bool holds) {
  if (!holds) std::abort();
}

std::string lowercase(std::string_view value) {
  std::string lower(value);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool isshortform(const std::string& shaped) {
  std::size_t dot = shaped.find('.');
  std::string_view name = std::string_view(shaped).substr(0, dot);
  std::size_t extension = dot == std::string::npos ? 0 : shaped.size() - dot - 1;
  return !name.empty() && name.size() <= 8 && extension <= 3 &&
         shaped.find('.', dot == std::string::npos ? dot : dot + 1) == std::string::npos &&
         std::none_of(shaped.begin(), shaped.end(),
                      [](char c) { return dosnames::forbidden(static_cast<unsigned char>(c)); });
}

void checkshape(std::string_view component) {
  auto shaped = dosnames::shape(component);
  std::string dos;
  bool refused = false;
  try {
    dos = dosnames::dosform(component);
  } catch (const failure& failed) {
    check(failed.code == code::badfilename);
    refused = true;
  }
  check(refused == !shaped.has_value());
  if (!shaped) return;
  check(isshortform(*shaped));
  check(dosnames::shape(*shaped) == shaped);
  check(dos == upcase(*shaped));
}

void checkmatch(const std::vector<std::string>& names, std::string_view component) {
  std::string found = detail::matchentry(names, component);
  check(found.empty() || std::find(names.begin(), names.end(), found) != names.end());
  check(detail::matchentry(names, upcase(component)) == found);
  check(detail::matchentry(names, lowercase(component)) == found);
}

struct resolution {
  std::string path;
  std::int16_t failure = 0;
  bool operator==(const resolution&) const = default;
};

resolution resolve(std::string_view name) {
  try {
    return {detail::resolvepath(name)};
  } catch (const failure& failed) {
    check(failed.code == code::badfilenameornumber || failed.code == code::badfilename ||
          failed.code == code::deviceunavailable || failed.code == code::disknotready);
    return {{}, failed.code};
  }
}

// A name that stays inside the scratch directory, whose listings no one else changes.
bool staysinside(std::string_view name) {
  try {
    auto split = dosnames::split(name);
    if (split.absolute || (split.drive != 0 && split.drive != 'C')) return false;
    return std::none_of(split.components.begin(), split.components.end(),
                        [](const std::string& component) { return component == ".."; });
  } catch (const failure&) {
    return true;
  }
}

const korax::fuzzing::scratchdirectory& scratchwithentries() {
  namespace fs = std::filesystem;
  static korax::fuzzing::scratchdirectory scratch;
  fs::create_directory(scratch.root() / "Project");
  fs::create_directory(scratch.root() / "Project" / "SIM");
  for (const char* name : {"K_ORAX2.BAT", "K_orax2.bat", "test.lay", "longfilename.txt",
                           "longfileother.txt", "Project/amp_stage1.net", "Project/SIM/amp.cir"})
    std::ofstream(scratch.root() / name) << "x\r\n";
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korax::fuzzing::scratchdirectory& scratch = scratchwithentries();
  korax::fuzzing::workinginside inside(scratch);

  FuzzedDataProvider input(data, size);
  std::string name = input.ConsumeRandomLengthString(300);
  std::vector<std::string> listing;
  while (input.remaining_bytes() > 0) listing.push_back(input.ConsumeRandomLengthString(40));

  checkshape(name);
  checkmatch(listing, name);
  for (const auto& entry : listing) check(equalignoringcase(entry, upcase(entry)));

  resolution asked = resolve(name);
  if (staysinside(name)) {
    check(resolve(upcase(name)) == asked);
    check(resolve(lowercase(name)) == asked);
  }
  return 0;
}
