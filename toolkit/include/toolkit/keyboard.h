// Keys as the DOS keyboard gave them: an ordinary key is the one-character text of its code, an
// extended key two characters, code 0 and the scan code. Nothing here fails.
#pragma once

#include <cstdint>

#include "toolkit/text.h"

namespace toolkit {

// Looks at the keyboard once: the empty text when no key waits.
text pollkey();

// Waits for one key press, shows nothing, and gives its character code as a one-character
// text (code 0 for an extended key, whose scan code is dropped).
text waitkey();

// The key number of the next key press: the character code of an ordinary key, the scan code
// times 256 of an extended key. Waits in the kernel, never by polling. When redirected input has
// ended, it gives Esc (27) so that a scripted run always ends.
std::int16_t keycode();

}  // namespace toolkit
