#pragma once
// The lines a league packet carries before its begin line: which league and BBS it comes from and
// its sequence, which rises with every packet that BBS sends. Decoders skip lines before begin, so
// the packet stays a plain uuencoded file.
//
//   League: <the sender's Network Name>
//   From: <the sender's Network Node>
//   Sequence: <decimal, 64 bits>
//   begin 644 G<node>.DAT
//
// The header stands at the top: only the first kMaxLinesBeforeBegin lines within the first
// kMaxBytesBeforeBegin bytes are read for it, and a header line is at most kMaxHeaderLine long.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dwx {

inline constexpr int kMaxLinesBeforeBegin = 64;
inline constexpr size_t kMaxBytesBeforeBegin = 64 * 1024;
inline constexpr size_t kMaxHeaderLine = 256;

struct PacketHeader {
  bool present = false;  // some line before begin is one of the header's
  std::optional<std::string> league, from;
  std::optional<uint64_t> sequence;  // empty also when the number is not one
  std::string twice;                 // a header line found twice ("Sequence:"): no sender's
  bool overlong = false;             // a header line longer than kMaxHeaderLine
  bool Complete() const { return league && from && sequence; }
};

// The header's lines, each ended with CR LF.
std::string HeaderLines(const std::string& league, const std::string& from, uint64_t sequence);

// The header in the first bytes of a packet (up to kMaxBytesBeforeBegin of them; a line cut off
// at their end is not read).
PacketHeader ParsePacketHeader(std::string_view top);

// The header of a packet file, opened as a transfer file: one that is not what a transfer file
// must be is refused (IoError{"open", path, EINVAL, what it is}), and other file errors throw
// IoError. Nothing present when the file holds none.
PacketHeader ReadPacketHeader(const std::filesystem::path& packet);

// A decimal number of 64 bits without sign, or empty.
std::optional<uint64_t> ParseSequence(std::string_view text);

}  // namespace dwx
