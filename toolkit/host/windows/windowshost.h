// The Windows host: the console through the console API (the screen's text sequences carried out
// by consoleoutput.h, the keys of ReadConsoleInput turned into the sequences the key decoder
// reads), files through the Win32 calls with one error translator (errors.h), real drive
// letters, and child programs by CreateProcess. The state of each group lives in its .cpp file.
#pragma once

#include "host/host.h"

namespace toolkit::host {

// One word of a command line that cmd reads, reaching the program or batch file it starts as
// that one word (a batch file as its %1...): quoted when it holds cmd's syntax (cmdsyntax.h).
// On a command line, unlike in a batch file, %% is no escape: each % goes in as %%cd:~,%
// instead, a literal % and an empty piece of the current folder's name, so that no %NAME% is
// ever whole. 5: the word holds a double quote, which cmd carries inside no word.
std::string cmdword(const std::string& word);

class windowshost : public host {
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

 private:
  std::string batchinterpreter();
};

}  // namespace toolkit::host
