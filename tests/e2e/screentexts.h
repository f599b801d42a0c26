// The programs' own screen texts that the end-to-end tests expect, spelt once: the questions, the
// closing instructions and the reports, exactly as the programs print them, typing errors and
// letter case included.
#pragma once

#include <string>

#include "steplines.h"

namespace e2e {

// The questions.
inline const std::string usedefault = "Use default -- [Y] or N";
inline const std::string usemodeldefault = "Use Default -- [Y] or N";
inline const std::string layouthead = "Input the layout to be checked";
inline const std::string noextension = "(Do not enter extension, the program know it is .rul)";

// KORAX2.
inline std::string drcquestion(const std::string& program) {
  return "DRC program " + program + "? [Y] or N?";
}
inline const std::string drcbanner = "DRC - this step checks for proper cell markings";
inline const std::string drcruleshead = "Input the design rules";
inline const std::string drcclosing1 = "If there are errors, you can make them visible";
inline const std::string drcclosing2 = "By typing @err while the layout is displayed in ICED";
inline const std::string drcnext =
    "If there are no errors, type KORAX3 to start the Net-list extraction";
inline const lines drcclosing = {"", drcclosing1, drcclosing2, "", drcnext, ""};

// KORAX3.
inline const std::string nlebanner = "Net-List Extractor - creates a netlist from the layout";
inline const std::string nleruleshead = "Input the NLE Rules";
inline const std::string nlecreating = "Creating: K_orax3.bat";
inline const std::string lvsnext = "If there are no errors, type korax4 to run lvs program";

// The reports.
inline const std::string anotherdirectory =
    "You need to get the netlist from a different directory";
inline const std::string startagain = "Program Aborted --- Start Again";
inline const lines missingfile = {"File not found", "Missing File:", startagain};

}  // namespace e2e
