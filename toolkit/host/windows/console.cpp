// The console group of the Windows host. Keys come from ReadConsoleInput with their virtual scan
// codes and are handed on as the sequences of an xterm (keys.h), which the portable key decoder
// reads on every host; the screen's sequences are carried out by consoleoutput. Ctrl-C and
// Ctrl-Break typed in the console are keys; a console that turns Ctrl-C into a control event
// even so (wine's on a terminal, where the terminal sends it as a signal) has it handed to the
// key reader as the same key. A close of the console, a logoff or shutdown, and a break sent
// from outside are recorded by the control handler and end the program in its orderly way at
// the next wait. The console modes found at the start are put back on every way out, a crash
// included.
#include <windows.h>

#include <atomic>
#include <string>

#include "host/windows/consoleoutput.h"
#include "host/windows/ends.h"
#include "host/windows/keys.h"
#include "host/windows/windowshost.h"
#include "toolkit/failure.h"

namespace toolkit::host {

std::atomic<bool> childrunning{false};

namespace {

// STATUS_CONTROL_C_EXIT, what cmd.exe reports for a program ended by a break.
constexpr int endedbybreak = static_cast<int>(0xC000013AU);

struct consolestate {
  bool open = false;
  bool inputconsole = false;
  bool outputconsole = false;
  DWORD inputmode = 0;
  DWORD outputmode = 0;
  windows::consoleoutput screen;
  windows::consoleoutput echoed;  // the console of the keyboard when the output goes elsewhere
  std::string pending;            // bytes made from keys or replies, not yet read
  screensize lastsize;
};

consolestate state;
std::atomic<int> recorded{0};   // an outsideend, as int
std::atomic<int> breakkeys{0};  // Ctrl-C keys that came as control events
HANDLE wake = nullptr;          // set when an end from outside or such a key is recorded

void makewake() {
  if (wake == nullptr) wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

HANDLE standardinput() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

HANDLE standardoutput() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

bool isconsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void record(outsideend end) {
  int none = static_cast<int>(outsideend::none);
  recorded.compare_exchange_strong(none, static_cast<int>(end));
  if (wake != nullptr) SetEvent(wake);
}

BOOL WINAPI controlhandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      // While a child runs, the keys are the child's to take, as system() has it.
      if (!childrunning) {
        ++breakkeys;
        if (wake != nullptr) SetEvent(wake);
      }
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (!childrunning) record(outsideend::interrupt);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      record(event == CTRL_CLOSE_EVENT ? outsideend::hangup : outsideend::terminate);
      // Returning ends the process at once; the program ends itself in its orderly way meanwhile
      // (raiseend), within the few seconds that the system gives.
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

void restoremodes() noexcept {
  if (state.inputconsole) SetConsoleMode(standardinput(), state.inputmode);
  if (state.outputconsole) SetConsoleMode(standardoutput(), state.outputmode);
}

LONG WINAPI oncrash(EXCEPTION_POINTERS*) {
  restoremodes();
  return EXCEPTION_CONTINUE_SEARCH;
}

void setrawmodes() {
  if (state.inputconsole) {
    DWORD raw = state.inputmode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                                      ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT);
    SetConsoleMode(standardinput(), raw | ENABLE_WINDOW_INPUT);
  }
}

// Reads the console's key events that are waiting and turns them into bytes.
void takeevents() {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputA(standardinput(), records, 64, &count)) return;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& event = records[i];
    if (event.EventType == KEY_EVENT) {
      windows::keybytes(event.Event.KeyEvent, state.pending);
    }
  }
}

// The Ctrl-C keys that came as control events, as the key's byte.
void takebreakkeys() {
  // Reset before the count is taken, so that a key that comes meanwhile sets it again.
  if (recorded == 0) ResetEvent(wake);
  for (int keys = breakkeys.exchange(0); keys > 0; --keys) state.pending += '\x03';
}

readresult handout(char* buffer, std::size_t size) {
  std::size_t count = std::min(size, state.pending.size());
  state.pending.copy(buffer, count);
  state.pending.erase(0, count);
  return {readstatus::data, count};
}

readresult readredirected(char* buffer, std::size_t size, int timeoutms) {
  HANDLE in = standardinput();
  if (GetFileType(in) == FILE_TYPE_PIPE && timeoutms >= 0) {
    // A pipe tells how much waits; a read would block past the time allowed.
    for (int waited = 0;; waited += 10) {
      DWORD available = 0;
      if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return {readstatus::ended};
      if (available > 0) break;
      if (recorded != 0) return {readstatus::interrupted};
      if (waited >= timeoutms) return {readstatus::timeout};
      WaitForSingleObject(wake, 10);
    }
  }
  DWORD got = 0;
  if (!ReadFile(in, buffer, static_cast<DWORD>(size), &got, nullptr) || got == 0)
    return {readstatus::ended};
  return {readstatus::data, got};
}

}  // namespace

void windowshost::openconsole() {
  makewake();
  state.inputconsole = isconsole(standardinput());
  state.outputconsole = isconsole(standardoutput());
  if (state.inputconsole) GetConsoleMode(standardinput(), &state.inputmode);
  if (state.outputconsole) GetConsoleMode(standardoutput(), &state.outputmode);
  state.open = true;
  state.screen.reset();
  state.lastsize = screen();
  SetUnhandledExceptionFilter(oncrash);
  SetConsoleCtrlHandler(controlhandler, TRUE);
  setrawmodes();
}

void windowshost::watchends() {
  makewake();
  SetConsoleCtrlHandler(controlhandler, TRUE);
}

// A Windows console stops no program from outside: no wait ever reports a stop.
void windowshost::stop() {}

// The end from outside recorded since it was last taken, for the wait for a child (programs.cpp).
outsideend recordedend() {
  return static_cast<outsideend>(recorded.load());
}

HANDLE endevent() {
  makewake();
  return wake;
}

void windowshost::closeconsole() noexcept {
  if (!state.open) return;
  state.open = false;
  restoremodes();
  SetConsoleCtrlHandler(controlhandler, FALSE);
}

void windowshost::lendconsole() {
  restoremodes();
  childrunning = true;
}

void windowshost::reclaimconsole() {
  childrunning = false;
  setrawmodes();
  state.screen.reset();
}

bool windowshost::outputisterminal() {
  return isconsole(standardoutput());
}

bool windowshost::inputisterminal() {
  return isconsole(standardinput());
}

bool windowshost::sameterminal() {
  return inputisterminal() && outputisterminal();
}

// The console answers its queries itself (consoleoutput), into the keys waiting to be read,
// whatever standard input is: there is nothing to switch to.
bool windowshost::beginreplies() {
  return outputisterminal();
}

void windowshost::endreplies() noexcept {}

void windowshost::echo(std::string_view bytes) {
  if (outputisterminal()) return;
  HANDLE console =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  if (isconsole(console)) {
    std::string replies;  // no query is echoed
    state.echoed.write(console, bytes, replies);
  }
  CloseHandle(console);
}

screensize windowshost::screen() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(standardoutput(), &info)) return {};
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

void windowshost::output(std::string_view bytes) {
  HANDLE out = standardoutput();
  if (isconsole(out)) {
    state.screen.write(out, bytes, state.pending);
    return;
  }
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) || put == 0)
      return;  // a closed pipe or a full disk: the screen text has nowhere to go
    bytes.remove_prefix(put);
  }
}

readresult windowshost::input(char* buffer, std::size_t size, int timeoutms) {
  makewake();
  if (recorded != 0) return {readstatus::interrupted};
  takebreakkeys();
  if (!state.pending.empty()) return handout(buffer, size);
  if (!isconsole(standardinput())) return readredirected(buffer, size, timeoutms);

  DWORD started = GetTickCount();
  for (;;) {
    DWORD wait = INFINITE;
    if (timeoutms >= 0) {
      DWORD spent = GetTickCount() - started;
      if (spent >= static_cast<DWORD>(timeoutms)) return {readstatus::timeout};
      wait = static_cast<DWORD>(timeoutms) - spent;
    }
    HANDLE waited[] = {wake, standardinput()};
    DWORD which = WaitForMultipleObjects(2, waited, FALSE, wait);
    if (recorded != 0) return {readstatus::interrupted};
    if (which == WAIT_OBJECT_0) {
      takebreakkeys();
      if (!state.pending.empty()) return handout(buffer, size);
      continue;
    }
    if (which == WAIT_TIMEOUT) return {readstatus::timeout};
    if (which != WAIT_OBJECT_0 + 1) return {readstatus::ended};
    takeevents();
    if (!state.pending.empty()) return handout(buffer, size);
  }
}

void windowshost::discardinput() {
  if (isconsole(standardinput())) FlushConsoleInputBuffer(standardinput());
  state.pending.clear();
}

void windowshost::pause(int milliseconds) {
  makewake();
  WaitForSingleObject(wake, static_cast<DWORD>(milliseconds));
}

outsideend windowshost::takeend() {
  auto taken = static_cast<outsideend>(recorded.exchange(0));
  if (wake != nullptr && breakkeys == 0) ResetEvent(wake);
  return taken;
}

int windowshost::endstatus(outsideend) {
  return endedbybreak;
}

bool windowshost::takeresize() {
  screensize now = screen();
  bool changed = now.columns != state.lastsize.columns || now.rows != state.lastsize.rows;
  state.lastsize = now;
  return changed;
}

void windowshost::raiseend(outsideend end) {
  ExitProcess(static_cast<UINT>(endstatus(end)));
}

}  // namespace toolkit::host
