#pragma once
// The one loop that writes every byte to a descriptor: standard output and error, a terminal, a
// pipe.

#include <string_view>

namespace dwx {

// Writes all of bytes to descriptor fd, going on after a partial write and an interrupted call.
// 0 when everything went, else the errno of the failure (ENOSPC for a write that took nothing).
int WriteAll(int fd, std::string_view bytes);

}  // namespace dwx
