// The only door to the operating system. The portable services reach the terminal, the file
// system and child programs through `current()`; each platform implements `host` in a folder of
// its own (posix/, windows/), and the build compiles the one of its platform. Operations that
// fail throw toolkit::failure with the run-time error code that the platform's one translator
// chose for the host's error. Nothing above this door knows a host's path syntax, its signals or
// its program files: the host states them here in its own terms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/failure.h"

namespace toolkit::host {

// The DOS text screen: the layout of output that goes to no terminal, and the size taken where a
// terminal tells none.
inline constexpr int doscolumns = 80;
inline constexpr int dosrows = 25;

struct screensize {
  int columns = doscolumns;
  int rows = dosrows;
};

enum class readstatus {
  data,         // at least one byte arrived
  timeout,      // nothing within the time allowed
  ended,        // the input has ended (end of a redirected file, a hung-up terminal)
  interrupted,  // an end from outside is waiting to be taken (takeend)
  resized,      // a wait without a time limit: the terminal changed its size meanwhile
  stopped,      // a wait without a time limit: a stop from outside came, to be taken (stop)
};

struct readresult {
  readstatus status;
  std::size_t count = 0;
};

enum class entrykind { missing, file, directory, other };

// The same file on disk, whatever name reached it.
struct fileidentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const fileidentity&) const = default;
};

enum class openmode {
  input,    // read only
  output,   // write in place: an existing file is truncated, a missing one created
  replace,  // write a new file beside the old one; close() puts it in place atomically
};

using filehandle = int;

// A host path taken apart: the root it starts from, as the host writes it ("" for the one root of
// POSIX, "C:" for a drive), and its components, none empty. joinpath also takes a folder's host
// path as the root, to name entries inside it.
struct pathparts {
  std::string root;
  std::vector<std::string> components;
};

class host {
 public:
  virtual ~host() = default;

  // --- terminal and keyboard
  // Takes the console over at program start: raw keys without signals, the printing area.
  virtual void openconsole() = 0;
  // Gives the console back exactly as it was found. Safe to call more than once; never throws.
  virtual void closeconsole() noexcept = 0;
  // Lends the terminal to a child program in the user's normal mode, and takes it back.
  virtual void lendconsole() = 0;
  virtual void reclaimconsole() = 0;
  // Standard output is a terminal that takes escape sequences (not a file, a pipe or a dumb
  // terminal).
  virtual bool outputisterminal() = 0;
  virtual bool inputisterminal() = 0;
  // Input and output are the same terminal, so that it can be asked where its cursor is.
  virtual bool sameterminal() = 0;
  // When standard input is not the terminal of the output (answers piped in), the replies to a
  // query written to the output are read from the controlling terminal instead: `beginreplies`
  // puts it in raw mode and makes `input` read from it, false when there is no such terminal;
  // `endreplies` gives its modes back and `input` reads standard input again.
  virtual bool beginreplies() = 0;
  virtual void endreplies() noexcept = 0;
  // The terminal's size as it is now; the DOS screen when the output is not a terminal.
  virtual screensize screen() = 0;
  // Writes bytes to standard output as they are, all of them.
  virtual void output(std::string_view bytes) = 0;
  // Writes bytes to the terminal of the keyboard, for showing what is typed when standard
  // output goes elsewhere (a pipe to a log); nothing when there is no way to write to it or it
  // cannot take escape sequences.
  virtual void echo(std::string_view bytes) = 0;
  // Waits up to `timeoutms` milliseconds (negative: without limit) for input bytes, blocking in
  // the kernel, and reads what is there, up to `size` bytes.
  virtual readresult input(char* buffer, std::size_t size, int timeoutms) = 0;
  // Drops the keys typed ahead.
  virtual void discardinput() = 0;
  virtual void pause(int milliseconds) = 0;
  // An end from outside that has been recorded (none when none), taken once.
  virtual outsideend takeend() = 0;
  // The exit status that the caller of a program ended so from outside sees.
  virtual int endstatus(outsideend end) = 0;
  // True once after the terminal changed its size.
  virtual bool takeresize() = 0;
  // Ends the process as that end from outside asked, once the console has been given back, so
  // that its caller sees it so ended.
  [[noreturn]] virtual void raiseend(outsideend end) = 0;
  // Stops the program as a stop from outside asked, the console given back before, and returns
  // once it is continued; the console is then to be taken again and the screen drawn anew.
  virtual void stop() = 0;
  // Records the ends from outside from now on without taking the console over, for a program
  // that leaves the terminal as it finds it: a wait for its child then passes the end on to the
  // child and ends the program so, instead of leaving the child behind.
  virtual void watchends() = 0;

  // --- files
  // The host's path form. `splitpath` takes an absolute host path apart, `joinpath` puts one
  // together again; joinpath(splitpath(p)) names the file p names.
  virtual pathparts splitpath(const std::string& path) = 0;
  virtual std::string joinpath(const pathparts& parts) = 0;
  // The host root that a DOS drive letter ('A' to 'Z', 0 for the current drive) stands for, as
  // pathparts::root has it; 68 when there is no such drive, 71 when it holds no readable disk.
  virtual std::string driveroot(char drive) = 0;
  // The current directory as an absolute host path; 68 when it cannot be read.
  virtual std::string currentdirectory() = 0;
  // The names in a directory, "." and ".." left out, in byte order; none when it cannot be
  // listed.
  virtual std::vector<std::string> entries(const std::string& directory) = 0;
  virtual entrykind kind(const std::string& path) = 0;
  virtual std::optional<fileidentity> identity(const std::string& path) = 0;
  virtual filehandle open(const std::string& path, openmode mode) = 0;
  // Reads up to `size` bytes; 0 at the end of the file.
  virtual std::size_t read(filehandle file, char* buffer, std::size_t size) = 0;
  virtual void write(filehandle file, const char* bytes, std::size_t size) = 0;
  // Closes the file; a replacement is synced and put in place of the old file here. The handle
  // is gone afterwards even when this fails.
  virtual void close(filehandle file) = 0;
  // Closes without putting a replacement in place (the old file stays); never throws.
  virtual void discard(filehandle file) noexcept = 0;

  // --- programs
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  // The folder that holds the running program.
  virtual std::string programdirectory() = 0;
  // The host path of the program `name` (no extension) installed beside the running one.
  virtual std::string siblingprogram(const std::string& name) = 0;
  // The folders a command name is looked up in, in order: PATH as the host reads it (an empty
  // entry is the current directory), the host's usual folders when it is unset.
  virtual std::vector<std::string> programfolders() = 0;
  // The endings a command name may leave out, in the order they are tried: "" alone where a
  // program file is named in full, the executable extensions where the name may omit them.
  virtual std::vector<std::string> programendings() = 0;
  // True for a file that runchild can start.
  virtual bool isprogram(const std::string& path) = 0;
  // Starts the program with the arguments (argv[1] onward) and the parent's environment and
  // waits for it; its exit status. 5 when it cannot be started, 7 for lack of memory.
  virtual int runchild(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Runs the program as runchild does, as a job of its own, the way a shell runs a command: the
  // keys and the interrupt typed reach the job and not this program, a stop of the job stops
  // this program with it, and an end from outside reaches every program that the job started,
  // which gets a short grace and is then ended; the end comes only after all of them have gone.
  // For the tool that a step program or korax4 runs; the programs of a batch line that the
  // interpreter runs are its job's too (runchild).
  virtual int runjob(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// The host in use: the platform's own unless a test put another in its place.
host& current();
void use(host& replacement);

// The platform's own host.
host& platform();

}  // namespace toolkit::host
