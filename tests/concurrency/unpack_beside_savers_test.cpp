// The built unpack tool waiting at its prompt while callers save new characters with Use AR on:
// their access letters are granted meanwhile.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/game_config.h"
#include "testing/session.h"
#include "tests/hangups/spawned_program.h"

namespace dwx {
namespace {

using hangup_test::SpawnedProgram;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::filesystem::path kBin = DWX_BIN_DIR;

// The access letters of user in a WWIV USER.LST.
uint16_t ArOf(const std::filesystem::path& list, int user) {
  const std::string bytes = ReadFile(list);
  // Each user owns a 1024-byte record at user * 1024, with the low byte of the letters at offset
  // 706: user 17 is read at 17 * 1024 + 706 = 18114. The list must reach past that byte, as no
  // bounds are checked.
  const size_t at = static_cast<size_t>(user) * 1024 + 706;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

TEST(UnpackBesideSavers, CallersGetTheirLetterWhileTheUnpackToolAsks) {
  TempDir root;
  const auto game = root / "game", net = root / "net";
  std::filesystem::create_directories(game / "DATA");
  std::filesystem::create_directory(net);
  ConfigRecord cfg = testing::GameConfig("Test BBS", "1");
  cfg.UseAr = 0;
  cfg.ArLetter = "C";
  cfg.DataPath = "DATA";
  testing::WriteConfigFile(game, cfg);
  std::filesystem::create_symlink(kBin / "argrant", game / "ARGRANT.EXE");
  // Twenty zeroed records cover users 0 to 19, so 17 and 18 fit and start with no letters set.
  WriteFile(game / "DATA" / "USER.LST", std::string(20 * 1024, '\0'));
  WriteFile(net / "G5.UUE", "begin 644 G5.DAT\r\n");

  SpawnedProgram unpack(kBin / "dwxunpk", game, SpawnedProgram::Input::Pipe, {net.string()});
  // Seeing the prompt first guarantees that both saves below overlap the waiting tool.
  ASSERT_TRUE(unpack.ReadUntil("Prepare G5.UUE? ", 20000)) << unpack.output;

  for (int user : {17, 18}) {
    WriteFile(game / "CHAIN.TXT",
              std::to_string(user) + "\r\nCALLER " + std::to_string(user) + "\r\n");
    SpawnedProgram chargen(kBin / "chargen", game, SpawnedProgram::Input::Pipe);
    chargen.Type("nRider\ra28\rs");
    chargen.CloseInput();
    // The creator must have ended before the list is read and before CHAIN.TXT is rewritten for
    // the next caller.
    EXPECT_EQ(chargen.WaitForEnd(30000), 0) << chargen.output;
    // Letters count from A as bit 0, so C is bit 2, value 4; equality also rules out stray bits.
    EXPECT_EQ(ArOf(game / "DATA" / "USER.LST", user), 1u << 2) << "user " << user;
  }

  unpack.Type("n");
  unpack.CloseInput();
  EXPECT_EQ(unpack.WaitForEnd(20000), 0) << unpack.output;
}

}  // namespace
}  // namespace dwx
