// Placeholder until the key decoder lands.
#include "toolkit/keyboard.h"

namespace toolkit {
text pollkey() { return {}; }
text waitkey() { return "\r"; }
std::int16_t keycode() { return 13; }
}  // namespace toolkit
