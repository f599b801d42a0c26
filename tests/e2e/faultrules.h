// The faults that a test build's host injects, as a test asks for them in the environment
// variable KORAX_TEST_FAULT of that build (the product has no such switch):
//   KORAX_TEST_FAULT=rule[;rule...]     rule = operation:name:code[:call]
// operation  a host operation: open, read, write, close, runchild, entries, kind, identity,
//            currentdirectory
// name       the last component of the path the operation works on (for read, write and close
//            the path of the open file), without regard to letter case; * for any
// code       the run-time error code the operation fails with, 1 to 255
// call       only that matching call fails (1 = the first); without it, every matching call
// Example: KORAX_TEST_FAULT=open:K_ORAX2.BAT:53
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct faultrule {
  std::string operation;
  std::string name;
  std::int16_t code = 0;
  int call = 0;  // 0: every matching call
  int seen = 0;  // matching calls so far
};

class faultplan {
 public:
  faultplan() = default;
  // Throws std::invalid_argument naming the rule that is not understood.
  static faultplan parse(std::string_view text);

  // The code this call fails with, 0 when it goes through. Counts the call.
  std::int16_t check(std::string_view operation, std::string_view path);
  bool empty() const { return rules_.empty(); }
  const std::vector<faultrule>& rules() const { return rules_; }

 private:
  std::vector<faultrule> rules_;
};

}  // namespace e2e
