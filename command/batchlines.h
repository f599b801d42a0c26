// The lines of a batch file as the interpreter reads them: DOS lines split further at bare line
// feeds, and each line cut into the words of one command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korax::command {

// The lines held in one line of DOS text: a bare line feed (and a carriage return right after
// it) ends a line too, so that batch files with LF-only line ends run line by line.
std::vector<std::string> physicallines(std::string_view dosline);

// The words of a command line, split on blanks and tabs, the program name first. Empty for a
// line that runs nothing: blank lines, REM remarks and labels (":name", "::" comments). A
// leading @ is dropped. The programs write a word that holds a blank or a character of cmd's
// syntax in double quotes with each % doubled (toolkit/batchline.h), and it is read back so: a
// double quote begins or ends a quoted stretch, in which blanks stay in the word, and is not
// part of the word; %% is one %. Every other character, %1 and shell metacharacters included,
// stays exactly as written.
std::vector<std::string> commandwords(std::string_view line);

}  // namespace korax::command
