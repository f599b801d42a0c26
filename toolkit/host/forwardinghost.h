// A host that hands every call on to another, the platform's own unless told otherwise: the base
// of the test hosts, which replace one group of calls and leave the rest to the real host on
// whatever platform the tests run.
#pragma once

#include <cstdlib>

#include "host/host.h"

namespace toolkit::host {

class forwardinghost : public host {
 public:
  explicit forwardinghost(host& inner = platform()) : inner_(inner) {}

  void openconsole() override { inner_.openconsole(); }
  void closeconsole() noexcept override { inner_.closeconsole(); }
  void lendconsole() override { inner_.lendconsole(); }
  void reclaimconsole() override { inner_.reclaimconsole(); }
  bool outputisterminal() override { return inner_.outputisterminal(); }
  bool inputisterminal() override { return inner_.inputisterminal(); }
  bool sameterminal() override { return inner_.sameterminal(); }
  bool beginreplies() override { return inner_.beginreplies(); }
  void endreplies() noexcept override { inner_.endreplies(); }
  screensize screen() override { return inner_.screen(); }
  void output(std::string_view bytes) override { inner_.output(bytes); }
  void echo(std::string_view bytes) override { inner_.echo(bytes); }
  readresult input(char* buffer, std::size_t size, int timeoutms) override {
    return inner_.input(buffer, size, timeoutms);
  }
  void discardinput() override { inner_.discardinput(); }
  void pause(int milliseconds) override { inner_.pause(milliseconds); }
  outsideend takeend() override { return inner_.takeend(); }
  int endstatus(outsideend end) override { return inner_.endstatus(end); }
  bool takeresize() override { return inner_.takeresize(); }
  void stop() override { inner_.stop(); }
  void watchends() override { inner_.watchends(); }
  [[noreturn]] void raiseend(outsideend end) override {
    inner_.raiseend(end);
    std::abort();  // never reached: the compiler does not carry noreturn through a virtual call
  }

  pathparts splitpath(const std::string& path) override { return inner_.splitpath(path); }
  std::string joinpath(const pathparts& parts) override { return inner_.joinpath(parts); }
  std::string driveroot(char drive) override { return inner_.driveroot(drive); }
  std::string currentdirectory() override { return inner_.currentdirectory(); }
  std::vector<std::string> entries(const std::string& directory) override {
    return inner_.entries(directory);
  }
  entrykind kind(const std::string& path) override { return inner_.kind(path); }
  std::optional<fileidentity> identity(const std::string& path) override {
    return inner_.identity(path);
  }
  filehandle open(const std::string& path, openmode mode) override {
    return inner_.open(path, mode);
  }
  std::size_t read(filehandle file, char* buffer, std::size_t size) override {
    return inner_.read(file, buffer, size);
  }
  void write(filehandle file, const char* bytes, std::size_t size) override {
    inner_.write(file, bytes, size);
  }
  void close(filehandle file) override { inner_.close(file); }
  void discard(filehandle file) noexcept override { inner_.discard(file); }

  std::optional<std::string> environment(const std::string& name) override {
    return inner_.environment(name);
  }
  std::string programdirectory() override { return inner_.programdirectory(); }
  std::string siblingprogram(const std::string& name) override {
    return inner_.siblingprogram(name);
  }
  std::vector<std::string> programfolders() override { return inner_.programfolders(); }
  std::vector<std::string> programendings() override { return inner_.programendings(); }
  bool isprogram(const std::string& path) override { return inner_.isprogram(path); }
  int runchild(const std::string& program, const std::vector<std::string>& arguments) override {
    return inner_.runchild(program, arguments);
  }
  int runjob(const std::string& program, const std::vector<std::string>& arguments) override {
    return inner_.runjob(program, arguments);
  }

 private:
  host& inner_;
};

}  // namespace toolkit::host
