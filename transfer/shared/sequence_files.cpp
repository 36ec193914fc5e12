#include "transfer/shared/sequence_files.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/dir_lock.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/temporaries.h"
#include "transfer/shared/packet_header.h"

namespace dwx {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

uint64_t MicrosecondsNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  return us > 0 ? static_cast<uint64_t>(us) : 0;
}

}  // namespace

uint64_t NextSentSequence(const std::filesystem::path& game_dir) {
  DirectoryLock lock(game_dir, locks::kSentSequence);
  const auto path = game_dir / names::kSentSequence;
  uint64_t last = 0;
  if (const auto lines = Lines(path); !lines.empty()) last = ParseSequence(lines[0]).value_or(0);
  uint64_t next = MicrosecondsNow();
  if (next <= last) next = last == UINT64_MAX ? last : last + 1;
  WriteFileAtomically(path, std::to_string(next) + "\r\n");
  return next;
}

std::vector<AppliedSequence> ReadAppliedSequences(const std::filesystem::path& game_dir,
                                                  std::vector<int>* unreadable) {
  std::vector<AppliedSequence> entries;
  int number = 0;
  for (const std::string& line : Lines(game_dir / names::kAppliedSequence)) {
    ++number;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream words(line);
    AppliedSequence e;
    std::string sequence;
    std::optional<uint64_t> parsed;
    if (words >> e.node >> sequence >> e.applied_at) parsed = ParseSequence(sequence);
    if (!parsed) {
      if (unreadable) unreadable->push_back(number);
      continue;
    }
    e.sequence = *parsed;
    words.get();  // the blank before the league, which may hold blanks itself
    std::getline(words, e.league);
    entries.push_back(e);
  }
  return entries;
}

void KeepAppliedSequence(const std::filesystem::path& game_dir, const AppliedSequence& entry) {
  std::string text;
  bool replaced = false;
  for (AppliedSequence e : ReadAppliedSequences(game_dir)) {
    if (e.node == entry.node && e.league == entry.league) {
      if (replaced) continue;
      e = entry;
      replaced = true;
    }
    text += e.node + " " + std::to_string(e.sequence) + " " + std::to_string(e.applied_at) + " " +
            e.league + "\r\n";
  }
  if (!replaced) {
    text += entry.node + " " + std::to_string(entry.sequence) + " " +
            std::to_string(entry.applied_at) + " " + entry.league + "\r\n";
  }
  WriteFileAtomically(game_dir / names::kAppliedSequence, text);
}

}  // namespace dwx
