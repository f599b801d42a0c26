// The keyboard choice and the remembered questions: each shows the value that its memory file
// remembers (or a built-in default), takes Enter/Y, N or Esc, and stores the answer again. A
// question absorbs every failure of its own; Esc ends the program from inside it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/text.h"

namespace toolkit {

// Choice states.
namespace choice {
inline constexpr std::int16_t undecided = 0;
inline constexpr std::int16_t keep = 1;
inline constexpr std::int16_t typenew = 2;
inline constexpr std::int16_t quit = -1;
}  // namespace choice

// Waits for Enter, Y, y (keep), N, n (type new) or Esc (quit); every other key rings a bell line.
void getchoice(std::int16_t& state);

// One screen line of a question: every piece but the last by printpart, the last by printline.
// "{value}" inside a piece stands for the value text at that moment.
using questionline = std::vector<std::string_view>;

// The constants of one remembered question.
struct question {
  std::string_view memoryfile;
  std::string_view builtindefault;
  std::vector<questionline> banner;      // printed before the memory file is read
  std::vector<questionline> beforewait;  // shown before the key wait
  std::vector<questionline> onnew;       // shown on N, before the typed line
  bool typedonlastline;                  // the last line of onnew is a part: typing follows it
  std::string_view onquit;               // printed on Esc before the program ends
  bool upcasebeforesaving;               // else the memory file keeps the letter case
  int blanklinesafter;                   // blank lines after saving
};

// The pattern that every question follows with its constants.
void askremembered(const question& q, text& value, std::int16_t& state);

// The questions of the three programs.
void asknetlist(text& path);
void askmodel(text& model, std::int16_t& state);
void askdrcprog(text& program, std::int16_t& state);
void askrules(text& rules, std::int16_t& state);
void asknlerules(text& rules, std::int16_t& state);
namespace drc {
void asklayout(text& layout, std::int16_t& state);
}
namespace extract {
void asklayout(text& layout, std::int16_t& state);
}

}  // namespace toolkit
