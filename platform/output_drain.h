#pragma once
// Waiting until the reader at the other end of a descriptor has taken what was written to it.
// A BBS that relays a door's output may stop reading the moment the door has exited and drop
// what is still on its way, as WWIV's pump does: so the programs wait before they end.

#include <cstdint>

namespace dwx {

// How long the programs wait at most: a caller who stopped reading never keeps the node.
constexpr int64_t kDrainBoundMs = 3000;

// Waits, at most bound_ms, until nothing written to fd is left unread: on a pipe until its
// reader has read it all, on a socket until the peer has it, on a serial terminal until it is
// sent; a pseudo-terminal, which tells nothing of it, gets a short grace instead. Returns at
// once on anything else (a file), when the reader is gone, or on a hang-up.
void WaitUntilOutputTaken(int fd, int64_t bound_ms = kDrainBoundMs);

}  // namespace dwx
