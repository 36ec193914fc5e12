#pragma once
// What a received transfer file may write: G<n>.UUE gives G<n>.DAT and nothing else.

#include <filesystem>
#include <string>

namespace dwx {

// The file name on the transfer file's begin line, read line by line exactly as the decoder reads
// it; empty when the file holds no begin line or cannot be read.
std::string NameInside(const std::filesystem::path& transfer);

// G followed by digits and a dot (the base name of a character file), in either case.
bool IsCharacterBase(const std::string& base);

bool SameNameNoCase(const std::string& a, const std::string& b);

}  // namespace dwx
