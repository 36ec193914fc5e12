#include "outside/uuencode/uuencode.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "testing/run_program.h"
#include "testing/session.h"
#include "uu/uucode.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string Bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Returns the exit code; the message is copied out only when the caller asks for it.
int Encode(const std::filesystem::path& cwd, const std::vector<std::string>& args,
           std::string* err = nullptr) {
  std::ostringstream out;
  int code = RunUuencode(cwd, args, out);
  if (err) *err = out.str();
  return code;
}

// Asked for g5.dat, the encoder must put the name as it stands on disk, G5.DAT, into both the
// begin line and the output's name.
TEST(UuencodeTest, WritesTheUueFileBesideTheCaller) {
  TempDir dir;
  std::filesystem::create_directory(dir / "game");
  std::string data = Bytes(1769, 5);
  WriteFile(dir / "game" / "G5.DAT", data);
  ASSERT_EQ(Encode(dir / "game", {"g5.dat"}), 0);
  std::string text = ReadFile(dir / "game" / "G5.UUE");
  EXPECT_EQ(text, uucode::EncodeAll(data, "G5.DAT"));
  EXPECT_EQ(text.substr(0, 18), "begin 644 G5.DAT\r\n");
  // From another directory, by DOS path: the output goes to the current directory.
  ASSERT_EQ(Encode(dir.path(), {"GAME\\G5.DAT"}), 0);
  EXPECT_EQ(ReadFile(dir / "G5.UUE"), text);
  // Just game and the new G5.UUE: no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(UuencodeTest, NamesTheOutputFromTheFirstDot) {
  EXPECT_EQ(UueName("G5.DAT"), "G5.UUE");
  EXPECT_EQ(UueName("g12.dat"), "g12.UUE");
  EXPECT_EQ(UueName("A.B.C"), "A.UUE");
  EXPECT_EQ(UueName("README"), "README.UUE");
}

TEST(UuencodeTest, FailsWithAMessage) {
  TempDir dir;
  std::string err;
  EXPECT_NE(Encode(dir.path(), {}, &err), 0);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(Encode(dir.path(), {"G9.DAT"}, &err), 1);
  EXPECT_NE(err.find("G9.DAT"), std::string::npos) << err;
  // A directory has a name that can be found but no contents to encode, so the failure comes later
  // than for the missing G9.DAT. Neither may leave an output file.
  std::filesystem::create_directory(dir / "G8.DAT");
  EXPECT_EQ(Encode(dir.path(), {"G8.DAT"}, &err), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "G9.UUE"));
  EXPECT_FALSE(std::filesystem::exists(dir / "G8.UUE"));
}

TEST(UuencodeTest, SharutilsDecodesOurOutput) {
  if (!testing::Installed("uudecode")) GTEST_SKIP() << "sharutils missing";
  TempDir dir;
  for (size_t n : {0, 1, 44, 45, 46, 1769, 5000}) {
    std::string data = Bytes(n, static_cast<unsigned>(n) + 1);
    WriteFile(dir / "G5.DAT", data);
    ASSERT_EQ(Encode(dir.path(), {"G5.DAT"}), 0);
    std::filesystem::remove(dir / "G5.DAT");
    const testing::ProgramOutcome decoded =
        testing::RunProgramIn({"uudecode", "G5.UUE"}, dir.path());
    ASSERT_EQ(decoded.code, 0) << n << " " << decoded.err;
    EXPECT_EQ(ReadFile(dir / "G5.DAT"), data) << n;
  }
}

}  // namespace
}  // namespace dwx
