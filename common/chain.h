#pragma once
// CHAIN.TXT, the BBS's drop file: the caller's number (line 1) and name (line 2).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/config.h"

namespace dwx {

class Console;

struct ChainInfo {
  int16_t ChainUserNumber = 0;
  std::string ChainUserName;  // up to 255 characters
};

// Parses the text of the file (LF, CR LF or CR line ends; a line keeps at most 255 characters)
// through the drop files' CHAIN.TXT reader, keeping the name untrimmed. Empty when line 1 holds no
// whole number from -32768 to 32767.
std::optional<ChainInfo> ParseChainText(std::string_view text);

// The caller of the context's session when it came from a drop file. Otherwise reads
// ChainPath + "/CHAIN.TXT" (at most 255 characters of each of its first two lines); when missing,
// tells the caller and ends the program (kExitNoInput). A first line that is not a number is the
// run time's read error.
ChainInfo ReadChainFile(Console& con, const ConfigRecord& cfg);

}  // namespace dwx
