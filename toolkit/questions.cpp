// Placeholder until the questions land.
#include "toolkit/questions.h"

namespace toolkit {
void getchoice(std::int16_t& state) { state = 1; }
void askremembered(const question&, text&, std::int16_t&) {}
void asknetlist(text&) {}
void askmodel(text&, std::int16_t&) {}
void askdrcprog(text&, std::int16_t&) {}
void askrules(text&, std::int16_t&) {}
void asknlerules(text&, std::int16_t&) {}
namespace drc {
void asklayout(text&, std::int16_t&) {}
}
namespace extract {
void asklayout(text&, std::int16_t&) {}
}
}  // namespace toolkit
