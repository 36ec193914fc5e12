#pragma once
// Which received packets may be applied: a league packet only when it is of this BBS's league,
// comes from the BBS its name says, and is newer than the last one applied from that BBS. A
// packet without header lines (an older version's) only until its BBS has sent one with them.

#include <string>

#include "transfer/shared/packet_header.h"
#include "transfer/shared/transfer_tool.h"

namespace dwx {

// Why the packet name (G<node>.UUE) with this header may not be applied, or empty when it may.
std::string OrderRefusal(const TransferRun& run, const std::string& name,
                         const PacketHeader& header);

// After the packet was applied: its sequence kept as the sender's last. Returns what to add to
// the line that tells it: ", sequence <n> of node <node>", nothing for a packet without one.
std::string KeepApplied(const TransferRun& run, const std::string& name,
                        const PacketHeader& header);

}  // namespace dwx
