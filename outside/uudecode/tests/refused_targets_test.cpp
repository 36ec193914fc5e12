// Names a received file may never take: programs, the configuration, links and executables.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "outside/uudecode/uudecode.h"
#include "testing/session.h"
#include "uu/uucode.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Bare names of all entries, links included. A set makes the comparison independent of the order
// in which the directory is listed.
std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

// One refusal to try: the name the begin line asks for, and what is put in the directory
// beforehand. With kind None nothing is created.
struct Case {
  const char* begin_name;
  const char* existing;  // a file already in the directory, or nullptr
  enum { None, Plain, Executable, Link } kind;
};

// Every case needs a failing exit code, the refusal message and an untouched directory. Each gets
// a fresh directory, so no case sees another's files.
TEST(UudecodeRefusalTest, RefusesProgramsConfigurationLinksAndExecutables) {
  // Rows without an existing file must be refused by name alone, in any letter case. The last
  // three names would be accepted in an empty directory; only the link or the execute bits there
  // stop them. TOOL against tool also needs the lookup to ignore case.
  const Case cases[] = {
      {"CHARGEN.EXE", nullptr, Case::None},
      {"barter.exe", nullptr, Case::None},
      {"UUDECODE.Com", nullptr, Case::None},
      {"run.bat", nullptr, Case::None},
      {"DWX.CFG", nullptr, Case::None},
      {"G5.$$$", "G5.$$$", Case::Plain},  // where the unpack tool keeps the old file meanwhile
      {"g7.$$$", nullptr, Case::None},
      {"dwx.cfg", "DWX.CFG", Case::Plain},
      {"G1.DAT", "G1.DAT", Case::Link},  // a link, even to a plain file
      {"TOOL", "tool", Case::Executable},
      {"NOTES.TXT", "NOTES.TXT", Case::Executable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin_name);
    TempDir dir;
    WriteFile(dir / "t.uue", uucode::EncodeAll("network data", c.begin_name));
    if (c.kind != Case::None) {
      if (c.kind == Case::Link) {
        WriteFile(dir / "target", "kept");
        // The relative target resolves beside the link, so the link leads to a real plain file.
        // Reading through it later shows whether anything was written to the target.
        std::filesystem::create_symlink("target", dir / c.existing);
      } else {
        WriteFile(dir / c.existing, "kept");
        if (c.kind == Case::Executable) ::chmod((dir / c.existing).c_str(), 0755);
      }
    }
    // Taken after the setup, so a leftover temporary file would show up as a difference too.
    const auto before = Names(dir.path());
    std::ostringstream err;
    EXPECT_NE(RunUudecode(dir.path(), {"t.uue"}, err), 0);
    EXPECT_NE(err.str().find("refusing to write"), std::string::npos) << err.str();
    EXPECT_EQ(Names(dir.path()), before);
    if (c.existing) {
      EXPECT_EQ(ReadFile(dir / c.existing), "kept");
    }
  }
}

// The limits of the refusal: only the part from the last dot counts as the extension, so
// README.EXE.TXT is a .TXT file and EXE has none. DWX.CFG is matched as a whole name, which
// DWX.CFG.OLD is not.
TEST(UudecodeRefusalTest, PlainDataFilesAreStillReplaced) {
  for (const char* name : {"G1.DAT", "EXE", "README.EXE.TXT", "DWX.CFG.OLD"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    WriteFile(dir / "t.uue", uucode::EncodeAll("new", name));
    WriteFile(dir / name, "old");
    std::ostringstream err;
    EXPECT_EQ(RunUudecode(dir.path(), {"t.uue"}, err), 0) << err.str();
    EXPECT_EQ(ReadFile(dir / name), "new");
  }
}

}  // namespace
}  // namespace dwx
