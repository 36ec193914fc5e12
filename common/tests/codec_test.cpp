// The field codecs and the byte layouts of DWX.CFG and the character record.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "common/character.h"
#include "common/config.h"
#include "common/pstring.h"

namespace dwx {
namespace {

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
std::array<uint8_t, N> NoisyBytes(unsigned seed,
                                  std::initializer_list<std::pair<size_t, size_t>> strings) {
  // A fixed seed gives the same bytes on every run, so a failing seed can be repeated.
  std::mt19937 gen(seed);
  std::array<uint8_t, N> bytes{};
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  // The remainder lies in 0..cap: with capacity 30, a byte of 200 becomes 200 % 31 = 14. A larger
  // length would be read as the capacity and written back as that, which would break the round
  // trip.
  for (const auto& [offset, cap] : strings)
    bytes[offset] = static_cast<uint8_t>(bytes[offset] % (cap + 1));
  return bytes;
}

// ---- DWX.CFG

struct ConfigStringCase {
  const char* name;
  // Position of the length byte; the text starts one byte later.
  size_t offset;
  size_t cap;
  // A pointer to member lets one loop read and set each field by way of cfg.*member.
  std::string ConfigRecord::*member;
};

// A field takes its capacity plus one length byte, so each offset follows from the one before: 31
// + 1 + 30 = 62. DataPath ends at 143, where the two bytes of UseAr lie before GmPassword at 145.
const ConfigStringCase kConfigStrings[] = {
    {"BbsName", 0, 30, &ConfigRecord::BbsName},
    {"ChainPath", 31, 30, &ConfigRecord::ChainPath},
    {"GamePath", 62, 30, &ConfigRecord::GamePath},
    {"NetworkName", 93, 10, &ConfigRecord::NetworkName},
    {"NetworkNode", 104, 5, &ConfigRecord::NetworkNode},
    {"ArLetter", 110, 1, &ConfigRecord::ArLetter},
    {"DataPath", 112, 30, &ConfigRecord::DataPath},
    {"GmPassword", 145, 30, &ConfigRecord::GmPassword},
};

TEST(ConfigCodec, EveryStringFieldAtItsOffset) {
  for (const auto& c : kConfigStrings) {
    SCOPED_TRACE(c.name);
    // Decoding: a full-length value whose last byte is the field's last byte.
    std::array<uint8_t, kConfigSize> bytes{};
    // The other length bytes stay zero, so a field decoded at a wrong offset shows up as text in a
    // neighbour or as a wrong value here.
    bytes[c.offset] = static_cast<uint8_t>(c.cap);
    for (size_t i = 0; i < c.cap; ++i) bytes[c.offset + 1 + i] = static_cast<uint8_t>('A' + i % 26);
    const ConfigRecord cfg = DecodeConfig(bytes);
    EXPECT_EQ(cfg.*c.member, BytesAt(bytes, c.offset + 1, c.cap));
    for (const auto& other : kConfigStrings) {
      if (other.member != c.member) {
        EXPECT_EQ(cfg.*other.member, "") << other.name;
      }
    }
    // Encoding a value longer than the field stops at the capacity.
    ConfigRecord fresh;
    // Three characters too many: without the cut they would run over the byte checked below.
    fresh.*c.member = std::string(c.cap + 3, 'z');
    const auto out = EncodeConfig(fresh);
    EXPECT_EQ(out[c.offset], c.cap);
    EXPECT_EQ(BytesAt(out, c.offset + 1, c.cap), std::string(c.cap, 'z'));
    // The byte right behind the field belongs to whatever follows it and must stay zero. The
    // condition keeps the index inside the array for a field that ends the layout.
    if (c.offset + 1 + c.cap < kConfigSize) {
      EXPECT_EQ(out[c.offset + 1 + c.cap], 0);
    }
  }
}

TEST(ConfigCodec, UseArAndReservedBytes) {
  std::array<uint8_t, kConfigSize> bytes{};
  // Low byte first, 01 80 is 0x8001, which as a signed value is -32767; the cast gives the
  // expected side the same sign.
  bytes[143] = 0x01;
  bytes[144] = 0x80;
  // Each byte holds its own index, so reserved bytes that were shifted on the way through would
  // differ as well as lost ones.
  for (size_t i = 176; i < kConfigSize; ++i) bytes[i] = static_cast<uint8_t>(i);
  ConfigRecord cfg = DecodeConfig(bytes);
  EXPECT_EQ(cfg.UseAr, static_cast<int16_t>(0x8001));
  // Changing a field before encoding shows that the reserved bytes come through an edit too, not
  // just through an untouched record.
  cfg.UseAr = 1;
  const auto out = EncodeConfig(cfg);
  EXPECT_EQ(out[143], 1);
  EXPECT_EQ(out[144], 0);
  EXPECT_EQ(BytesAt(out, 176, 11), BytesAt(bytes, 176, 11));
}

// Noise also fills the space behind short strings and the reserved bytes, so this passes only if
// the record carries along bytes that no field shows.
TEST(ConfigCodec, RoundTripIsByteIdentical) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const auto bytes = NoisyBytes<kConfigSize>(
        seed, {{0, 30}, {31, 30}, {62, 30}, {93, 10}, {104, 5}, {110, 1}, {112, 30}, {145, 30}});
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
  const char* name;
  size_t offset;
  // Returns a reference, so one accessor both reads and sets the field. A function is used because
  // a pointer to member cannot name a single array element such as SkillStatus[28].
  std::function<int16_t&(CharacterRecord&)> field;
};

struct StringCase {
  const char* name;
  size_t offset;
  size_t cap;
  // The same kind of accessor as in IntCase, here also reaching into Languages and SpecialItems.
  std::function<std::string&(CharacterRecord&)> field;
};

std::vector<IntCase> CharacterInts() {
  // Arrays are listed by their first and last elements, which fixes both start and spacing:
  // SkillStatus[28] lies at 854 + 27 * 2 = 908. Element 0 has no bytes in the file; SkillStatus[1]
  // follows directly on Cash at 852.
  std::vector<IntCase> v = {
      {"UserNumber", 0, [](CharacterRecord& r) -> int16_t& { return r.UserNumber; }},
      {"DamagePoints", 64, [](CharacterRecord& r) -> int16_t& { return r.DamagePoints; }},
      {"Wounds", 66, [](CharacterRecord& r) -> int16_t& { return r.Wounds; }},
      {"Strength", 68, [](CharacterRecord& r) -> int16_t& { return r.Strength; }},
      {"Agility", 70, [](CharacterRecord& r) -> int16_t& { return r.Agility; }},
      {"Intelligence", 72, [](CharacterRecord& r) -> int16_t& { return r.Intelligence; }},
      {"Concentration", 74, [](CharacterRecord& r) -> int16_t& { return r.Concentration; }},
      {"Charisma", 76, [](CharacterRecord& r) -> int16_t& { return r.Charisma; }},
      {"Age", 78, [](CharacterRecord& r) -> int16_t& { return r.Age; }},
      {"SkillPoints", 848, [](CharacterRecord& r) -> int16_t& { return r.SkillPoints; }},
      {"GenerationPoints", 850, [](CharacterRecord& r) -> int16_t& { return r.GenerationPoints; }},
      {"Cash", 852, [](CharacterRecord& r) -> int16_t& { return r.Cash; }},
      {"SkillStatus[1]", 854, [](CharacterRecord& r) -> int16_t& { return r.SkillStatus[1]; }},
      {"SkillStatus[28]", 908, [](CharacterRecord& r) -> int16_t& { return r.SkillStatus[28]; }},
      {"SkillBonus[1]", 910, [](CharacterRecord& r) -> int16_t& { return r.SkillBonus[1]; }},
      {"SkillBonus[28]", 964, [](CharacterRecord& r) -> int16_t& { return r.SkillBonus[28]; }},
      {"PenaltyBonus[1]", 1478, [](CharacterRecord& r) -> int16_t& { return r.PenaltyBonus[1]; }},
      {"PenaltyBonus[28]", 1532, [](CharacterRecord& r) -> int16_t& { return r.PenaltyBonus[28]; }},
      {"Inventory[1]", 1534, [](CharacterRecord& r) -> int16_t& { return r.Inventory[1]; }},
      {"Inventory[2]", 1536, [](CharacterRecord& r) -> int16_t& { return r.Inventory[2]; }},
      {"Inventory[40]", 1612, [](CharacterRecord& r) -> int16_t& { return r.Inventory[40]; }},
  };
  return v;
}

std::vector<StringCase> CharacterStrings() {
  // SpecialItems entries are 31 bytes apart, a length byte and 30 characters, so the fifth starts
  // at 1614 + 4 * 31 = 1738.
  std::vector<StringCase> v = {
      {"UserName", 2, 30, [](CharacterRecord& r) -> std::string& { return r.UserName; }},
      {"CharacterName", 33, 30, [](CharacterRecord& r) -> std::string& { return r.CharacterName; }},
      {"Race", 80, 255, [](CharacterRecord& r) -> std::string& { return r.Race; }},
      {"Height", 336, 255, [](CharacterRecord& r) -> std::string& { return r.Height; }},
      {"Weight", 592, 255, [](CharacterRecord& r) -> std::string& { return r.Weight; }},
      {"Languages[1]", 966, 255, [](CharacterRecord& r) -> std::string& { return r.Languages[1]; }},
      {"Languages[2]", 1222, 255,
       [](CharacterRecord& r) -> std::string& { return r.Languages[2]; }},
      {"SpecialItems[1]", 1614, 30,
       [](CharacterRecord& r) -> std::string& { return r.SpecialItems[1]; }},
      {"SpecialItems[2]", 1645, 30,
       [](CharacterRecord& r) -> std::string& { return r.SpecialItems[2]; }},
      {"SpecialItems[5]", 1738, 30,
       [](CharacterRecord& r) -> std::string& { return r.SpecialItems[5]; }},
  };
  return v;
}

TEST(CharacterCodec, EveryIntegerFieldAtItsOffset) {
  for (auto& c : CharacterInts()) {
    SCOPED_TRACE(c.name);
    RecordBytes bytes{};
    // FD FF is 0xFFFD, or -3. Both bytes are nonzero, so a field read one byte off would not give
    // this value.
    bytes[c.offset] = 0xFD;
    bytes[c.offset + 1] = 0xFF;
    CharacterRecord rec = DecodeCharacter(bytes);
    EXPECT_EQ(c.field(rec), -3);
    // The rest of the record is zero, so a nonzero value in another field means that two fields
    // overlap or share an offset.
    for (auto& other : CharacterInts()) {
      if (other.offset != c.offset) {
        EXPECT_EQ(other.field(rec), 0) << other.name;
      }
    }
    CharacterRecord fresh;
    // Two different bytes reveal a swapped order. The comparison covers the whole record, so it
    // also requires a fresh record to encode as zeros everywhere else.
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
    SCOPED_TRACE(c.name);
    RecordBytes bytes{};
    bytes[c.offset] = static_cast<uint8_t>(c.cap);
    // A running alphabet makes text read from a shifted position differ, which a single repeated
    // letter would not.
    for (size_t i = 0; i < c.cap; ++i) bytes[c.offset + 1 + i] = static_cast<uint8_t>('a' + i % 26);
    CharacterRecord rec = DecodeCharacter(bytes);
    EXPECT_EQ(c.field(rec), BytesAt(bytes, c.offset + 1, c.cap));
    for (auto& other : CharacterStrings()) {
      if (other.offset != c.offset) {
        EXPECT_EQ(other.field(rec), "") << other.name;
      }
    }
    CharacterRecord fresh;
    // One character over the capacity. For the fields of 255 this makes 256, a length whose low
    // byte is 0, so the cut has to come before the length is stored.
    c.field(fresh) = std::string(c.cap + 1, 'Q');
    const RecordBytes out = EncodeCharacter(fresh);
    RecordBytes expected{};
    expected[c.offset] = static_cast<uint8_t>(c.cap);
    for (size_t i = 0; i < c.cap; ++i) expected[c.offset + 1 + i] = 'Q';
    EXPECT_EQ(out, expected);
  }
}

TEST(CharacterCodec, LengthBytePastCapacityStopsAtTheField) {
  RecordBytes bytes{};
  bytes[2] = 255;  // UserName, capacity 30
  // Fills the text of both names. Byte 33 is then set to 1 because it is the length byte of
  // CharacterName, the first byte a UserName read past its 30 characters would take in.
  for (size_t i = 3; i < 64; ++i) bytes[i] = 'n';
  bytes[33] = 1;              // CharacterName "n"
  // The field starts at byte 1738, so 99 characters from there would run past the end of the
  // record. Its text is left zero, hence only the size is checked.
  bytes[1614 + 4 * 31] = 99;  // SpecialItems[5], the last field of the record
  const CharacterRecord rec = DecodeCharacter(bytes);
  EXPECT_EQ(rec.UserName, std::string(30, 'n'));
  EXPECT_EQ(rec.CharacterName, "n");
  EXPECT_EQ(rec.SpecialItems[5].size(), 30u);
}

TEST(CharacterCodec, RoundTripIsByteIdentical) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    // The list has to name each string of the record, including SpecialItems[3] and [4] at 1676
    // and 1707, which CharacterStrings leaves out. A length byte missing here could exceed its
    // capacity and fail the comparison.
    const auto bytes = NoisyBytes<kRecordSize>(seed, {{2, 30},
                                                      {33, 30},
                                                      {80, 255},
                                                      {336, 255},
                                                      {592, 255},
                                                      {966, 255},
                                                      {1222, 255},
                                                      {1614, 30},
                                                      {1645, 30},
                                                      {1676, 30},
                                                      {1707, 30},
                                                      {1738, 30}});
    EXPECT_EQ(EncodeCharacter(DecodeCharacter(bytes)), bytes) << "seed " << seed;
  }
}

TEST(CharacterCodec, ChangedFieldsOverwriteOnlyTheirBytes) {
  // Random content in all other fields makes a stray write visible; on a zeroed record, a stray
  // zero would go unnoticed.
  const auto bytes = NoisyBytes<kRecordSize>(7, {{2, 30},
                                                 {33, 30},
                                                 {80, 255},
                                                 {336, 255},
                                                 {592, 255},
                                                 {966, 255},
                                                 {1222, 255},
                                                 {1614, 30},
                                                 {1645, 30},
                                                 {1676, 30},
                                                 {1707, 30},
                                                 {1738, 30}});
  CharacterRecord rec = DecodeCharacter(bytes);
  rec.Cash = 1234;
  rec.Inventory[40] = 87;
  RecordBytes expected = bytes;
  // 1234 is 0x04D2, so D2 goes to byte 852 and 04 to 853.
  expected[852] = 1234 & 0xFF;
  expected[853] = 1234 >> 8;
  expected[1612] = 87;
  expected[1613] = 0;
  EXPECT_EQ(EncodeCharacter(rec), expected);
}

TEST(MakeDefaultCharacter, NewCharacterValues) {
  RecordBytes someone{};
  // A marker value that none of the new character's own bytes should have, so that the loop at the
  // end can find leftovers.
  someone.fill(0x5A);
  // As a length the marker would be 90, above the capacity of the 30-character fields. With 3,
  // each string decodes to three marker characters and more of them lie hidden behind it.
  for (size_t offset : {2, 33, 80, 336, 592, 966, 1222, 1614, 1645, 1676, 1707, 1738})
    someone[offset] = 3;
  CharacterRecord rec = DecodeCharacter(someone);  // the last record of a failed lookup

  // 0x5A is also the letter Z. The one Z in this name is its 40th character, beyond the cut at 30,
  // so it cannot be mistaken for a leftover in the check below.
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
  // Starts at 1, as element 0 of these arrays is not stored.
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
  // Also covers the bytes behind the strings, which no field comparison sees. Encoding alone would
  // keep them, as with a shortened config string, so MakeDefaultCharacter has to clear them.
  for (size_t i = 0; i < kRecordSize; ++i) ASSERT_NE(out[i], 0x5A) << "byte " << i;
  EXPECT_EQ(out[2], 30);
  EXPECT_EQ(BytesAt(out, 81, 8), "American");
  // "American" takes bytes 81 to 88; the zero in 89 shows that the old text behind it is gone.
  EXPECT_EQ(out[81 + 8], 0);
}

}  // namespace
}  // namespace dwx
