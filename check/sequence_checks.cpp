#include "check/sequence_checks.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/exit.h"
#include "platform/file_names.h"
#include "platform/show_controls.h"
#include "transfer/shared/sequence_files.h"

namespace dwx {

namespace {

// One finding: the file's name, then what is found.
void Tell(std::vector<std::string>& out, std::string_view file, std::string_view text) {
  std::string line(file);
  line.append(": ").append(text);
  out.push_back(std::move(line));
}

// Reads the file with read; a refusal (the words the programs give: what the file is) or another
// file error is the finding instead.
template <typename Read>
bool ReadOrTell(std::vector<std::string>& out, const char* name, Read read) {
  try {
    read();
    return true;
  } catch (const IoError& e) {
    std::string why = e.reason.empty() ? IoErrorReport(e) : e.reason;
    why += '.';
    Tell(out, name, why);
    return false;
  }
}

void CheckSent(std::vector<std::string>& out, const std::filesystem::path& game_dir,
               uint64_t now_us) {
  SentSequence sent;
  if (!ReadOrTell(out, names::kSentSequence, [&] { sent = ReadSentSequence(game_dir); })) return;
  if (sent.present && !sent.last) {
    Tell(out, names::kSentSequence,
         "holds no sequence, so the next packet's is taken from the clock alone.");
  }
  if (!sent.last) return;
  if (const auto why = SentSequenceStuck(*sent.last, now_us)) {
    Tell(out, names::kSentSequence,
         *why + ": dwxpack packs nothing until it is removed (once the clock is right).");
  }
}

void CheckApplied(std::vector<std::string>& out, const std::filesystem::path& game_dir) {
  AppliedSequences applied;
  if (!ReadOrTell(out, names::kAppliedSequence,
                  [&] { applied = ReadAppliedSequences(game_dir); })) {
    return;
  }
  const std::string file = names::kAppliedSequence;
  for (const UnreadLine& line : applied.unread) {
    out.push_back(file + ": line " + std::to_string(line.number) +
                  " does not read, so no packet is applied until it is mended or removed: \"" +
                  line.shown + "\".");
  }
  if (applied.unread_count > applied.unread.size()) {
    out.push_back(file + ": " + std::to_string(applied.unread_count - applied.unread.size()) +
                  " more lines do not read.");
  }
  for (const AppliedSequences::Repeated& r : applied.repeated) {
    out.push_back(file + ": line " + std::to_string(r.number) + ": node " + ShowControls(r.node) +
                  " of league \"" + ShowControls(r.league) + "\" again, after line " +
                  std::to_string(r.first) + ".");
  }
  if (applied.repeated_count > applied.repeated.size()) {
    out.push_back(file + ": " + std::to_string(applied.repeated_count - applied.repeated.size()) +
                  " more lines name a sender again.");
  }
}

}  // namespace

std::vector<std::string> CheckSequenceFiles(const std::filesystem::path& game_dir,
                                            uint64_t now_us) {
  std::vector<std::string> out;
  CheckSent(out, game_dir, now_us);
  CheckApplied(out, game_dir);
  return out;
}

}  // namespace dwx
