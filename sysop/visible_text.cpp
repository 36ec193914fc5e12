/*
 * Copies text byte by byte, passing control characters singly through ShowControls, so the result
 * can be longer than the input.
 */
#include "sysop/visible_text.h"

#include "platform/show_controls.h"

namespace dwx {

std::string VisibleText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    // In a signed char, bytes from 0x80 up would be negative and pass for control characters
    // below.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) {
      out += ShowControls(std::string_view(&ch, 1));
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace dwx
