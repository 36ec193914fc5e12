// Every program and script the package installs answers --help and --version, and refuses an
// option it does not know, before it does anything else: no file made, no game started.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "platform/usage.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;

// The programs the install rules name: the built ones by target, the scripts by their source.
std::vector<fs::path> InstalledPrograms() {
  const std::string rules = testing::ReadFile(fs::path(DWX_SOURCE_DIR) / "cmake/install.cmake");
  std::vector<fs::path> programs;
  for (const char* list : {"dwx_commands", "dwx_private_programs"}) {
    std::smatch m;
    EXPECT_TRUE(
        std::regex_search(rules, m, std::regex(std::string("set\\(") + list + " ([^)]*)\\)")))
        << list;
    std::istringstream names(m.size() > 1 ? m[1].str() : "");
    for (std::string name; names >> name;) programs.push_back(fs::path(DWX_BIN_DIR) / name);
  }
  const std::regex installed(R"(install\(PROGRAMS([^)]*)\))");
  for (auto it = std::sregex_iterator(rules.begin(), rules.end(), installed);
       it != std::sregex_iterator(); ++it) {
    std::istringstream words((*it)[1].str());
    for (std::string word; words >> word;) {
      if (word.starts_with("${CMAKE_SOURCE_DIR}/"))
        programs.push_back(fs::path(DWX_SOURCE_DIR) / word.substr(20));
    }
  }
  return programs;
}

bool Empty(const fs::path& dir) { return fs::is_empty(dir); }

TEST(StandardOptions, EveryInstalledProgramAnswersHelpAndVersionAndRefusesTheUnknown) {
  const std::vector<fs::path> programs = InstalledPrograms();
  ASSERT_GE(programs.size(), 17u);  // 6 commands, 6 private programs, 5 league scripts
  for (const fs::path& program : programs) {
    const std::string name = program.filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(program));
    testing::TempDir dir;

    const testing::ProgramOutcome help =
        testing::RunProgramIn({program.string(), "--help"}, dir.path());
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: " + name)) << help.out;
    EXPECT_TRUE(help.out.ends_with("\n"));
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(Empty(dir.path()));

    const testing::ProgramOutcome version =
        testing::RunProgramIn({program.string(), "--version"}, dir.path());
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, VersionText(name));
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(Empty(dir.path()));

    const testing::ProgramOutcome unknown =
        testing::RunProgramIn({program.string(), "--frobnicate", "x"}, dir.path());
    EXPECT_EQ(unknown.code, kExitUsage);
    EXPECT_NE(unknown.err.find("\"--frobnicate\""), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("Usage: " + name), std::string::npos) << unknown.err;
    // The caller's programs tell the caller too, in one line; no program shows its usage there.
    EXPECT_LE(std::count(unknown.out.begin(), unknown.out.end(), '\n'), 1) << unknown.out;
    EXPECT_EQ(unknown.out.find("Usage"), std::string::npos) << unknown.out;
    EXPECT_TRUE(Empty(dir.path()));
  }
}

}  // namespace
}  // namespace dwx
