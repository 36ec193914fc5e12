#include "transfer/shared/sequence_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <utility>

#include "platform/dir_lock.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"
#include "platform/show_controls.h"
#include "platform/temporaries.h"
#include "transfer/shared/packet_header.h"

namespace dwx {
namespace {

size_t MostBytes() { return static_cast<size_t>(RuleOf(FileKind::kSequence).most_bytes); }

// The bytes of a sequence file, or nothing when there is none; never more than its kind's bound.
std::optional<std::string> ReadSequenceFile(const std::filesystem::path& path) {
  File file;
  try {
    file = File(path, FileKind::kSequence, File::Mode::Read);
  } catch (const IoError& e) {
    if (e.reason.empty() && e.err == ENOENT) return std::nullopt;
    throw;
  }
  std::string bytes;
  constexpr size_t kChunk = 64 * 1024;
  for (;;) {
    const size_t at = bytes.size();
    bytes.resize(at + kChunk);
    const size_t got = file.Read(bytes.data() + at, kChunk);
    bytes.resize(at + got);
    if (bytes.size() > MostBytes()) {
      // Grown past the bound since it was opened.
      const FileFacts facts{FileForm::kRegular, 1,
                            std::max(file.Size(), static_cast<int64_t>(bytes.size()))};
      RefuseFile(path, KindProblem(facts, FileKind::kSequence, FileUse::kRead)
                           .value_or("it is more than a sequence file may hold"));
    }
    if (got < kChunk) return bytes;
  }
}

// Calls each(number, line) for every line, numbered from 1, without its LF and one CR before it.
template <typename Each>
void ForEachLine(std::string_view bytes, Each each) {
  int number = 0;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(++number, line);
  }
}

UnreadLine Unread(int number, std::string_view line) {
  constexpr size_t kShown = 40;
  UnreadLine odd{number, ShowControls(line.substr(0, kShown))};
  if (line.size() > kShown) odd.shown += "... (" + std::to_string(line.size()) + " bytes)";
  return odd;
}

bool BlankLine(std::string_view line) { return line.find_first_not_of(" \t") == line.npos; }

bool Digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == text.npos;
}

}  // namespace

uint64_t MicrosecondsNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  // A clock set before 1970 gives 0 instead of a huge unsigned number.
  return us > 0 ? static_cast<uint64_t>(us) : 0;
}

SentSequence ReadSentSequence(const std::filesystem::path& game_dir) {
  SentSequence sent;
  const auto bytes = ReadSequenceFile(game_dir / names::kSentSequence);
  if (!bytes) return sent;
  sent.present = true;
  bool first = true;
  ForEachLine(*bytes, [&](int number, std::string_view line) {
    if (!first) return;
    first = false;
    if (line.size() <= kMaxSequenceLine) sent.last = ParseSequence(line);
    if (!sent.last) sent.odd = Unread(number, line);
  });
  if (first) sent.odd = UnreadLine{1, ""};  // empty
  return sent;
}

std::optional<std::string> SentSequenceStuck(uint64_t last, uint64_t now_us) {
  const std::string holds = "holds sequence " + std::to_string(last);
  if (last == UINT64_MAX) return holds + ", the last there is";
  const uint64_t most =
      now_us > UINT64_MAX - kMostAheadOfClockUs ? UINT64_MAX : now_us + kMostAheadOfClockUs;
  if (last + 1 > most) {
    return holds + ", more than a day ahead of the clock, which the other BBSes refuse";
  }
  return std::nullopt;
}

NextSequence NextSentSequence(const std::filesystem::path& game_dir) {
  DirectoryLock lock(game_dir, locks::kSentSequence);
  const uint64_t last = ReadSentSequence(game_dir).last.value_or(0);
  const uint64_t now = MicrosecondsNow();
  if (auto why = SentSequenceStuck(last, now)) return {0, std::move(*why)};
  const uint64_t next = std::max(now, last + 1);
  WriteFileAtomically(game_dir / names::kSentSequence, std::to_string(next) + "\r\n");
  return {next, {}};
}

std::optional<AppliedSequence> ParseAppliedLine(std::string_view line) {
  if (line.size() > kMaxSequenceLine) return std::nullopt;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t at = 0;
  const auto word = [&] {
    while (at < line.size() && blank(line[at])) ++at;
    const size_t from = at;
    while (at < line.size() && !blank(line[at])) ++at;
    return line.substr(from, at - from);
  };
  const std::string_view node = word(), sequence = word(), time = word();
  const auto parsed = ParseSequence(sequence);
  const auto applied_at = ParseSequence(time);
  if (!Digits(node) || !parsed || !applied_at || *applied_at > static_cast<uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  AppliedSequence e;
  e.node = std::string(node);
  e.sequence = *parsed;
  e.applied_at = static_cast<int64_t>(*applied_at);
  if (at < line.size()) e.league = std::string(line.substr(at + 1));  // may hold blanks itself
  return e;
}

std::string AppliedLine(const AppliedSequence& e) {
  return e.node + " " + std::to_string(e.sequence) + " " + std::to_string(e.applied_at) + " " +
         e.league + "\r\n";
}

const AppliedSequence* AppliedSequences::Last(std::string_view node,
                                              std::string_view league) const {
  for (const AppliedSequence& e : senders) {
    if (e.node == node && e.league == league) return &e;
  }
  return nullptr;
}

AppliedSequences ReadAppliedSequences(const std::filesystem::path& game_dir) {
  AppliedSequences read;
  const auto bytes = ReadSequenceFile(game_dir / names::kAppliedSequence);
  if (!bytes) return read;
  // (league, node): the index of its entry and the number of its first line.
  std::map<std::pair<std::string, std::string>, std::pair<size_t, int>> seen;
  ForEachLine(*bytes, [&](int number, std::string_view line) {
    if (BlankLine(line)) return;
    const auto e = ParseAppliedLine(line);
    if (!e) {
      ++read.unread_count;
      if (read.unread.size() < AppliedSequences::kKeptOddLines) {
        read.unread.push_back(Unread(number, line));
      }
      return;
    }
    const auto [it, fresh] =
        seen.try_emplace({e->league, e->node}, std::pair(read.senders.size(), number));
    if (fresh) {
      read.senders.push_back(*e);
      return;
    }
    ++read.repeated_count;
    if (read.repeated.size() < AppliedSequences::kKeptOddLines) {
      read.repeated.push_back({number, it->second.second, e->node, e->league});
    }
    AppliedSequence& kept = read.senders[it->second.first];
    if (e->sequence > kept.sequence) kept = *e;
  });
  return read;
}

void KeepAppliedSequence(const std::filesystem::path& game_dir, const AppliedSequence& entry) {
  const auto path = game_dir / names::kAppliedSequence;
  const std::string line = AppliedLine(entry);
  const std::string_view body = std::string_view(line).substr(0, line.size() - 2);
  if (body.find('\n') != body.npos || ParseAppliedLine(body) != entry) {
    throw IoError{"write", path.string(), EINVAL,
                  "the line for node " + ShowControls(entry.node) + " would not read back"};
  }
  const std::string bytes = ReadSequenceFile(path).value_or("");
  std::string text;
  bool replaced = false;
  ForEachLine(bytes, [&](int, std::string_view old) {
    const auto e = ParseAppliedLine(old);
    if (e && e->node == entry.node && e->league == entry.league) {
      if (!replaced) text += line;
      replaced = true;
      return;
    }
    text += old;
    text += "\r\n";
  });
  if (!replaced) text += line;
  if (text.size() > MostBytes()) {
    throw IoError{"write", path.string(), EINVAL,
                  "it would be " + std::to_string(text.size()) +
                      " bytes, more than a sequence file may hold (" + std::to_string(MostBytes()) +
                      ")"};
  }
  WriteFileAtomically(path, text);
}

}  // namespace dwx
