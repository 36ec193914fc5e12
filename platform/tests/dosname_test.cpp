/*
 * Checks how DOS names are found on a case-sensitive file system: paths resolved a component at a
 * time, wildcards matched, and files listed or tested for existence. Each test builds a small tree
 * in a temporary directory, with names whose case differs from the DOS spelling. The searches go
 * through the same path rules, so a directory part in any case works there too.
 */
#include "platform/dosname.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFile;

// The temporary directory spelled as a DOS path with backslashes and a drive letter.
std::string AsDos(const fs::path& p) {
  // "/tmp/a" becomes "C:\tmp\a".
  std::string s = "C:" + p.string();
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

TEST(DosNames, ResolvesComponentsCaseInsensitively) {
  TempDir dir;
  fs::create_directories(dir / "Game" / "Data");
  WriteFile(dir / "Game" / "g1.dat", "x");
  const fs::path cwd = dir.path();
  struct Case {
    // Doubled and trailing separators vanish, but "." and ".." stay in the result: paths compare
    // part by part without being normalized, so "Game/../Game/g1.dat" is not equal to
    // "Game/g1.dat". A part that is not on disk keeps its spelling.
    const char* dos;
    fs::path expected;
  } cases[] = {
      {"GAME\\G1.DAT", cwd / "Game" / "g1.dat"},
      {"game/g1.DAT", cwd / "Game" / "g1.dat"},
      {"GAME\\\\G1.DAT\\", cwd / "Game" / "g1.dat"},
      {"GAME/DATA\\USER.LST", cwd / "Game" / "Data" / "USER.LST"},  // a new file as spelled
      {"NEWDIR\\NEW.DAT", cwd / "NEWDIR" / "NEW.DAT"},
      {"GAME\\..\\GAME\\G1.DAT", cwd / "Game" / ".." / "Game" / "g1.dat"},
      {".\\game", cwd / "." / "Game"},
      {"", cwd},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveDosPath(cwd, c.dos), c.expected) << c.dos;
}

TEST(DosNames, DriveLetterAndLeadingSeparatorStartAtTheRoot) {
  TempDir dir;
  fs::create_directories(dir / "Game");
  WriteFile(dir / "Game" / "G1.DAT", "x");
  // A directory that does not exist shows that a rooted path makes no use of the current one.
  const fs::path elsewhere = "/nonexistent-cwd";
  std::string dos = AsDos(dir / "GAME" / "g1.dat");
  EXPECT_EQ(ResolveDosPath(elsewhere, dos), dir / "Game" / "G1.DAT");
  // Without "C:" the path still starts with a backslash, which is enough to root it.
  EXPECT_EQ(ResolveDosPath(elsewhere, dos.substr(2)), dir / "Game" / "G1.DAT");
  EXPECT_EQ(ResolveDosPath(elsewhere, "c:"), fs::path("/"));
}

TEST(DosNames, ExactMatchComesFirst) {
  TempDir dir;
  WriteFile(dir / "DWX.CFG", "upper");
  WriteFile(dir / "dwx.cfg", "lower");
  EXPECT_EQ(ResolveDosPath(dir.path(), "dwx.cfg"), dir / "dwx.cfg");
  EXPECT_EQ(ResolveDosPath(dir.path(), "DWX.CFG"), dir / "DWX.CFG");
  // Neither file has this spelling; "D" sorts before "d", so the upper-case name is taken.
  EXPECT_EQ(ResolveDosPath(dir.path(), "Dwx.Cfg"), dir / "DWX.CFG");  // the first in name order
}

TEST(DosNames, WildcardsMatchAsInDos) {
  // "*." takes only names without an extension. A "?" at the end of the name part may stand for
  // nothing, so "G?.DAT" takes G.DAT but not G12.DAT. For "*1.DAT" and G11.DAT the star has to
  // take "G1": stopping at the first 1 would leave a 1 where the dot must be.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "G1.DAT", true},
      {"*.*", "README", true},
      {"*", "notes.txt", true},
      {"*.", "README", true},
      {"*.", "A.B", false},
      {"G*.DAT", "G1.DAT", true},
      {"G*.DAT", "g12.dat", true},
      {"G*.DAT", "G.DAT", true},
      {"G*.DAT", "G1.BAK", false},
      {"G*.DAT", "XG1.DAT", false},
      {"G*.DAT", "G1.DAT.BAK", false},
      {"*.UUE", "g5.uue", true},
      {"*1.DAT", "G11.DAT", true},
      {"G?.DAT", "G1.DAT", true},
      {"G?.DAT", "G.DAT", true},
      {"G?.DAT", "G12.DAT", false},
      {"G??.DAT", "G7.DAT", true},
      {"DWX.CFG", "dwx.cfg", true},
      {"DWX.CFG", "DWX.CFGX", false},
      {"DWX.CFG", "XDWX.CFG", false},
      {"DWX", "DWX.CFG", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST(DosNames, FindFilesTakesRegularFilesInNameOrder) {
  TempDir dir;
  fs::create_directories(dir / "Xfer" / "G4.DAT");  // a directory is no file
  // The name with a leading dot is hidden and must not turn up in any search below.
  for (const char* name : {"G2.DAT", "G10.DAT", "g1.dat", ".G3.DAT", "H1.DAT", "G2.BAK"}) {
    WriteFile(dir / "Xfer" / name, "x");
  }
  fs::create_symlink("G2.DAT", dir / "Xfer" / "G5.DAT");   // a link to a file counts
  fs::create_symlink("MISSING", dir / "Xfer" / "G6.DAT");  // a broken link does not
  fs::create_symlink("G4.DAT", dir / "Xfer" / "G7.DAT");   // nor a link to a directory
  const fs::path x = dir / "Xfer";
  // Order is by character, not by number or regardless of case: "G10" comes before "G2", and
  // lower-case "g1" after all the capitals.
  std::vector<fs::path> expected = {x / "G10.DAT", x / "G2.DAT", x / "G5.DAT", x / "g1.dat"};
  EXPECT_EQ(FindFiles(dir.path(), "XFER\\G*.DAT"), expected);
  EXPECT_EQ(FindFiles(x, "g*.dat"), expected);
  EXPECT_EQ(FindFiles(dir.path(), AsDos(x) + "\\G*.DAT"), expected);
  // The six are G2.DAT, G10.DAT, g1.dat, H1.DAT, G2.BAK and the link G5.DAT.
  EXPECT_EQ(FindFiles(dir.path(), "xfer/*.*").size(), 6u);
  EXPECT_TRUE(FindFiles(dir.path(), "NOWHERE\\*.*").empty());
  // An empty last part is no pattern: it does not mean the whole directory.
  EXPECT_TRUE(FindFiles(dir.path(), "XFER\\").empty());
}

TEST(DosNames, FileExists) {
  TempDir dir;
  // An empty file still counts as existing.
  WriteFile(dir / "DWX.CFG", "");
  fs::create_directories(dir / "Data");
  EXPECT_TRUE(FileExists(dir.path(), "dwx.cfg"));
  EXPECT_TRUE(FileExists(dir.path(), "DWX.CFG"));
  EXPECT_FALSE(FileExists(dir.path(), "CHAIN.TXT"));
  // The name is found as "Data", but a directory is no file.
  EXPECT_FALSE(FileExists(dir.path(), "DATA"));
}

}  // namespace
}  // namespace dwx
