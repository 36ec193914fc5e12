/*
 * Writes and reads the text lines that stand before a packet's begin line. Both directions share
 * the same prefixes, so a changed prefix stops older packets from being recognised. Reading is
 * lenient: unknown lines are passed over, and of a repeated line the last one counts.
 */
#include "transfer/shared/packet_header.h"

#include <fstream>
#include <string_view>

namespace dwx {
namespace {

constexpr std::string_view kLeague = "League: ", kFrom = "From: ", kSequence = "Sequence: ";

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The header stands at the top of the file: a begin line further down than this is no packet's.
constexpr int kMaxLinesBeforeBegin = 64;

}  // namespace

std::string HeaderLines(const std::string& league, const std::string& from, uint64_t sequence) {
  return std::string(kLeague) + league + "\r\n" + std::string(kFrom) + from + "\r\n" +
         std::string(kSequence) + std::to_string(sequence) + "\r\n";
}

std::optional<uint64_t> ParseSequence(std::string_view text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Checked before multiplying, since unsigned overflow would wrap unnoticed. After
    // 1844674407370955161 a digit 5 gives exactly UINT64_MAX and passes, while 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

PacketHeader ReadPacketHeader(const std::filesystem::path& packet) {
  PacketHeader header;
  std::ifstream in(packet, std::ios::binary);
  std::string line;
  for (int n = 0; n < kMaxLinesBeforeBegin && std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWith(line, "begin ")) break;
    std::string_view l = line;
    if (StartsWith(l, kLeague)) {
      header.league = std::string(l.substr(kLeague.size()));
    } else if (StartsWith(l, kFrom)) {
      header.from = std::string(l.substr(kFrom.size()));
    } else if (StartsWith(l, kSequence)) {
      // A bad number leaves sequence empty but still marks the header present, so callers can tell
      // a damaged header from none.
      header.sequence = ParseSequence(l.substr(kSequence.size()));
      header.present = true;
      continue;
    } else {
      continue;
    }
    header.present = true;
  }
  return header;
}

}  // namespace dwx
