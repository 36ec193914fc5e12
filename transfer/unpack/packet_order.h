#pragma once
// Which received packets may be applied: a league packet only when it is of this BBS's league,
// comes from the BBS its name says, has a sound header, is newer than the last one applied from
// that BBS and not more than a day ahead of this BBS's clock. A packet without header lines (an
// older version's) only until its BBS has sent one with them. Nothing is applied while a line of
// APPLIED.SEQ does not read.

#include <cstdint>
#include <string>

#include "transfer/shared/packet_header.h"
#include "transfer/shared/sequence_files.h"
#include "transfer/shared/transfer_tool.h"

namespace dwx {

// Why the packet name (G<node>.UUE) with this header may not be applied, or empty when it may:
// from what APPLIED.SEQ holds, this BBS's league and the clock in microseconds since 1970.
std::string OrderRefusal(const AppliedSequences& applied, const std::string& league,
                         const std::string& name, const PacketHeader& header, uint64_t now_us);

// The same for the run: APPLIED.SEQ read from its game directory, the wall clock. A sequence
// file that is refused or cannot be read throws IoError.
std::string OrderRefusal(const TransferRun& run, const std::string& name,
                         const PacketHeader& header);

// After the packet was applied: its sequence kept as the sender's last. Returns what to add to
// the line that tells it: ", sequence <n> of node <node>", nothing for a packet without one.
std::string KeepApplied(const TransferRun& run, const std::string& name,
                        const PacketHeader& header);

}  // namespace dwx
