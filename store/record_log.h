#pragma once
// How the log names a character record: "G1.DAT record 4 (user 17)", records counted from 1.

#include <cstdint>
#include <filesystem>
#include <string>

namespace dwx {

std::string RecordName(const std::filesystem::path& file, int32_t index, int16_t user_number);

}  // namespace dwx
