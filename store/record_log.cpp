#include "store/store.h"

namespace dwx {

std::string RecordNumber(int32_t index) { return "record " + std::to_string(int64_t{index} + 1); }

std::string RecordName(const std::filesystem::path& file, int32_t index, int16_t user_number) {
  return file.filename().string() + " " + RecordNumber(index) + " (user " +
         std::to_string(user_number) + ")";
}

}  // namespace dwx
