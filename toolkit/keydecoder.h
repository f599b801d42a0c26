// Terminal input bytes into DOS key texts: one ordinary character, or code 0 and a scan code for
// an extended key. A pure state machine fed one byte at a time, so that a sequence split across
// reads still decodes; the caller tells it when the input has gone quiet, which is how a lone
// Esc is told from the start of a sequence. Terminal replies (cursor position, device
// attributes) come out as events of their own, so that keys typed meanwhile are kept.
#pragma once

#include <string>
#include <vector>

#include "keytable.h"
#include "toolkit/text.h"

namespace toolkit::detail {

struct keyevent {
  enum kind { key, cursorreport, attributes };
  kind what = key;
  // key: one character (the bytes of a UTF-8 character), or code 0 and the scan code
  text keytext;
  int row = 0;  // cursorreport
  int column = 0;
  bool operator==(const keyevent&) const = default;
};

class keydecoder {
 public:
  // Takes one byte; the events it completes are appended to `events`.
  void feed(unsigned char byte, std::vector<keyevent>& events);
  // The input stayed quiet for the escape timeout: what is held (a lone Esc, Esc and one
  // character, an unfinished sequence) is decided as it stands.
  void quiet(std::vector<keyevent>& events);
  // Bytes are held that may still become part of a sequence.
  bool pending() const { return !held_.empty(); }
  // While a cursor position report is awaited, ESC [ row ; column R is that report rather than
  // the key that some terminals send the same way (Shift-F3 with a modifier).
  void expectcursorreport(bool expect) { expectreport_ = expect; }
  void clear() {
    held_.clear();
    skipping_ = false;
  }

 private:
  void decode(bool isquiet, std::vector<keyevent>& events);
  std::string held_;
  bool expectreport_ = false;
  bool skipping_ = false;
};

}  // namespace toolkit::detail
