#pragma once
// The league's sequences kept in the game directory, each file replaced whole (written beside,
// synced, renamed, the directory synced), so a crash leaves the old file or the new one.
//   SENT.SEQ     the last sequence this BBS gave a packet: one decimal line
//   APPLIED.SEQ  per sender the last sequence applied here, one line each:
//                <node> <sequence> <time applied, seconds since 1970> <league>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_names.h"

namespace dwx {

// The sequence for this BBS's next packet, kept in game_dir before it is returned: above the
// last one kept and at least the wall clock in microseconds since 1970, so neither a restart
// nor a restored backup of the game directory makes it go back while the clock goes forward.
// One process at a time, under the lock kSentSequence. File errors throw IoError.
uint64_t NextSentSequence(const std::filesystem::path& game_dir);

struct AppliedSequence {
  std::string node;
  uint64_t sequence = 0;
  int64_t applied_at = 0;
  std::string league;
};

// The lines of APPLIED.SEQ that read as such (none when it is missing). The numbers (from 1) of
// lines that do not read, blank lines aside, go to unreadable when it is given: while one is
// there, the last packet applied from some BBS is not known.
std::vector<AppliedSequence> ReadAppliedSequences(const std::filesystem::path& game_dir,
                                                  std::vector<int>* unreadable = nullptr);

// Replaces the line of entry's league and node, or adds it.
void KeepAppliedSequence(const std::filesystem::path& game_dir, const AppliedSequence& entry);

}  // namespace dwx
