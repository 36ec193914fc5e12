// The field codecs and the byte layouts of DWX.CFG and the character record.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "common/character.h"
#include "common/config.h"
#include "common/pstring.h"
#include "testing/record_layout.h"

namespace dwx {
namespace {

namespace record = testing::record;
namespace config = testing::config;
using testing::TextField;

// Copies raw bytes into a string so they compare with literals, zero bytes included. The range is
// not checked: offset + count must lie within the span.
std::string BytesAt(std::span<const uint8_t> bytes, size_t offset, size_t count) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), count);
}

// The odd offset 1 shows that fields need no alignment, and the zeros at both ends that exactly
// two bytes are written. -2 is 0xFFFE, stored as FE FF.
TEST(FieldCodec, Int16IsLittleEndianAndSigned) {
  std::array<uint8_t, 4> bytes{};
  PutInt16(bytes, 1, -2);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(GetInt16(bytes, 1), -2);
  PutInt16(bytes, 0, 0x1234);
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[1], 0x12);
  PutInt16(bytes, 0, -32768);
  EXPECT_EQ(GetInt16(bytes, 0), -32768);
}

// The length byte claims 200 characters in a field of 3. The bytes behind it run "abcdefg", so
// reading one too many would show a "d".
TEST(FieldCodec, StringLengthByteAboveCapacityIsReadAsCapacity) {
  std::array<uint8_t, 8> bytes{};
  bytes[0] = 200;
  for (size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>('a' + i - 1);
  EXPECT_EQ(GetPString(bytes, 0, 3), "abc");
  bytes[0] = 2;
  EXPECT_EQ(GetPString(bytes, 0, 3), "ab");
}

// The first write uses 2 of 4 characters and leaves the two x's behind them inside the field. The
// second is cut from 6 to 4, and the x in byte 5, just past the field, must survive.
TEST(FieldCodec, StringWriteCutsAtCapacityAndKeepsTheBytesAfter) {
  std::array<uint8_t, 6> bytes{};
  bytes.fill('x');
  PutPString(bytes, 0, 4, "ab");
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(BytesAt(bytes, 1, 5), "abxxx");
  PutPString(bytes, 0, 4, "123456");
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(BytesAt(bytes, 1, 5), "1234x");
}

// Bytes with every string length byte kept within its capacity, so a decode and encode must
// give them back unchanged.
template <size_t N>
std::array<uint8_t, N> NoisyBytes(unsigned seed, std::span<const TextField> texts) {
  std::mt19937 gen(seed);
  std::array<uint8_t, N> bytes{};
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  for (const TextField& t : texts) bytes[t.at] = static_cast<uint8_t>(bytes[t.at] % (t.cap + 1));
  return bytes;
}

// ---- DWX.CFG

struct ConfigStringCase {
  const char* name;
  TextField field;
  // A pointer to member lets one loop read and set each field by way of cfg.*member.
  std::string ConfigRecord::*member;
};

const ConfigStringCase kConfigStrings[] = {
    {"BbsName", config::kBbsName, &ConfigRecord::BbsName},
    {"ChainPath", config::kChainPath, &ConfigRecord::ChainPath},
    {"GamePath", config::kGamePath, &ConfigRecord::GamePath},
    {"NetworkName", config::kNetworkName, &ConfigRecord::NetworkName},
    {"NetworkNode", config::kNetworkNode, &ConfigRecord::NetworkNode},
    {"ArLetter", config::kArLetter, &ConfigRecord::ArLetter},
    {"DataPath", config::kDataPath, &ConfigRecord::DataPath},
    {"GmPassword", config::kGmPassword, &ConfigRecord::GmPassword},
};

TEST(ConfigCodec, EveryStringFieldAtItsOffset) {
  for (const auto& c : kConfigStrings) {
    SCOPED_TRACE(c.name);
    const size_t offset = c.field.at, cap = c.field.cap;
    // Decoding: a full-length value whose last byte is the field's last byte.
    std::array<uint8_t, kConfigSize> bytes{};
    bytes[offset] = static_cast<uint8_t>(cap);
    for (size_t i = 0; i < cap; ++i) bytes[offset + 1 + i] = static_cast<uint8_t>('A' + i % 26);
    const ConfigRecord cfg = DecodeConfig(bytes);
    EXPECT_EQ(cfg.*c.member, BytesAt(bytes, offset + 1, cap));
    for (const auto& other : kConfigStrings) {
      if (other.member != c.member) {
        EXPECT_EQ(cfg.*other.member, "") << other.name;
      }
    }
    // Encoding a value longer than the field stops at the capacity.
    ConfigRecord fresh;
    fresh.*c.member = std::string(cap + 3, 'z');
    const auto out = EncodeConfig(fresh);
    EXPECT_EQ(out[offset], cap);
    EXPECT_EQ(BytesAt(out, offset + 1, cap), std::string(cap, 'z'));
    if (offset + 1 + cap < kConfigSize) {
      EXPECT_EQ(out[offset + 1 + cap], 0);
    }
  }
}

TEST(ConfigCodec, UseArAndReservedBytes) {
  std::array<uint8_t, kConfigSize> bytes{};
  bytes[config::kUseAr] = 0x01;
  bytes[config::kUseAr + 1] = 0x80;
  for (size_t i = config::kReserved; i < kConfigSize; ++i) bytes[i] = static_cast<uint8_t>(i);
  ConfigRecord cfg = DecodeConfig(bytes);
  EXPECT_EQ(cfg.UseAr, static_cast<int16_t>(0x8001));
  cfg.UseAr = 1;
  const auto out = EncodeConfig(cfg);
  EXPECT_EQ(out[config::kUseAr], 1);
  EXPECT_EQ(out[config::kUseAr + 1], 0);
  const size_t reserved = kConfigSize - config::kReserved;
  EXPECT_EQ(BytesAt(out, config::kReserved, reserved), BytesAt(bytes, config::kReserved, reserved));
}

TEST(ConfigCodec, RoundTripIsByteIdentical) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const auto bytes = NoisyBytes<kConfigSize>(seed, config::kTexts);
    EXPECT_EQ(EncodeConfig(DecodeConfig(bytes)), bytes) << "seed " << seed;
  }
}

// Encoding writes the length 2 and the text "Fr" over the old bytes and does not clear the rest.
// The six bytes therefore still spell "Frisco", though a decode would now yield "Fr".
TEST(ConfigCodec, ShortenedStringKeepsTheOldBytesBehindIt) {
  std::array<uint8_t, kConfigSize> bytes{};
  bytes[0] = 6;
  std::copy_n("Frisco", 6, bytes.begin() + 1);
  ConfigRecord cfg = DecodeConfig(bytes);
  EXPECT_EQ(cfg.BbsName, "Frisco");
  cfg.BbsName = "Fr";
  const auto out = EncodeConfig(cfg);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(BytesAt(out, 1, 6), "Frisco");
}

// ---- The character record

struct IntCase {
  const char* name;  // with the index below, for an array
  size_t offset;
  // Returns a reference, so one accessor both reads and sets the field. A function is used because
  // a pointer to member cannot name a single array element such as SkillStatus[28].
  std::function<int16_t&(CharacterRecord&)> field;
};

struct StringCase {
  const char* name;
  TextField text;
  // The same kind of accessor as in IntCase, here also reaching into Languages and SpecialItems.
  std::function<std::string&(CharacterRecord&)> field;
};

std::vector<IntCase> CharacterInts() {
  std::vector<IntCase> v = {
      {"UserNumber", record::kUserNumber,
       [](CharacterRecord& r) -> int16_t& { return r.UserNumber; }},
      {"DamagePoints", record::kDamagePoints,
       [](CharacterRecord& r) -> int16_t& { return r.DamagePoints; }},
      {"Wounds", record::kWounds, [](CharacterRecord& r) -> int16_t& { return r.Wounds; }},
      {"Strength", record::kStrength, [](CharacterRecord& r) -> int16_t& { return r.Strength; }},
      {"Agility", record::kAgility, [](CharacterRecord& r) -> int16_t& { return r.Agility; }},
      {"Intelligence", record::kIntelligence,
       [](CharacterRecord& r) -> int16_t& { return r.Intelligence; }},
      {"Concentration", record::kConcentration,
       [](CharacterRecord& r) -> int16_t& { return r.Concentration; }},
      {"Charisma", record::kCharisma, [](CharacterRecord& r) -> int16_t& { return r.Charisma; }},
      {"Age", record::kAge, [](CharacterRecord& r) -> int16_t& { return r.Age; }},
      {"SkillPoints", record::kSkillPoints,
       [](CharacterRecord& r) -> int16_t& { return r.SkillPoints; }},
      {"GenerationPoints", record::kGenerationPoints,
       [](CharacterRecord& r) -> int16_t& { return r.GenerationPoints; }},
      {"Cash", record::kCash, [](CharacterRecord& r) -> int16_t& { return r.Cash; }},
  };
  // The first and the last of each array.
  for (int n : {1, kSkillCount}) {
    v.push_back({"SkillStatus", record::SkillStatus(n),
                 [n](CharacterRecord& r) -> int16_t& { return r.SkillStatus[n]; }});
    v.push_back({"SkillBonus", record::SkillBonus(n),
                 [n](CharacterRecord& r) -> int16_t& { return r.SkillBonus[n]; }});
    v.push_back({"PenaltyBonus", record::PenaltyBonus(n),
                 [n](CharacterRecord& r) -> int16_t& { return r.PenaltyBonus[n]; }});
  }
  for (int n : {1, 2, kInventorySlots}) {
    v.push_back({"Inventory", record::Inventory(n),
                 [n](CharacterRecord& r) -> int16_t& { return r.Inventory[n]; }});
  }
  return v;
}

std::vector<StringCase> CharacterStrings() {
  std::vector<StringCase> v = {
      {"UserName", record::kUserName,
       [](CharacterRecord& r) -> std::string& { return r.UserName; }},
      {"CharacterName", record::kCharacterName,
       [](CharacterRecord& r) -> std::string& { return r.CharacterName; }},
      {"Race", record::kRace, [](CharacterRecord& r) -> std::string& { return r.Race; }},
      {"Height", record::kHeight, [](CharacterRecord& r) -> std::string& { return r.Height; }},
      {"Weight", record::kWeight, [](CharacterRecord& r) -> std::string& { return r.Weight; }},
  };
  for (int n : {1, 2}) {
    v.push_back({"Languages", record::Languages(n),
                 [n](CharacterRecord& r) -> std::string& { return r.Languages[n]; }});
  }
  for (int n : {1, 2, kSpecialItemCount}) {
    v.push_back({"SpecialItems", record::SpecialItems(n),
                 [n](CharacterRecord& r) -> std::string& { return r.SpecialItems[n]; }});
  }
  return v;
}

TEST(CharacterCodec, EveryIntegerFieldAtItsOffset) {
  for (auto& c : CharacterInts()) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset));
    RecordBytes bytes{};
    bytes[c.offset] = 0xFD;
    bytes[c.offset + 1] = 0xFF;
    CharacterRecord rec = DecodeCharacter(bytes);
    EXPECT_EQ(c.field(rec), -3);
    for (auto& other : CharacterInts()) {
      if (other.offset != c.offset) {
        EXPECT_EQ(other.field(rec), 0) << other.name << " at " << other.offset;
      }
    }
    CharacterRecord fresh;
    c.field(fresh) = 0x0102;
    const RecordBytes out = EncodeCharacter(fresh);
    RecordBytes expected{};
    expected[c.offset] = 0x02;
    expected[c.offset + 1] = 0x01;
    EXPECT_EQ(out, expected);
  }
}

TEST(CharacterCodec, EveryStringFieldAtItsOffset) {
  for (auto& c : CharacterStrings()) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.text.at));
    const size_t offset = c.text.at, cap = c.text.cap;
    RecordBytes bytes{};
    bytes[offset] = static_cast<uint8_t>(cap);
    for (size_t i = 0; i < cap; ++i) bytes[offset + 1 + i] = static_cast<uint8_t>('a' + i % 26);
    CharacterRecord rec = DecodeCharacter(bytes);
    EXPECT_EQ(c.field(rec), BytesAt(bytes, offset + 1, cap));
    for (auto& other : CharacterStrings()) {
      if (other.text.at != offset) {
        EXPECT_EQ(other.field(rec), "") << other.name << " at " << other.text.at;
      }
    }
    CharacterRecord fresh;
    c.field(fresh) = std::string(cap + 1, 'Q');
    const RecordBytes out = EncodeCharacter(fresh);
    RecordBytes expected{};
    expected[offset] = static_cast<uint8_t>(cap);
    for (size_t i = 0; i < cap; ++i) expected[offset + 1 + i] = 'Q';
    EXPECT_EQ(out, expected);
  }
}

TEST(CharacterCodec, LengthBytePastCapacityStopsAtTheField) {
  RecordBytes bytes{};
  bytes[record::kUserName.at] = 255;  // capacity 30
  for (size_t i = record::kUserName.at + 1; i < record::kDamagePoints; ++i) bytes[i] = 'n';
  bytes[record::kCharacterName.at] = 1;                    // "n"
  bytes[record::SpecialItems(kSpecialItemCount).at] = 99;  // the last field of the record
  const CharacterRecord rec = DecodeCharacter(bytes);
  EXPECT_EQ(rec.UserName, std::string(30, 'n'));
  EXPECT_EQ(rec.CharacterName, "n");
  EXPECT_EQ(rec.SpecialItems[5].size(), 30u);
}

TEST(CharacterCodec, RoundTripIsByteIdentical) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const auto bytes = NoisyBytes<kRecordSize>(seed, record::kTexts);
    EXPECT_EQ(EncodeCharacter(DecodeCharacter(bytes)), bytes) << "seed " << seed;
  }
}

TEST(CharacterCodec, ChangedFieldsOverwriteOnlyTheirBytes) {
  const auto bytes = NoisyBytes<kRecordSize>(7, record::kTexts);
  CharacterRecord rec = DecodeCharacter(bytes);
  rec.Cash = 1234;
  rec.Inventory[40] = 87;
  RecordBytes expected = bytes;
  expected[record::kCash] = 1234 & 0xFF;
  expected[record::kCash + 1] = 1234 >> 8;
  expected[record::Inventory(kInventorySlots)] = 87;
  expected[record::Inventory(kInventorySlots) + 1] = 0;
  EXPECT_EQ(EncodeCharacter(rec), expected);
}

TEST(MakeDefaultCharacter, NewCharacterValues) {
  RecordBytes someone{};
  someone.fill(0x5A);
  for (const TextField& t : record::kTexts) someone[t.at] = 3;
  CharacterRecord rec = DecodeCharacter(someone);  // the last record of a failed lookup

  const std::string forty = "Abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
  MakeDefaultCharacter(rec, 42, forty);
  EXPECT_EQ(rec.UserNumber, 42);
  EXPECT_EQ(rec.UserName, forty.substr(0, 30));
  EXPECT_EQ(rec.CharacterName, "");
  EXPECT_EQ(rec.Height, "");
  EXPECT_EQ(rec.Weight, "");
  EXPECT_EQ(rec.DamagePoints, 0);
  EXPECT_EQ(rec.Wounds, 0);
  EXPECT_EQ(rec.Age, 0);
  for (int16_t stat :
       {rec.Strength, rec.Agility, rec.Intelligence, rec.Concentration, rec.Charisma}) {
    EXPECT_EQ(stat, 1);
  }
  EXPECT_EQ(rec.Race, "American");
  EXPECT_EQ(rec.SkillPoints, 1000);
  EXPECT_EQ(rec.GenerationPoints, 40);
  EXPECT_EQ(rec.Cash, 300);
  for (int i = 1; i <= kSkillCount; ++i) {
    EXPECT_EQ(rec.SkillStatus[i], 0);
    EXPECT_EQ(rec.SkillBonus[i], 0);
    EXPECT_EQ(rec.PenaltyBonus[i], 0);
  }
  EXPECT_EQ(rec.Languages[1], "English");
  EXPECT_EQ(rec.Languages[2], "");
  for (int i = 1; i <= kInventorySlots; ++i) EXPECT_EQ(rec.Inventory[i], 0);
  for (int i = 1; i <= kSpecialItemCount; ++i) EXPECT_EQ(rec.SpecialItems[i], "");

  // Nothing of the previous record's bytes survives in the new record.
  const RecordBytes out = EncodeCharacter(rec);
  for (size_t i = 0; i < kRecordSize; ++i) ASSERT_NE(out[i], 0x5A) << "byte " << i;
  EXPECT_EQ(out[2], 30);
  EXPECT_EQ(BytesAt(out, 81, 8), "American");
  EXPECT_EQ(out[81 + 8], 0);
}

}  // namespace
}  // namespace dwx
