#pragma once
// The league's sequences in the game directory (transfer/shared/sequence_files.h), read by the
// reader the unpack and pack tools use: each file is what a sequence file must be, every line of
// APPLIED.SEQ reads (while one does not, the unpack tool applies no packet), each sender of a
// league has one line only, and SENT.SEQ holds a sequence after which a packet can be sent.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dwx {

// One plain line a finding, each beginning with the file's name; now_us is the clock in
// microseconds since 1970. Changes nothing.
std::vector<std::string> CheckSequenceFiles(const std::filesystem::path& game_dir, uint64_t now_us);

}  // namespace dwx
