#pragma once
// The lines a league packet carries before its begin line: which league and BBS it comes from and
// its sequence, which rises with every packet that BBS sends. Decoders skip lines before begin, so
// the packet stays a plain uuencoded file.
//
//   League: <the sender's Network Name>
//   From: <the sender's Network Node>
//   Sequence: <decimal, 64 bits>
//   begin 644 G<node>.DAT

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace dwx {

struct PacketHeader {
  bool present = false;  // some line before begin is one of the header's
  std::optional<std::string> league, from;
  std::optional<uint64_t> sequence;  // empty also when the number is not one
  bool Complete() const { return league && from && sequence; }
};

// The header's lines, each ended with CR LF.
std::string HeaderLines(const std::string& league, const std::string& from, uint64_t sequence);

// The header of a packet file, read up to its begin line; nothing present when the file holds
// none or cannot be read.
PacketHeader ReadPacketHeader(const std::filesystem::path& packet);

// A decimal number of 64 bits without sign, or empty.
std::optional<uint64_t> ParseSequence(std::string_view text);

}  // namespace dwx
