#include "transfer/unpack/packet_order.h"

#include <ctime>
#include <optional>
#include <vector>

#include "platform/dosname.h"
#include "platform/file_names.h"
#include "transfer/shared/sequence_files.h"

namespace dwx {
namespace {

std::filesystem::path GameDir(const TransferRun& run) {
  return ResolveDosPath(run.con.ctx().cwd, run.cfg.GamePath);
}

// The node in G<node>.UUE.
std::string NodeOf(const std::string& name) {
  const std::string base = BaseName(name);
  return base.size() > 2 ? base.substr(1, base.size() - 2) : std::string();
}

std::optional<AppliedSequence> LastApplied(const TransferRun& run, const std::string& node,
                                           std::vector<int>& unreadable) {
  for (const AppliedSequence& e : ReadAppliedSequences(GameDir(run), &unreadable)) {
    if (e.node == node && e.league == run.cfg.NetworkName) return e;
  }
  return std::nullopt;
}

}  // namespace

std::string OrderRefusal(const TransferRun& run, const std::string& name,
                         const PacketHeader& header) {
  const std::string node = NodeOf(name);
  const std::string kept = ": refused; nothing changed.";
  std::vector<int> unreadable;
  const auto last = LastApplied(run, node, unreadable);
  // A damaged line may have been any sender's: none is taken until the sysop mends it.
  if (!unreadable.empty()) {
    return name + ": line " + std::to_string(unreadable.front()) + " of " +
           names::kAppliedSequence + " does not read, so the last packet applied is not known" +
           kept;
  }
  if (!header.present) {
    if (!last) return {};
    return name + " carries no sequence, and node " + node + " has sent sequence " +
           std::to_string(last->sequence) + kept;
  }
  if (!header.Complete()) return name + " has a damaged header" + kept;
  if (*header.league != run.cfg.NetworkName) {
    return name + " is a packet of the league " + *header.league + ", not of " +
           run.cfg.NetworkName + kept;
  }
  if (*header.from != node) return name + " comes from node " + *header.from + kept;
  if (last && *header.sequence <= last->sequence) {
    return name + " sequence " + std::to_string(*header.sequence) +
           (*header.sequence == last->sequence
                ? " is the one applied already"
                : " is older than sequence " + std::to_string(last->sequence) + " applied") +
           kept;
  }
  return {};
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
