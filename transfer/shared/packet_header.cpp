#include "transfer/shared/packet_header.h"

#include "platform/file.h"
#include "platform/file_kinds.h"

namespace dwx {
namespace {

constexpr std::string_view kLeague = "League: ", kFrom = "From: ", kSequence = "Sequence: ";

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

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

PacketHeader ParsePacketHeader(std::string_view top) {
  PacketHeader header;
  top = top.substr(0, kMaxBytesBeforeBegin);
  bool seen_league = false, seen_from = false, seen_sequence = false;
  // Takes the line's value unless a line of its name came before.
  const auto take = [&](bool& seen, std::string_view name) {
    header.present = true;
    if (seen && header.twice.empty()) header.twice = std::string(name.substr(0, name.size() - 1));
    const bool first = !seen;
    seen = true;
    return first;
  };
  for (int n = 0; n < kMaxLinesBeforeBegin; ++n) {
    const size_t end = top.find('\n');
    if (end == std::string_view::npos) break;  // the last line, or one cut off
    std::string_view line = top.substr(0, end);
    top.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (StartsWith(line, "begin ")) break;
    const bool overlong = line.size() > kMaxHeaderLine;
    if (StartsWith(line, kLeague)) {
      if (take(seen_league, kLeague)) header.league = std::string(line.substr(kLeague.size()));
    } else if (StartsWith(line, kFrom)) {
      if (take(seen_from, kFrom)) header.from = std::string(line.substr(kFrom.size()));
    } else if (StartsWith(line, kSequence)) {
      if (take(seen_sequence, kSequence))
        header.sequence = ParseSequence(line.substr(kSequence.size()));
    } else {
      continue;
    }
    header.overlong = header.overlong || overlong;
  }
  return header;
}

PacketHeader ReadPacketHeader(const std::filesystem::path& packet) {
  File file(packet, FileKind::kTransfer, File::Mode::Read);
  std::string top(kMaxBytesBeforeBegin, '\0');
  top.resize(file.Read(top.data(), top.size()));
  return ParsePacketHeader(top);
}

}  // namespace dwx
