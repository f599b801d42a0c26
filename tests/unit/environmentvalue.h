// A test's own value of an environment variable, put back as it was when the scope ends.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace toolkit::testing {

// Sets an environment variable for one scope and puts the old value back.
class environmentvalue {
 public:
  environmentvalue(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~environmentvalue() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  environmentvalue(const environmentvalue&) = delete;
  environmentvalue& operator=(const environmentvalue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace toolkit::testing
