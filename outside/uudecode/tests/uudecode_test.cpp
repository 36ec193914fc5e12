#include "outside/uudecode/uudecode.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "testing/run_program.h"
#include "testing/session.h"
#include "uu/uucode.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The same seed gives the same bytes on each run, so a failure can be repeated. All byte values
// can occur, including zeros and line ends.
std::string Bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

struct Outcome {
  int code;
  std::string err;
};

// Runs the decoder with a single argument and keeps the message, so that a failed expectation can
// print it.
Outcome Decode(const std::filesystem::path& cwd, const std::string& arg) {
  std::ostringstream err;
  int code = RunUudecode(cwd, {arg}, err);
  return {code, err.str()};
}

// 1769 bytes are 39 lines of 45 and one of 14, so full and short lines both occur. The input lies
// in a subdirectory and is named in the wrong case, yet the output must land in the current
// directory.
TEST(UudecodeTest, DecodesIntoTheNamedFileFoundByDosPath) {
  TempDir dir;
  std::filesystem::create_directory(dir / "inbound");
  std::string data = Bytes(1769, 1);
  WriteFile(dir / "inbound" / "G5.UUE", uucode::EncodeAll(data, "G5.DAT"));
  WriteFile(dir / "G5.DAT", "old");
  Outcome r = Decode(dir.path(), "INBOUND\\g5.uue");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "G5.DAT"), data);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"G5.DAT", "inbound"}));
}

// The file on disk keeps its own spelling: g5.dat is replaced, and no second G5.DAT appears beside
// it.
TEST(UudecodeTest, ReplacesAnExistingFileWhateverItsCase) {
  TempDir dir;
  WriteFile(dir / "t.uue", uucode::EncodeAll("new", "G5.DAT"));
  WriteFile(dir / "g5.dat", "old");
  EXPECT_EQ(Decode(dir.path(), "t.uue").code, 0);
  EXPECT_EQ(ReadFile(dir / "g5.dat"), "new");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"g5.dat", "t.uue"}));
}

// The decoder runs one level down, in game, so that a name escaping upwards would leave a visible
// file in dir. The existing sub directory makes the sub/ names reachable if they were let through.
TEST(UudecodeTest, RefusesNamesOutsideTheCurrentDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir / "game");
  std::filesystem::create_directory(dir / "game" / "sub");
  const std::vector<std::string> names = {
      "../G5.DAT",  "sub/G5.DAT", "sub\\G5.DAT", "..", (dir / "abs.dat").string(),
      "C:\\G5.DAT", "C:G5.DAT"};
  for (const std::string& name : names) {
    WriteFile(dir / "t.uue", uucode::EncodeAll("data", name));
    Outcome r = Decode(dir / "game", "../t.uue");
    EXPECT_NE(r.code, 0) << name;
    EXPECT_NE(r.err.find("refusing"), std::string::npos) << r.err;
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"game", "t.uue"})) << name;
    EXPECT_EQ(Names(dir / "game"), std::set<std::string>{"sub"}) << name;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "game" / "sub")) << name;
  }
}

TEST(UudecodeTest, BrokenInputLeavesNoFileAndTheOldOneIntact) {
  TempDir dir;
  std::string text = uucode::EncodeAll(Bytes(1769, 2), "G5.DAT");
  WriteFile(dir / "G5.DAT", "old");
  // The cuts are an empty file, a broken begin line, the begin line alone (18 bytes with its CR
  // LF), half of the text, and everything but the final "end" line, which is 5 bytes with its CR
  // LF.
  for (size_t cut : {size_t{0}, size_t{10}, size_t{18}, text.size() / 2, text.size() - 5}) {
    WriteFile(dir / "t.uue", text.substr(0, cut));
    Outcome r = Decode(dir.path(), "t.uue");
    EXPECT_EQ(r.code, 1) << cut;
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(ReadFile(dir / "G5.DAT"), "old") << cut;
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"G5.DAT", "t.uue"})) << cut;
  }
}

TEST(UudecodeTest, FailsWithAMessageOnBadArguments) {
  TempDir dir;
  std::ostringstream err;
  EXPECT_NE(RunUudecode(dir.path(), {}, err), 0);
  EXPECT_NE(RunUudecode(dir.path(), {"a", "b"}, err), 0);
  Outcome missing = Decode(dir.path(), "NONE.UUE");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("NONE.UUE"), std::string::npos) << missing.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(UudecodeTest, DecodesWhatSharutilsEncodes) {
  if (!testing::Installed("uuencode")) GTEST_SKIP() << "sharutils uuencode not installed";
  TempDir dir;
  for (size_t n : {0, 1, 45, 46, 1769}) {
    std::string data = Bytes(n, static_cast<unsigned>(n));
    WriteFile(dir / "in.bin", data);
    const testing::ProgramOutcome lf =
        testing::RunProgramIn({"uuencode", "in.bin", "G7.DAT"}, dir.path());
    ASSERT_EQ(lf.code, 0) << lf.err;
    WriteFile(dir / "lf.uue", lf.out);
    std::string crlf;
    for (char c : lf.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteFile(dir / "crlf.uue", crlf);
    for (const char* file : {"lf.uue", "crlf.uue"}) {
      std::filesystem::remove(dir / "G7.DAT");
      Outcome r = Decode(dir.path(), file);
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(ReadFile(dir / "G7.DAT"), data) << n << " " << file;
    }
  }
}

}  // namespace
}  // namespace dwx
