// The trading post over a caller's keys: the first bytes give the caller's cash and goods and how
// many other callers share the file, the rest are the keys typed. After the run: it ended as the
// program may end, other callers' records are byte for byte as they were, the caller's record
// changed only in Cash and Inventory, only catalogue goods came and went, and no trade made money.

#include "outside/barter/barter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/character.h"
#include "common/tables.h"
#include "fuzz/check.h"
#include "outside/barter/trade_rules.h"
#include "platform/context.h"
#include "platform/exit.h"
#include "testing/game_config.h"
#include "testing/record_layout.h"
#include "testing/session.h"

namespace {

constexpr int16_t kCaller = 12;
constexpr size_t kCashAt = dwx::testing::record::kCash;
constexpr size_t kInventoryAt = dwx::testing::record::Inventory(1);
constexpr size_t kHeader = 3 + dwx::kInventorySlots;  // others, cash, one byte per slot

std::string Bytes(const dwx::RecordBytes& b) { return std::string(b.begin(), b.end()); }

// The game directory every input uses: settings and CHAIN.TXT once, the character file per input.
const dwx::testing::TempDir& GameDir() {
  static const dwx::testing::TempDir* dir = [] {
    auto* d = new dwx::testing::TempDir;
    dwx::testing::WriteConfigFile(d->path(), dwx::testing::GameConfig("Fuzz BBS", "7"));
    dwx::testing::WriteFile(*d / "CHAIN.TXT", std::to_string(kCaller) + "\r\nJOHN DOE\r\n");
    return d;
  }();
  return *dir;
}

dwx::CharacterRecord Character(int16_t user) {
  dwx::CharacterRecord rec;
  dwx::MakeDefaultCharacter(rec, user, "USER " + std::to_string(user));
  return rec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const int others = data[0] % 4;
  const bool caller_has_record = data[0] < 0xF0;
  dwx::CharacterRecord caller = Character(kCaller);
  caller.Cash = static_cast<int16_t>(data[1] | (data[2] << 8));
  for (int slot = 1; slot <= dwx::kInventorySlots; ++slot) {
    const uint8_t b = data[2 + slot];
    caller.Inventory[static_cast<size_t>(slot)] = b < 128 ? b : 0;  // half the slots empty
  }
  std::string file;
  for (int i = 0; i < others; ++i)
    file += Bytes(dwx::EncodeCharacter(Character(static_cast<int16_t>(100 + i))));
  const size_t caller_at = file.size();
  if (caller_has_record) file += Bytes(dwx::EncodeCharacter(caller));
  file += Bytes(dwx::EncodeCharacter(Character(200)));
  const std::filesystem::path path = GameDir() / "G7.DAT";
  dwx::testing::WriteFile(path, file);

  const std::string keys(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  dwx::testing::Session s(GameDir().path(), keys);
  const int code = dwx::RunGuarded(s.ctx, dwx::RunBarter);
  const std::string& out = s.Output();
  FUZZ_REQUIRE(code == dwx::kExitNormal || code == dwx::kExitHangup || code == dwx::kExitBreak);
  for (size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1)) {
    FUZZ_REQUIRE(i > 0 && out[i - 1] == '\r');
  }

  const std::string after = dwx::testing::ReadFile(path);
  FUZZ_REQUIRE(after.size() == file.size());
  if (!caller_has_record) {
    FUZZ_REQUIRE(after == file);
    return 0;
  }
  const std::string before_rec = file.substr(caller_at, dwx::kRecordSize);
  const std::string after_rec = after.substr(caller_at, dwx::kRecordSize);
  FUZZ_REQUIRE(after.compare(0, caller_at, file, 0, caller_at) == 0);
  FUZZ_REQUIRE(after.compare(caller_at + dwx::kRecordSize, std::string::npos, file,
                             caller_at + dwx::kRecordSize, std::string::npos) == 0);
  for (size_t i = 0; i < dwx::kRecordSize; ++i) {
    const bool cash = i >= kCashAt && i < kCashAt + 2;
    const bool goods = i >= kInventoryAt && i < kInventoryAt + 2 * dwx::kInventorySlots;
    if (!cash && !goods) FUZZ_REQUIRE(after_rec[i] == before_rec[i]);
  }

  // A slot changed only by a sale of a catalogue item, a purchase into it, or both. A sale pays
  // half the price and a purchase costs all of it, so no session makes money: the cash is at most
  // what these changes account for (a sale and purchase in one slot that left it as it was only
  // lose more). Only a purchase takes cash, and only when the cash covers the price.
  int bought = 0, sold = 0;
  for (int slot = 1; slot <= dwx::kInventorySlots; ++slot) {
    const size_t at = dwx::testing::record::Inventory(slot);
    const int16_t was = dwx::testing::Int16At(before_rec, at),
                  now = dwx::testing::Int16At(after_rec, at);
    if (was == now) continue;
    if (was != 0) {
      FUZZ_REQUIRE(dwx::IsCatalogueItem(was));
      sold += dwx::SalePrice(was);
    }
    if (now != 0) {
      FUZZ_REQUIRE(dwx::IsCatalogueItem(now));
      bought += dwx::ItemPrices[static_cast<size_t>(now)];
    }
  }
  const int cash_before = dwx::testing::Int16At(before_rec, kCashAt),
            cash_after = dwx::testing::Int16At(after_rec, kCashAt);
  FUZZ_REQUIRE(cash_after <= cash_before - bought + sold);
  FUZZ_REQUIRE(cash_after >= std::min(cash_before, 0));
  return 0;
}
