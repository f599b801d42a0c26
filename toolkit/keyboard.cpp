// The keyboard services: pollkey, waitkey and keycode on top of the key reader.
#include "toolkit/keyboard.h"

#include "consolestate.h"
#include "keytable.h"

namespace toolkit {

text pollkey() {
  auto key = detail::console().keys.poll(host::current());
  return key ? *key : text();
}

text waitkey() {
  auto key = detail::console().keys.next(host::current());
  // Redirected input that has ended counts as the key pressed.
  if (!key) return chr(detail::keycode::enter);
  return key->substr(0, 1);
}

std::int16_t keycode() {
  auto key = detail::console().keys.next(host::current());
  if (!key) return detail::keycode::escape;
  // The key text and a code 0 behind it, low byte first.
  auto low = static_cast<unsigned char>((*key)[0]);
  auto high = key->size() > 1 ? static_cast<unsigned char>((*key)[1]) : 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

}  // namespace toolkit
