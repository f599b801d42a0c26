// Terminal bytes through the key decoder into the line editor. Bytes that a UTF-8 terminal never
// sends steer the run: 0xFF is a quiet spell of the input (the escape timeout), 0xFE turns the
// wait for a cursor position report on or off. Checked: every key is one byte, a whole UTF-8
// character, or code 0 and a scan code; nothing stays held after a quiet spell; a refused key
// changes nothing; the line never outgrows its limit and the cursor stays within it, at the start
// of a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "keydecoder.h"
#include "lineeditor.h"
#include "utf8.h"

namespace {

using toolkit::detail::keydecoder;
using toolkit::detail::keyevent;
using toolkit::detail::lineeditor;

constexpr unsigned char quietspell = 0xFF;
constexpr unsigned char togglereport = 0xFE;

void check(bool holds) {
  if (!holds) std::abort();
}

void press(lineeditor& editor, const toolkit::text& key) {
  const toolkit::text before = editor.buffer();
  const std::size_t cursor = editor.cursor();
  const bool insert = editor.insertmode();
  lineeditor::response response = editor.press(key);
  if (response.bell)
    check(editor.buffer() == before && editor.cursor() == cursor && editor.insertmode() == insert);
  check(editor.buffer().size() <= lineeditor::longest);
  check(editor.cursor() <= editor.buffer().size());
  check(toolkit::detail::characteroffset(editor.buffer(), editor.cursorcolumn()) ==
        editor.cursor());
  if (response.state != lineeditor::outcome::editing) editor = lineeditor{};
}

void take(lineeditor& editor, std::vector<keyevent>& events) {
  for (const keyevent& event : events) {
    if (event.what != keyevent::key) continue;
    const toolkit::text& key = event.keytext;
    bool character =
        !key.empty() && key[0] != '\0' && toolkit::detail::characterlength(key, 0) == key.size();
    check(character || (key.size() == 2 && key[0] == '\0'));
    press(editor, key);
  }
  events.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keydecoder decoder;
  lineeditor editor;
  bool expectreport = false;
  std::vector<keyevent> events;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == quietspell) {
      decoder.quiet(events);
      check(!decoder.pending());
    } else if (data[i] == togglereport) {
      expectreport = !expectreport;
      decoder.expectcursorreport(expectreport);
    } else {
      decoder.feed(data[i], events);
    }
    take(editor, events);
  }
  decoder.quiet(events);
  check(!decoder.pending());
  take(editor, events);
  return 0;
}
