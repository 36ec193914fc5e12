#pragma once
// The league's sequences kept in the game directory, each file replaced whole (written beside,
// synced, renamed, the directory synced), so a crash leaves the old file or the new one.
//   SENT.SEQ     the last sequence this BBS gave a packet: one decimal line
//   APPLIED.SEQ  per sender the last sequence applied here, one line each:
//                <node> <sequence> <time applied, seconds since 1970> <league>
// Both are sequence files (FileKind::kSequence): opened only as that kind allows, and read no
// further than its bound. Each has one reader here, which the unpack tool and dwxcheck share, so
// that both always read a file the same way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_names.h"

namespace dwx {

// A line of a sequence file longer than this does not read.
inline constexpr size_t kMaxSequenceLine = 256;

// A sequence is at least its sender's clock in microseconds since 1970. One more than a day
// ahead of the receiver's clock is refused: a clock set that far wrong, or a sender lying about
// whose packet it is, could otherwise shut the real sender out for good.
inline constexpr uint64_t kMostAheadOfClockUs = 86'400ull * 1'000'000;

// The wall clock in microseconds since 1970.
uint64_t MicrosecondsNow();

// A line of a sequence file that does not read: its number (from 1) and a short piece of it with
// its control characters shown.
struct UnreadLine {
  int number = 0;
  std::string shown;
};

// What SENT.SEQ holds.
struct SentSequence {
  bool present = false;           // the file is there
  std::optional<uint64_t> last;   // the sequence on its first line
  std::optional<UnreadLine> odd;  // the first line, when it is there but holds no sequence
};

// Reads SENT.SEQ in game_dir. A file that is not what a sequence file must be is refused
// (IoError{"open", path, EINVAL, what it is}); other file errors throw IoError too.
SentSequence ReadSentSequence(const std::filesystem::path& game_dir);

// Why no packet can follow the sequence last with the clock at now_us, or nothing: the next would
// be more than a day ahead of the clock, which every other BBS refuses, or there is no number past
// it. Told by dwxpack, which then packs nothing, and by dwxcheck.
std::optional<std::string> SentSequenceStuck(uint64_t last, uint64_t now_us);

struct NextSequence {
  uint64_t sequence = 0;
  std::string refusal;  // SentSequenceStuck's text: no sequence was given, nothing was kept
};

// The sequence for this BBS's next packet, kept in game_dir before it is returned: above the
// last one kept and at least the wall clock in microseconds since 1970, so neither a restart
// nor a restored backup of the game directory makes it go back while the clock goes forward.
// One process at a time, under the lock kSentSequence. File errors throw IoError.
NextSequence NextSentSequence(const std::filesystem::path& game_dir);

struct AppliedSequence {
  std::string node;
  uint64_t sequence = 0;
  int64_t applied_at = 0;
  std::string league;
  bool operator==(const AppliedSequence&) const = default;
};

// One line of APPLIED.SEQ without its line end; nothing when it does not read. Blanks (spaces,
// tabs) may stand before and between the first three fields; the league is what follows the one
// blank after the time (empty when the line ends there).
std::optional<AppliedSequence> ParseAppliedLine(std::string_view line);

// The line for an entry, with its CR LF.
std::string AppliedLine(const AppliedSequence& entry);

// What APPLIED.SEQ holds. Of the odd lines, the first kKeptOddLines of each sort are kept, and
// all are counted.
struct AppliedSequences {
  static constexpr size_t kKeptOddLines = 8;

  // A line for a league and node that an earlier line has already.
  struct Repeated {
    int number = 0, first = 0;
    std::string node, league;
  };

  // One entry a league and node, in the order of their first lines; where a sender has several,
  // the one with the largest sequence.
  std::vector<AppliedSequence> senders;
  std::vector<UnreadLine> unread;  // the lines that do not read, blank ones aside
  size_t unread_count = 0;
  std::vector<Repeated> repeated;
  size_t repeated_count = 0;

  // The last sequence applied from the node of the league, or nothing.
  const AppliedSequence* Last(std::string_view node, std::string_view league) const;
};

// Reads APPLIED.SEQ in game_dir (none there: nothing). Refusals and file errors as for
// ReadSentSequence.
AppliedSequences ReadAppliedSequences(const std::filesystem::path& game_dir);

// Replaces the line of entry's league and node (and drops any later one for them), or adds it;
// every other line stays as it is. An entry whose line would not read back as it is, or a file
// that would grow past a sequence file's bound, is refused (IoError{"write", path, EINVAL, why})
// and nothing is written.
void KeepAppliedSequence(const std::filesystem::path& game_dir, const AppliedSequence& entry);

}  // namespace dwx
