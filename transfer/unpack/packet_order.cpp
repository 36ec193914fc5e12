#include "transfer/unpack/packet_order.h"

#include <ctime>

#include "platform/dosname.h"
#include "platform/file_names.h"

namespace dwx {
namespace {

std::filesystem::path GameDir(const TransferRun& run) {
  return ResolveDosPath(run.con.ctx().cwd, run.cfg.GamePath);
}

// The node in G<node>.UUE.
std::string NodeOf(const std::string& name) {
  // The base keeps its dot, so "G12." loses its first letter and the dot and gives "12".
  const std::string base = BaseName(name);
  return base.size() > 2 ? base.substr(1, base.size() - 2) : std::string();
}

}  // namespace

std::string OrderRefusal(const AppliedSequences& applied, const std::string& league,
                         const std::string& name, const PacketHeader& header, uint64_t now_us) {
  const std::string node = NodeOf(name);
  const std::string kept = ": refused; nothing changed.";
  // A damaged line may have been any sender's: none is taken until the sysop mends it.
  if (!applied.unread.empty()) {
    return name + ": line " + std::to_string(applied.unread.front().number) + " of " +
           names::kAppliedSequence + " does not read, so the last packet applied is not known" +
           kept;
  }
  const AppliedSequence* last = applied.Last(node, league);
  if (!header.present) {
    if (!last) return {};
    return name + " carries no sequence, and node " + node + " has sent sequence " +
           std::to_string(last->sequence) + kept;
  }
  if (!header.twice.empty()) {
    return name + " has a damaged header: two " + header.twice + " lines" + kept;
  }
  if (!header.Complete() || header.overlong) return name + " has a damaged header" + kept;
  if (*header.league != league) {
    return name + " is a packet of the league " + *header.league + ", not of " + league + kept;
  }
  if (*header.from != node) return name + " comes from node " + *header.from + kept;
  const uint64_t sequence = *header.sequence;
  if (sequence > now_us && sequence - now_us > kMostAheadOfClockUs) {
    return name + " sequence " + std::to_string(sequence) +
           " is more than a day ahead of this BBS's clock" + kept;
  }
  if (last && sequence <= last->sequence) {
    return name + " sequence " + std::to_string(sequence) +
           (sequence == last->sequence
                ? " is the one applied already"
                : " is older than sequence " + std::to_string(last->sequence) + " applied") +
           kept;
  }
  return {};
}

std::string OrderRefusal(const TransferRun& run, const std::string& name,
                         const PacketHeader& header) {
  return OrderRefusal(ReadAppliedSequences(GameDir(run)), run.cfg.NetworkName, name, header,
                      MicrosecondsNow());
}

std::string KeepApplied(const TransferRun& run, const std::string& name,
                        const PacketHeader& header) {
  const std::string node = NodeOf(name);
  if (!header.present) return {};
  KeepAppliedSequence(
      GameDir(run),
      {node, *header.sequence, static_cast<int64_t>(std::time(nullptr)), run.cfg.NetworkName});
  return ", sequence " + std::to_string(*header.sequence) + " of node " + node;
}

}  // namespace dwx
