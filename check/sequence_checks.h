#pragma once
// The league's sequences in the game directory (transfer/shared/sequence_files.h): every line of
// APPLIED.SEQ reads, each sender of a league has one line only, and SENT.SEQ holds a sequence.
// A line that does not read is one the unpack tool passes over: it forgets the last packet it
// applied from that sender, and would take an older one again.

#include <filesystem>
#include <string>
#include <vector>

namespace dwx {

// One plain line a finding, each beginning with the file's name. Changes nothing.
std::vector<std::string> CheckSequenceFiles(const std::filesystem::path& game_dir);

}  // namespace dwx
