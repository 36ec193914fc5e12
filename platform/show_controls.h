#pragma once
// Text that came from a file or a peer, made fit for the sysop's terminal and for DWX.LOG: every
// control character is shown as \xNN (C0, DEL, and C1 both as a raw byte and as UTF-8 C2 80 to
// C2 9F), and so is every byte that is not part of well-formed UTF-8. The result is valid UTF-8
// without a control character; everything else, backslashes included, stays as it is.

#include <string>
#include <string_view>

namespace dwx {

std::string ShowControls(std::string_view text);

}  // namespace dwx
