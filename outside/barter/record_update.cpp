#include "outside/barter/record_update.h"

#include <system_error>

#include "common/pstring.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

constexpr size_t kUserNumberOffset = 0;
constexpr size_t kCashOffset = 852;
constexpr size_t kInventoryOffset = 1534;

}  // namespace

UpdateStatus UpdateCallerRecord(const std::filesystem::path& file, int16_t user_number,
                                const std::function<bool(CharacterRecord&)>& change,
                                CharacterRecord& rec) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return UpdateStatus::NotFound;

  File f(file, File::Mode::ReadWrite);
  f.Lock();
  const int64_t size = f.Size();
  if (size % static_cast<int64_t>(kRecordSize) != 0) throw IoError{"read", file.string(), 0};
  const int64_t count = size / static_cast<int64_t>(kRecordSize);

  RecordBytes bytes{};
  int64_t index = 0;
  for (; index < count; ++index) {
    f.ReadExact(bytes.data(), bytes.size());
    if (GetInt16(bytes, kUserNumberOffset) == user_number) break;
  }
  if (index == count) return UpdateStatus::NotFound;

  CharacterRecord fresh = DecodeCharacter(bytes);
  if (!change(fresh)) {
    rec = DecodeCharacter(bytes);
    return UpdateStatus::Unchanged;
  }

  PutInt16(bytes, kCashOffset, fresh.Cash);
  for (int slot = 1; slot <= kInventorySlots; ++slot) {
    PutInt16(bytes, kInventoryOffset + 2 * static_cast<size_t>(slot - 1), fresh.Inventory[slot]);
  }
  {
    SignalHold hold;
    f.Seek(index * static_cast<int64_t>(kRecordSize));
    f.Write(bytes.data(), bytes.size());
  }
  f.Close();
  rec = DecodeCharacter(bytes);
  return UpdateStatus::Written;
}

}  // namespace dwx
