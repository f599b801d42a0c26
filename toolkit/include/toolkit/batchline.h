// The words of a batch line, written so that the command interpreter hands each one to the
// line's program as it is: cmd reads & | < > ^ ( ) ! , ; = and blanks as its own syntax and %
// as the start of a variable, so a name holding any of them would run other commands or reach
// the tool cut, joined or changed. Such a word stands in double quotes with each % doubled, the
// form in which cmd and the system's own interpreter read it back as one word.
#pragma once

#include <initializer_list>
#include <string_view>

#include "toolkit/text.h"

namespace toolkit {

// The word as the batch line holds it: as it is when it holds none of those characters (the
// empty word too, which leaves its two separators side by side), else quoted. 64: the word holds
// a double quote, which cmd can carry inside no word (nor is it allowed in a DOS name).
text batchword(std::string_view word);

// The words as batch words, one blank between each two. 64 as batchword, 5 past the text limit.
text batchline(std::initializer_list<std::string_view> words);

}  // namespace toolkit
