// The league's sequence files, whatever they hold: the input's bytes as SENT.SEQ and APPLIED.SEQ
// (or APPLIED.SEQ grown past its bound). Properties: the readers never throw on a file of the
// right kind and refuse one past its bound with the words the check gives; each line reads as
// the file's grammar says (checked against a reading of its own here); the unpack tool's view
// (which packet it would take from each sender) and dwxcheck's findings agree with the reader and
// with each other; a sequence kept by the writer reads back as written, every other line staying
// as it was; the next sent sequence rises above the last one, or none is given and nothing is
// written.

#include "transfer/shared/sequence_files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "check/sequence_checks.h"
#include "fuzz/check.h"
#include "fuzz/file_inputs.h"
#include "platform/exit.h"
#include "platform/file_kinds.h"
#include "transfer/shared/packet_header.h"
#include "transfer/unpack/packet_order.h"

namespace {

using fuzz::Input;
using fuzz::ReadAll;
using fuzz::WorkDir;
using fuzz::WriteAll;

namespace fs = std::filesystem;

// The lines as the file's grammar has them: LF ends a line, one CR before it is dropped.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.find('\n', from);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// A decimal number that fits below most, by long division on the digits.
std::optional<uint64_t> Number(const std::string& digits, uint64_t most) {
  uint64_t value = 0;
  for (char c : digits) {
    const auto d = static_cast<uint64_t>(c - '0');
    if (value > most / 10 || value * 10 > most - d) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

// A line of APPLIED.SEQ as its grammar reads it, written out again here.
std::optional<dwx::AppliedSequence> Reference(const std::string& line) {
  static const std::regex grammar(
      "[ \t]*([0-9]+)[ \t]+([0-9]{1,20})[ \t]+([0-9]{1,20})(?:[ \t]([\\s\\S]*))?");
  std::smatch m;
  if (line.size() > dwx::kMaxSequenceLine || !std::regex_match(line, m, grammar)) {
    return std::nullopt;
  }
  const auto sequence = Number(m[2].str(), UINT64_MAX);
  const auto time = Number(m[3].str(), static_cast<uint64_t>(INT64_MAX));
  if (!sequence || !time) return std::nullopt;
  return dwx::AppliedSequence{m[1].str(), *sequence, static_cast<int64_t>(*time), m[4].str()};
}

size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.starts_with(prefix) ? 1 : 0;
  return n;
}

void CheckApplied(const fs::path& dir, const std::string& bytes,
                  const std::vector<std::string>& findings) {
  const dwx::AppliedSequences read = dwx::ReadAppliedSequences(dir);
  // What the reference reading gives: the numbers of the lines that do not read, and for each
  // league and node the largest sequence.
  std::vector<int> unread;
  std::map<std::pair<std::string, std::string>, uint64_t> largest;
  size_t repeated = 0;
  int number = 0;
  for (const std::string& line : Lines(bytes)) {
    ++number;
    if (Blank(line)) continue;
    const auto e = Reference(line);
    if (!e) {
      unread.push_back(number);
      continue;
    }
    const auto [it, fresh] = largest.try_emplace({e->league, e->node}, e->sequence);
    if (!fresh) {
      ++repeated;
      it->second = std::max(it->second, e->sequence);
    }
  }
  FUZZ_REQUIRE(read.unread_count == unread.size());
  FUZZ_REQUIRE(read.unread.size() == std::min(unread.size(), read.kKeptOddLines));
  for (size_t i = 0; i < read.unread.size(); ++i) {
    FUZZ_REQUIRE(read.unread[i].number == unread[i]);
    FUZZ_REQUIRE(read.unread[i].shown.size() <= 40 * 4 + 32);  // a short piece, shown
  }
  FUZZ_REQUIRE(read.repeated_count == repeated);
  FUZZ_REQUIRE(read.senders.size() == largest.size());
  for (const dwx::AppliedSequence& e : read.senders) {
    FUZZ_REQUIRE(largest.at({e.league, e.node}) == e.sequence);
    FUZZ_REQUIRE(read.Last(e.node, e.league) == &e);
  }

  // The check: one line a kept odd line, one for the rest of each sort; nothing else.
  const size_t told = read.unread.size() + (read.unread_count > read.unread.size() ? 1 : 0) +
                      read.repeated.size() + (read.repeated_count > read.repeated.size() ? 1 : 0);
  FUZZ_REQUIRE(Count(findings, "APPLIED.SEQ: ") == told);
  if (!unread.empty()) {
    FUZZ_REQUIRE(findings.size() > 0);
    FUZZ_REQUIRE(
        Count(findings, "APPLIED.SEQ: line " + std::to_string(unread[0]) + " does not read") == 1);
  }

  // The unpack tool: while a line does not read, nothing, and it names the check's first line;
  // else from each sender only a sequence above its largest.
  for (const dwx::AppliedSequence& e : read.senders) {
    const std::string name = "G" + e.node + ".UUE";
    dwx::PacketHeader header;
    header.present = true;
    header.league = e.league;
    header.from = e.node;
    const auto refusal = [&](uint64_t sequence) {
      header.sequence = sequence;
      return dwx::OrderRefusal(read, e.league, name, header, sequence);
    };
    if (!unread.empty()) {
      FUZZ_REQUIRE(refusal(UINT64_MAX)
                       .starts_with(name + ": line " + std::to_string(unread[0]) +
                                    " of APPLIED.SEQ does not read"));
      continue;
    }
    FUZZ_REQUIRE(refusal(e.sequence).find("is the one applied already") != std::string::npos);
    if (e.sequence > 0) {
      FUZZ_REQUIRE(refusal(e.sequence - 1).find("is older than") != std::string::npos);
    }
    if (e.sequence < UINT64_MAX) FUZZ_REQUIRE(refusal(e.sequence + 1).empty());
  }
}

void CheckWriter(const fs::path& dir, const std::string& bytes, Input& in) {
  const fs::path path = dir / dwx::names::kAppliedSequence;
  dwx::AppliedSequence entry;
  entry.node = std::to_string(in.Take(1) % 12);
  if (in.Take(1) % 4 == 0) entry.node = in.Bytes(in.Take(1) % 4);  // perhaps no number
  entry.sequence = in.Take(8);
  entry.applied_at = static_cast<int64_t>(in.Take(8) >> 1);
  entry.league = in.Bytes(in.Take(1) % 12);
  const dwx::AppliedSequences before = dwx::ReadAppliedSequences(dir);
  try {
    dwx::KeepAppliedSequence(dir, entry);
  } catch (const dwx::IoError&) {
    FUZZ_REQUIRE(ReadAll(path) == bytes);  // refused: nothing written
    const std::string line = dwx::AppliedLine(entry);
    const std::string body = line.substr(0, line.size() - 2);
    FUZZ_REQUIRE(body.find('\n') != std::string::npos || Reference(body) != entry);
    return;
  }
  const dwx::AppliedSequences after = dwx::ReadAppliedSequences(dir);
  const dwx::AppliedSequence* kept = after.Last(entry.node, entry.league);
  FUZZ_REQUIRE(kept && *kept == entry);
  FUZZ_REQUIRE(after.unread_count == before.unread_count);
  for (const dwx::AppliedSequence& e : before.senders) {
    if (e.node == entry.node && e.league == entry.league) continue;
    const dwx::AppliedSequence* still = after.Last(e.node, e.league);
    FUZZ_REQUIRE(still && *still == e);
  }
  FUZZ_REQUIRE(after.senders.size() ==
               before.senders.size() + (before.Last(entry.node, entry.league) ? 0 : 1));
  // Every other line as it was.
  std::vector<std::string> others;
  for (const std::string& line : Lines(bytes)) {
    const auto e = Reference(line);
    if (!e || e->node != entry.node || e->league != entry.league) others.push_back(line);
  }
  std::vector<std::string> now_others;
  for (const std::string& line : Lines(ReadAll(path))) {
    if (line != dwx::AppliedLine(entry).substr(0, dwx::AppliedLine(entry).size() - 2)) {
      now_others.push_back(line);
    }
  }
  FUZZ_REQUIRE(now_others == others);
}

void CheckSent(const fs::path& dir, const std::string& bytes,
               const std::vector<std::string>& findings, uint64_t now) {
  const dwx::SentSequence sent = dwx::ReadSentSequence(dir);
  const std::vector<std::string> lines = Lines(bytes);
  std::optional<uint64_t> first;
  if (!lines.empty() && lines[0].size() <= dwx::kMaxSequenceLine) {
    first = dwx::ParseSequence(lines[0]);
  }
  FUZZ_REQUIRE(sent.present);
  FUZZ_REQUIRE(sent.last == first);
  FUZZ_REQUIRE(sent.odd.has_value() == !first);
  const bool stuck = first && dwx::SentSequenceStuck(*first, now);
  FUZZ_REQUIRE(Count(findings, "SENT.SEQ: ") == (!first || stuck ? 1u : 0u));

  const dwx::NextSequence next = dwx::NextSentSequence(dir);
  if (!next.refusal.empty()) {
    FUZZ_REQUIRE(first && *first >= now);  // the clock ran on meanwhile, never back
    FUZZ_REQUIRE(ReadAll(dir / dwx::names::kSentSequence) == bytes);
    return;
  }
  FUZZ_REQUIRE(!first || next.sequence > *first);
  FUZZ_REQUIRE(next.sequence >= now);
  FUZZ_REQUIRE(ReadAll(dir / dwx::names::kSentSequence) == std::to_string(next.sequence) + "\r\n");
  FUZZ_REQUIRE(dwx::ReadSentSequence(dir).last == next.sequence);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkDir dir("sequence_files");
  Input in{data, size};
  const uint64_t mode = in.Take(1);
  const std::string sent = in.Bytes(in.Take(1) % 64);
  const std::string applied = in.Bytes(in.Take(2) % 2048);
  const fs::path sent_path = dir.path / dwx::names::kSentSequence;
  const fs::path applied_path = dir.path / dwx::names::kAppliedSequence;
  WriteAll(sent_path, sent);
  WriteAll(applied_path, applied);
  const uint64_t now = dwx::MicrosecondsNow();

  if (mode % 8 == 0) {
    // Past the bound: refused whole, with the words the check gives.
    const auto bound = dwx::RuleOf(dwx::FileKind::kSequence).most_bytes;
    fs::resize_file(applied_path, static_cast<uintmax_t>(bound + 1 + static_cast<int64_t>(mode)));
    std::string reason;
    try {
      dwx::ReadAppliedSequences(dir.path);
    } catch (const dwx::IoError& e) {
      reason = e.reason;
    }
    FUZZ_REQUIRE(reason.find("more than a sequence file may hold") != std::string::npos);
    const std::vector<std::string> findings = dwx::CheckSequenceFiles(dir.path, now);
    FUZZ_REQUIRE(Count(findings, "APPLIED.SEQ: " + reason + ".") == 1);
    return 0;
  }
  const std::vector<std::string> findings = dwx::CheckSequenceFiles(dir.path, now);
  CheckApplied(dir.path, applied, findings);
  CheckWriter(dir.path, applied, in);
  CheckSent(dir.path, sent, findings, now);
  return 0;
}
