#include "outside/barter/record_update.h"

#include <system_error>

#include "common/pstring.h"
#include "store/store.h"

namespace dwx {

namespace {

constexpr size_t kCashOffset = 852;
constexpr size_t kInventoryOffset = 1534;

}  // namespace

UpdateStatus UpdateCallerRecord(const std::filesystem::path& file, int16_t user_number,
                                const std::function<bool(CharacterRecord&)>& change,
                                CharacterRecord& rec) {
  std::error_code ec;
  // With ec given, a failed check does not throw and counts as NotFound. On that result rec keeps
  // its old contents.
  if (!std::filesystem::exists(file, ec)) return UpdateStatus::NotFound;

  bool changed = false;
  RecordBytes bytes{};
  const bool found = ChangeCallerRecord(
      file, user_number,
      [&](RecordBytes& b) {
        CharacterRecord fresh = DecodeCharacter(b);
        changed = change(fresh);
        if (!changed) return false;
        // Anything else the change sets in fresh is dropped, as no other field is put back into
        // the bytes.
        PutInt16(b, kCashOffset, fresh.Cash);
        for (int slot = 1; slot <= kInventorySlots; ++slot) {
          // Slots count from 1 and take two bytes each: slot 1 is at 1534, slot 2 at 1536.
          PutInt16(b, kInventoryOffset + 2 * static_cast<size_t>(slot - 1), fresh.Inventory[slot]);
        }
        return true;
      },
      bytes);
  if (!found) return UpdateStatus::NotFound;
  // Also done when the change declined, so rec is refreshed on Unchanged too.
  rec = DecodeCharacter(bytes);
  return changed ? UpdateStatus::Written : UpdateStatus::Unchanged;
}

}  // namespace dwx
