// The keyboard choice and the remembered questions: one pattern, seven sets of constants.
#include "toolkit/questions.h"

#include "keytable.h"
#include "toolkit/console.h"
#include "toolkit/failure.h"
#include "toolkit/files.h"
#include "toolkit/keyboard.h"
#include "toolkit/program.h"

namespace toolkit {

namespace {

constexpr std::string_view valuemark = "{value}";

text fillin(std::string_view piece, const text& value) {
  auto at = piece.find(valuemark);
  if (at == std::string_view::npos) return text(piece);
  return join({piece.substr(0, at), value, piece.substr(at + valuemark.size())});
}

// Every piece but the last by printpart, the last by printline; an empty line is a blank line.
// With `endwithpart` the very last piece of the last line stays open for typing behind it.
void show(const std::vector<questionline>& lines, const text& value, bool endwithpart = false) {
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const auto& pieces = lines[l];
    if (pieces.empty()) {
      printline("");
      continue;
    }
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      bool lastpiece = p + 1 == pieces.size();
      bool open = lastpiece && endwithpart && l + 1 == lines.size();
      if (lastpiece && !open) {
        printline(fillin(pieces[p], value));
      } else {
        printpart(fillin(pieces[p], value));
      }
    }
  }
}

void save(const question& q, std::int16_t number, const text& value, const skipscope& skip) {
  skip([&] { openoutput(q.memoryfile, number); });
  skip([&] { writeline(number, value); });
  skip([&] { closefile(number); });
}

// The value offered as the default, and the choice to keep it, that four questions wait with.
const questionline example = {"e.g. ", "{value}", " (default)"};
const questionline usedefault = {"Use default -- [Y] or N"};
const questionline nonextension = {"(Do not enter extension, the program know it is .rul)"};

const question netlistquestion = {
    .memoryfile = "p_spice.NET",
    .builtindefault = "c:\\msim\\examples\\711xx.net",
    .banner = {{"KORAX1"}, {}, {"Type path and file name of P-Spice Netlist"}, {}},
    .beforewait = {example, {}, usedefault},
    .onnew = {{}, {"Enter new path and filename: "}},
    .typedonlastline = false,
    .onquit = "Program ended",
    .upcasebeforesaving = true,
    .blanklinesafter = 2,
};

const question modelquestion = {
    .memoryfile = "LVSmodel.fil",
    .builtindefault = "lvsmod.21",
    .banner = {},
    .beforewait = {{"LVS model file to be used: ", "{value}", " (Default)"},
                   {},
                   {"Use Default -- [Y] or N"}},
    .onnew = {{}, {"New LVS Model file "}},
    .typedonlastline = true,
    .onquit = "Program ended by user",
    .upcasebeforesaving = false,
    .blanklinesafter = 0,
};

const question drcprogquestion = {
    .memoryfile = "drcprog.fil",
    .builtindefault = "DRCAA",
    .banner = {},
    .beforewait = {{"DRC program {value}? ", "[Y] or N?"}},
    .onnew = {{},
              {"Please type the DRC program (Up to 8 characters) "},
              {"(Do not enter extension, the program knows the extention)"}},
    .typedonlastline = false,
    .onquit = "Program ended",
    .upcasebeforesaving = true,
    .blanklinesafter = 2,
};

const question rulesquestion = {
    .memoryfile = "design.fil",
    .builtindefault = "700drc",
    .banner = {},
    .beforewait = {{"Input the design rules"}, {}, example, {}, usedefault},
    .onnew = {{}, {"Please type Design Rules (Up to 8 characters) "}, nonextension},
    .typedonlastline = false,
    .onquit = "Program ended",
    .upcasebeforesaving = true,
    .blanklinesafter = 2,
};

const question nlerulesquestion = {
    .memoryfile = "nlrdes.rul",
    .builtindefault = "700nle",
    .banner = {},
    .beforewait = {{"Input the NLE Rules"}, {}, example, {}, usedefault},
    .onnew = {{}, {"Please type the NLE Design Rules (Up to 8 characters) "}, nonextension},
    .typedonlastline = false,
    .onquit = "Program ended",
    .upcasebeforesaving = true,
    .blanklinesafter = 2,
};

// The layout questions of KORAX2 and KORAX3 share their memory file and their texts.
question layoutquestion(std::string_view builtindefault, int blanklinesafter) {
  return {
      .memoryfile = "layout.chk",
      .builtindefault = builtindefault,
      .banner = {},
      .beforewait = {{"Input the layout to be checked"}, {}, example, {}, usedefault},
      .onnew = {{}, {"Please type Layout to be checked (Up to 8 characters) "}, nonextension},
      .typedonlastline = false,
      .onquit = "Program ended",
      .upcasebeforesaving = true,
      .blanklinesafter = blanklinesafter,
  };
}

const question drclayoutquestion = layoutquestion("711xx", 2);
const question extractlayoutquestion = layoutquestion("exp", 0);

}  // namespace

void getchoice(std::int16_t& state) {
  state = choice::undecided;
  while (state == choice::undecided) {
    switch (keycode()) {
      case detail::keycode::enter:
      case 'Y':
      case 'y':
        state = choice::keep;
        break;
      case 'N':
      case 'n':
        state = choice::typenew;
        break;
      case detail::keycode::escape:
        state = choice::quit;
        break;
      default:
        printline(chr(detail::keycode::bell));
    }
  }
}

void askremembered(const question& q, text& value, std::int16_t& state) {
  show(q.banner, value);
  const std::int16_t number = freefile();
  const skipscope skip;
  skip([&] { openinput(q.memoryfile, number); });
  skip([&] { readvalue(number, value); });
  skip([&] { closefile(number); });
  if (value.empty()) value = q.builtindefault;
  skip([&] { show(q.beforewait, value); });
  getchoice(state);
  if (state == choice::quit) {
    printline(q.onquit);
    endprogram();
  }
  if (state == choice::typenew) {
    skip([&] {
      show(q.onnew, value, q.typedonlastline);
      readtyped("", value);
    });
  }
  if (q.upcasebeforesaving) {
    value = upcase(value);
    save(q, number, value, skip);
  } else {
    save(q, number, value, skip);
    value = upcase(value);
  }
  for (int i = 0; i < q.blanklinesafter; ++i) printline("");
}

void asknetlist(text& path) {
  std::int16_t state = choice::undecided;
  askremembered(netlistquestion, path, state);
}

void askmodel(text& model, std::int16_t& state) {
  askremembered(modelquestion, model, state);
}

void askdrcprog(text& program, std::int16_t& state) {
  askremembered(drcprogquestion, program, state);
}

void askrules(text& rules, std::int16_t& state) {
  askremembered(rulesquestion, rules, state);
}

void asknlerules(text& rules, std::int16_t& state) {
  askremembered(nlerulesquestion, rules, state);
}

namespace drc {
void asklayout(text& layout, std::int16_t& state) {
  askremembered(drclayoutquestion, layout, state);
}
}  // namespace drc

namespace extract {
void asklayout(text& layout, std::int16_t& state) {
  askremembered(extractlayoutquestion, layout, state);
}
}  // namespace extract

}  // namespace toolkit
