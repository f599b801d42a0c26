// The console services: clearscreen, printline, printpart, printnumber, and readtyped, which
// draws the line editor's text from where typing began, over the next rows when it is long.
#include "toolkit/console.h"

#include <algorithm>
#include <string>

#include "consolecontrol.h"
#include "consolestate.h"
#include "escapes.h"
#include "lineeditor.h"
#include "toolkit/program.h"
#include "utf8.h"

namespace toolkit {

namespace {

const text breakmark = "*Break*";

// The typed line on the screen: it stands from the cursor where typing began, and moves up with
// the printing area when the area scrolls. After a resize it is found again from where the
// terminal's cursor now stands, and drawn anew in the new width.
class typedline {
 public:
  explicit typedline(detail::screenmodel& screen) : screen_(screen) { restart(); }

  // The text begins anew where the cursor stands (its prompt printed again after a stop).
  void restart() {
    row_ = screen_.row();
    column_ = screen_.column();
    scrolls_ = screen_.scrolls();
    columns_ = screen_.columns();
    resizes_ = screen_.resizes();
    drawn_ = 0;
  }

  // The text again, the cursor at its place within it.
  void redraw(const detail::lineeditor& editor) {
    followresize();
    write(editor.buffer());
    drawncursor_ = editor.cursorcolumn();
    auto target = place(editor.cursorcolumn());
    // The cursor behind a text that ends in the last column of the area's last row stands on
    // the row below: the area scrolls to make it.
    while (target.row > screen_.arealast()) {
      screen_.moveto(screen_.arealast(), 1);
      screen_.lineend();
      target = place(editor.cursorcolumn());
    }
    screen_.moveto(target.row, target.column);
  }

  // The final text; the cursor stays right behind it, so that a line end after a text that
  // filled its row leaves no empty row. What was drawn before is never longer than this.
  void show(const text& final) {
    if (screen_.terminal()) {
      followresize();
      write(final);
    } else {
      screen_.characters(final);
    }
  }

 private:
  struct position {
    int row;
    int column;
  };

  // Below 1 once the start has scrolled off the top (a text taller than the printing area).
  int startrow() const { return row_ - static_cast<int>(screen_.scrolls() - scrolls_); }

  position place(std::size_t index) const {
    int offset = column_ - 1 + static_cast<int>(index);
    return {startrow() + offset / columns_, offset % columns_ + 1};
  }

  // A terminal keeps each row where it stands relative to the cursor, cut to the new width:
  // the start is as many rows above the cursor as it was before. Everything from there to the
  // end of the area is erased, so that no piece of the old drawing stays, and the whole text is
  // drawn again. A terminal that lost rows at the top may have pushed the text onto the bottom
  // row, below the area: it is erased there and drawn on the area's last row, the area
  // scrolling to make room.
  void followresize() {
    if (screen_.resizes() == resizes_) return;
    int rowsabove = (column_ - 1 + static_cast<int>(drawncursor_)) / columns_;
    int row = std::max(1, screen_.row() - rowsabove);
    int column = column_;
    if (column > screen_.columns()) {
      column = 1;
      ++row;
    }
    if (row > screen_.arealast()) {
      screen_.eraserows(screen_.arealast() + 1, screen_.rows());
      for (; row > screen_.arealast(); --row) {
        screen_.moveto(screen_.arealast(), 1);
        screen_.lineend();
      }
    }
    row_ = row;
    column_ = column;
    scrolls_ = screen_.scrolls();
    columns_ = screen_.columns();
    resizes_ = screen_.resizes();
    drawn_ = 0;
    screen_.eraserows(row_ + 1, screen_.arealast());
    screen_.moveto(row_, column_);
    screen_.erasetorowend();
  }

  // Writes the text from its start, or from the top row when the start has scrolled off,
  // blanking what a longer text left behind. Positions count characters, not bytes.
  void write(const text& shown) {
    std::size_t hidden = 0;
    auto start = place(0);
    if (start.row < 1) {
      hidden = static_cast<std::size_t>((1 - start.row) * screen_.columns() - (column_ - 1));
      start = {1, 1};
    }
    screen_.moveto(start.row, start.column);
    std::string visible = shown.substr(detail::characteroffset(shown, hidden));
    std::size_t length = detail::charactercount(shown);
    if (drawn_ > length) visible.append(drawn_ - length, ' ');
    screen_.characters(visible);
    drawn_ = length;
  }

  detail::screenmodel& screen_;
  int row_ = 1;
  int column_ = 1;
  long scrolls_ = 0;
  int columns_ = 1;  // the width that the text was drawn in
  long resizes_ = 0;
  std::size_t drawn_ = 0;
  std::size_t drawncursor_ = 0;  // the cursor's column in the text as last drawn
};

// The typed line on the keyboard's terminal while the output goes elsewhere (a pipe to a log),
// so that the user sees what they type: drawn from where that terminal's cursor stood at the
// first key, and taken away at the end, when the output shows the line itself.
class typedecho {
 public:
  void redraw(host::host& keyboard, const detail::lineeditor& editor) {
    const text& shown = editor.buffer();
    std::string out(started_ ? escape::restorecursor : escape::savecursor);
    started_ = true;
    out += shown;
    std::size_t length = detail::charactercount(shown);
    if (drawn_ > length) out.append(drawn_ - length, ' ');
    out += escape::restorecursor;
    out += shown.substr(0, editor.cursor());
    drawn_ = length;
    keyboard.echo(out);
  }

  void takeaway(host::host& keyboard) {
    if (!started_) return;
    std::string out(escape::restorecursor);
    out.append(drawn_, ' ');
    out += escape::restorecursor;
    keyboard.echo(out);
  }

 private:
  bool started_ = false;
  std::size_t drawn_ = 0;
};

// Typing begins where the next character would stand: behind a full row on the row below, and
// on the area's last row rather than the bottom row.
void movetotypingstart(detail::screenmodel& screen) {
  if (screen.column() > screen.columns()) screen.lineend();
  if (screen.terminal() && screen.row() > screen.arealast()) screen.lineend();
}

}  // namespace

void clearscreen() {
  auto& screen = detail::beginoutput();
  screen.clear();
  detail::endoutput();
  detail::answered();
}

void printline(std::string_view item) {
  auto& screen = detail::beginoutput();
  screen.item(item);
  screen.lineend();
  detail::endoutput();
  detail::noteprinted(item, true);
}

void printpart(std::string_view item) {
  auto& screen = detail::beginoutput();
  screen.item(item);
  detail::endoutput();
  detail::noteprinted(item, false);
}

void printnumber(std::int16_t value) {
  int whole = value;
  std::string shown = (whole < 0 ? "-" : " ") + std::to_string(whole < 0 ? -whole : whole) + " ";
  printline(shown);
}

void readtyped(std::string_view prompt, text& variable) {
  printpart(prompt);
  auto& console = detail::console();
  auto& host = host::current();
  auto& screen = detail::beginoutput();
  movetotypingstart(screen);
  typedline shown(screen);
  bool echoing = !screen.terminal() && host.inputisterminal();
  typedecho echo;
  detail::endoutput();

  detail::lineeditor editor;
  for (;;) {
    auto key = console.keys.next(host, true);
    // The terminal changed its size, or the program was stopped and continued with its prompt
    // printed anew: the line is drawn anew at once.
    if (key && key->empty()) {
      bool stopped = console.keys.takestop();
      if (stopped) detail::stopatquestion();
      auto& screen = detail::beginoutput();
      if (stopped) {
        movetotypingstart(screen);
        shown.restart();
        echo = typedecho();
      }
      if (screen.terminal()) {
        shown.redraw(editor);
      } else if (stopped && echoing) {
        echo.redraw(host, editor);
      }
      detail::endoutput();
      continue;
    }
    // Redirected input that has ended is Enter, so that a scripted run ends.
    auto response = key ? editor.press(*key)
                        : detail::lineeditor::response{detail::lineeditor::outcome::entered};
    auto& screen = detail::beginoutput();
    switch (response.state) {
      case detail::lineeditor::outcome::editing:
        if (response.bell) {
          screen.bell();
        } else if (screen.terminal()) {
          shown.redraw(editor);
        } else if (echoing) {
          echo.redraw(host, editor);
        }
        detail::endoutput();
        break;
      case detail::lineeditor::outcome::entered: {
        echo.takeaway(host);
        shown.show(editor.buffer());
        screen.lineend();
        detail::endoutput();
        detail::answered();
        variable = editor.buffer();
        return;
      }
      case detail::lineeditor::outcome::broken:
        echo.takeaway(host);
        shown.show(editor.buffer() + breakmark);
        detail::endoutput();
        console.keys.discard();
        breakprogram();
    }
  }
}

}  // namespace toolkit
