// A fake terminal for the unit tests: a host whose terminal group is replaced by queued key bytes
// and captured output; the file and program groups stay the platform's real ones.
//
// How to use it (the interface is kept stable for every test file):
//
//   toolkit::testing::fakeconsole console;          // installs itself as the host in use
//   console.type("N");                               // one read of key bytes
//   console.type("abc\r");
//   askrules(value, choice);
//   EXPECT_EQ(console.transcript(), "Input the design rules\n...");
//
// - By default neither input nor output is a terminal: the output is the plain transcript (text
//   with "\n" line ends, no escape sequences, no bell) and the input bytes are the keys, one byte
//   one key, LF, CR and CR LF one Enter. `fakeconsole(fakeconsole::terminal)` acts as a terminal
//   both ways; `setinputterminal` and `setoutputterminal` choose each side alone.
// - Each `type` call arrives as one read. `pausetyping()` puts a gap between two reads: a read
//   with a time limit (the lone-Esc timeout) sees nothing there, a read without one skips it, and
//   `discardinput` drops what was typed before the first gap. `sendsignal` makes an end from
//   outside (hangup, interrupt, terminate) arrive when the reads reach that point; `sendstop` a
//   stop from outside, which the next wait without a time limit reports, and which `stop` then
//   carries out: the shell's words meanwhile are written on the terminal, and the program goes
//   on (`stops()`, `lentatstop()` tell what it saw).
// - Running out of queued input is ended input, so a test never hangs.
// - In terminal output mode a small terminal interpreter follows the output. It knows exactly
//   the sequences of escapes.h, and any other sequence fails the test. `row(n)` is the text
//   of screen row n (trailing blanks dropped), `cursor()` where the cursor stands, `bells()` how
//   often the bell sounded. The terminal answers cursor position and device attribute queries
//   as a real one does, unless `answerqueries(false)`.
// - The destructor puts back the host that was in use before (the platform's own, or an outer
//   fake) and forgets the console state.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/forwardinghost.h"

namespace toolkit::testing {

struct position {
  int row = 1;
  int column = 1;
  bool operator==(const position&) const = default;
};

class fakeconsole : public toolkit::host::forwardinghost {
 public:
  enum mode { plain, terminal };
  // What `raiseend` throws, since a test cannot let the process die.
  struct raised {
    toolkit::outsideend end;
  };

  explicit fakeconsole(mode both = plain, toolkit::host::screensize size = {});
  ~fakeconsole() override;
  fakeconsole(const fakeconsole&) = delete;
  fakeconsole& operator=(const fakeconsole&) = delete;

  // --- what the test does
  void type(std::string_view bytes);
  void pausetyping();
  void sendsignal(toolkit::outsideend end);
  void sendstop(std::string_view shellwrites);
  // An end from outside that has come already, as the host records it, whether or not anything
  // reads.
  void recordsignal(toolkit::outsideend end) { signal_ = end; }
  void setinputterminal(bool isterminal);
  void setoutputterminal(bool isterminal);
  // The terminal changes its size; the program hears of it by takeresize.
  void resize(toolkit::host::screensize size);
  void answerqueries(bool answer) { answerqueries_ = answer; }

  // --- what the test sees
  const std::string& output() const { return output_; }
  // What was shown on the keyboard's terminal besides the output.
  const std::string& echoed() const { return echoed_; }
  // The plain transcript (plain output mode): everything written, as it was written.
  const std::string& transcript() const { return output_; }
  void clearoutput() { output_.clear(); }
  std::string row(int number) const;
  std::vector<std::string> rows() const;
  position cursor() const { return {cursorrow_, cursorcolumn_}; }
  int bells() const { return bells_; }
  // The scroll region as the terminal holds it now (the whole screen when none is set).
  int regiontop() const { return top_; }
  int regionbottom() const { return bottom_; }
  bool consoleopen() const { return open_; }
  bool consolelent() const { return lent_; }
  int discards() const { return discards_; }
  int pausedms() const { return pausedms_; }
  int stops() const { return stops_; }
  // The console was given back at every stop.
  bool lentatstop() const { return lentatstop_; }
  // Queued input bytes not read yet (gaps and signals left out).
  std::string unread() const;

  // --- the terminal group of the host
  void openconsole() override;
  void closeconsole() noexcept override;
  void lendconsole() override;
  void reclaimconsole() override;
  bool outputisterminal() override { return outputterminal_; }
  bool inputisterminal() override { return inputterminal_; }
  bool sameterminal() override { return inputterminal_ && outputterminal_; }
  // No controlling terminal to read replies from: the fake never opens the real one.
  bool beginreplies() override { return false; }
  void endreplies() noexcept override {}
  void echo(std::string_view bytes) override { echoed_ += bytes; }
  toolkit::host::screensize screen() override;
  void output(std::string_view bytes) override;
  toolkit::host::readresult input(char* buffer, std::size_t size, int timeoutms) override;
  void discardinput() override;
  void pause(int milliseconds) override { pausedms_ += milliseconds; }
  toolkit::outsideend takeend() override;
  bool takeresize() override;
  [[noreturn]] void raiseend(toolkit::outsideend end) override;
  void stop() override;

 private:
  struct chunk {
    enum kind { bytes, gap, signal, stop } what;
    std::string data;
    toolkit::outsideend end = toolkit::outsideend::none;
  };

  void interpret(unsigned char byte);
  void control(std::string_view sequence);
  void linefeed();
  void scrollup(int top, int bottom);
  void answer(std::string_view reply);

  toolkit::host::host* previous_;
  std::deque<chunk> queued_;
  std::string output_;
  std::string echoed_;
  bool inputterminal_;
  bool outputterminal_;
  bool answerqueries_ = true;
  toolkit::host::screensize size_;
  bool resized_ = false;
  toolkit::outsideend signal_ = toolkit::outsideend::none;
  bool open_ = false;
  bool lent_ = false;
  int discards_ = 0;
  int pausedms_ = 0;
  int stops_ = 0;
  bool lentatstop_ = true;
  std::string shellwrites_;

  // The interpreted terminal.
  std::vector<std::string> cells_;
  int cursorrow_ = 1;
  int cursorcolumn_ = 1;
  bool wrapnext_ = false;
  int top_ = 1;
  int bottom_ = 25;
  position saved_;
  int bells_ = 0;
  std::string sequence_;
};

}  // namespace toolkit::testing
