// The fault-injecting host: each wrapped operation asks the plan first, then does the real work.
#include "faultyhost.h"

#include "toolkit/failure.h"

namespace e2e {

using namespace toolkit::host;

void faultyhost::check(const char* operation, std::string_view path) {
  if (std::int16_t code = plan_.check(operation, path); code != 0) toolkit::fail(code, operation);
}

std::string faultyhost::pathof(filehandle file) const {
  auto found = paths_.find(file);
  return found == paths_.end() ? std::string() : found->second;
}

std::string faultyhost::currentdirectory() {
  check("currentdirectory", "");
  return forwardinghost::currentdirectory();
}

std::vector<std::string> faultyhost::entries(const std::string& directory) {
  check("entries", directory);
  return forwardinghost::entries(directory);
}

entrykind faultyhost::kind(const std::string& path) {
  check("kind", path);
  return forwardinghost::kind(path);
}

std::optional<fileidentity> faultyhost::identity(const std::string& path) {
  check("identity", path);
  return forwardinghost::identity(path);
}

filehandle faultyhost::open(const std::string& path, openmode mode) {
  check("open", path);
  filehandle file = forwardinghost::open(path, mode);
  paths_[file] = path;
  return file;
}

std::size_t faultyhost::read(filehandle file, char* buffer, std::size_t size) {
  check("read", pathof(file));
  return forwardinghost::read(file, buffer, size);
}

void faultyhost::write(filehandle file, const char* bytes, std::size_t size) {
  check("write", pathof(file));
  forwardinghost::write(file, bytes, size);
}

void faultyhost::close(filehandle file) {
  std::string path = pathof(file);
  paths_.erase(file);
  if (std::int16_t code = plan_.check("close", path); code != 0) {
    // The handle is gone after a failed close, as after a real one.
    forwardinghost::discard(file);
    toolkit::fail(code, "close");
  }
  forwardinghost::close(file);
}

void faultyhost::discard(filehandle file) noexcept {
  paths_.erase(file);
  forwardinghost::discard(file);
}

int faultyhost::runchild(const std::string& program, const std::vector<std::string>& arguments) {
  check("runchild", program);
  return forwardinghost::runchild(program, arguments);
}

int faultyhost::runjob(const std::string& program, const std::vector<std::string>& arguments) {
  check("runchild", program);
  return forwardinghost::runjob(program, arguments);
}

}  // namespace e2e
