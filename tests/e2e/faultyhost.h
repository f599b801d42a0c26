// The host of the test builds (korax1-faulty, korax2-faulty, korax3-faulty): the platform's host,
// except that the operations named in its fault plan fail with the plan's run-time error code,
// as toolkit::failure{code, operation}. The product never uses it.
#pragma once

#include <map>
#include <string>

#include "faultrules.h"
#include "host/forwardinghost.h"

namespace e2e {

class faultyhost : public toolkit::host::forwardinghost {
 public:
  explicit faultyhost(faultplan plan) : plan_(std::move(plan)) {}

  std::string currentdirectory() override;
  std::vector<std::string> entries(const std::string& directory) override;
  toolkit::host::entrykind kind(const std::string& path) override;
  std::optional<toolkit::host::fileidentity> identity(const std::string& path) override;
  toolkit::host::filehandle open(const std::string& path, toolkit::host::openmode mode) override;
  std::size_t read(toolkit::host::filehandle file, char* buffer, std::size_t size) override;
  void write(toolkit::host::filehandle file, const char* bytes, std::size_t size) override;
  void close(toolkit::host::filehandle file) override;
  void discard(toolkit::host::filehandle file) noexcept override;
  // Both starts are the operation runchild of the plan.
  int runchild(const std::string& program, const std::vector<std::string>& arguments) override;
  int runjob(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  // Fails when the plan says so; `operation` is a literal, kept by the failure.
  void check(const char* operation, std::string_view path);
  std::string pathof(toolkit::host::filehandle file) const;

  faultplan plan_;
  std::map<toolkit::host::filehandle, std::string> paths_;
};

}  // namespace e2e
