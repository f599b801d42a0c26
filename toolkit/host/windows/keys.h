// A key of the Windows console as the bytes an xterm sends for it, which the portable key decoder
// turns into the DOS key texts on every host: characters as they are (Alt with a character as
// Esc and the character), the cursor, editing and function keys by their virtual scan codes
// with the xterm modifier forms.
#pragma once

#include <windows.h>

#include <string>

namespace toolkit::host::windows {

// Appends the bytes of `key` (nothing for a release or a lone modifier) to `bytes`.
void keybytes(const KEY_EVENT_RECORD& key, std::string& bytes);

}  // namespace toolkit::host::windows
