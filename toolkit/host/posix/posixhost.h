// The POSIX host: a terminal driven by termios and ANSI sequences, the file system through the
// system-call seam (syscalls.h), child programs by posix_spawn. Its state lives in the .cpp file
// of each group (terminal.cpp, files.cpp, programs.cpp), so that tests can derive from it and
// replace one group.
#pragma once

#include "host/host.h"

namespace toolkit::host {

class posixhost : public host {
 public:
  void openconsole() override;
  void closeconsole() noexcept override;
  void lendconsole() override;
  void reclaimconsole() override;
  bool outputisterminal() override;
  bool inputisterminal() override;
  bool sameterminal() override;
  bool beginreplies() override;
  void endreplies() noexcept override;
  screensize screen() override;
  void output(std::string_view bytes) override;
  void echo(std::string_view bytes) override;
  readresult input(char* buffer, std::size_t size, int timeoutms) override;
  void discardinput() override;
  void pause(int milliseconds) override;
  outsideend takeend() override;
  int endstatus(outsideend end) override;
  bool takeresize() override;
  [[noreturn]] void raiseend(outsideend end) override;
  void stop() override;
  void watchends() override;

  pathparts splitpath(const std::string& path) override;
  std::string joinpath(const pathparts& parts) override;
  std::string driveroot(char drive) override;
  std::string currentdirectory() override;
  std::vector<std::string> entries(const std::string& directory) override;
  entrykind kind(const std::string& path) override;
  std::optional<fileidentity> identity(const std::string& path) override;
  filehandle open(const std::string& path, openmode mode) override;
  std::size_t read(filehandle file, char* buffer, std::size_t size) override;
  void write(filehandle file, const char* bytes, std::size_t size) override;
  void close(filehandle file) override;
  void discard(filehandle file) noexcept override;

  std::optional<std::string> environment(const std::string& name) override;
  std::string programdirectory() override;
  std::string siblingprogram(const std::string& name) override;
  std::vector<std::string> programfolders() override;
  std::vector<std::string> programendings() override;
  bool isprogram(const std::string& path) override;
  int runchild(const std::string& program, const std::vector<std::string>& arguments) override;
  int runjob(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace toolkit::host
