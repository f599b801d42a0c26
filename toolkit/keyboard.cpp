// The keyboard services: pollkey, waitkey and keycode on top of the key reader.
#include "toolkit/keyboard.h"

#include "consolecontrol.h"
#include "consolestate.h"
#include "keytable.h"

namespace toolkit {

namespace {

// The key that answers the question shown; a stop from outside meanwhile is carried out, and
// the question stands anew on the screen when the wait goes on.
std::optional<text> answerkey() {
  auto& keys = detail::console().keys;
  for (;;) {
    auto key = keys.next(host::current(), true);
    if (key && key->empty()) {
      if (keys.takestop()) detail::stopatquestion();
      continue;
    }
    detail::answered();
    return key;
  }
}

}  // namespace

text pollkey() {
  auto key = detail::console().keys.poll(host::current());
  return key ? *key : text();
}

text waitkey() {
  auto key = answerkey();
  // Redirected input that has ended counts as the key pressed.
  if (!key) return chr(detail::keycode::enter);
  return key->substr(0, 1);
}

std::int16_t keycode() {
  auto key = answerkey();
  if (!key) return detail::keycode::escape;
  // The key text and a code 0 behind it, low byte first.
  auto low = static_cast<unsigned char>((*key)[0]);
  auto high = key->size() > 1 ? static_cast<unsigned char>((*key)[1]) : 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

}  // namespace toolkit
