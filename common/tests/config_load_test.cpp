#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "common/config.h"
#include "common/console.h"
#include "platform/exit.h"
#include "testing/record_layout.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::Session;
using testing::TempDir;
using testing::WriteFile;

// A text written into a field of bytes.
void PutText(std::string& bytes, testing::TextField field, const std::string& text) {
  bytes[field.at] = static_cast<char>(text.size());
  bytes.replace(field.at + 1, text.size(), text);
}

std::string ConfigBytes(size_t size) {
  std::string bytes(std::max<size_t>(size, kConfigSize), '\0');
  PutText(bytes, testing::config::kBbsName, "Boot Hill BBS");
  PutText(bytes, testing::config::kGamePath, ".");
  PutText(bytes, testing::config::kNetworkNode, "123");
  testing::SetInt16(bytes, testing::config::kUseAr, 1);
  for (size_t i = testing::config::kReserved; i < kConfigSize; ++i)
    bytes[i] = static_cast<char>(0xA0 + i - testing::config::kReserved);
  bytes.resize(size, 'x');
  return bytes;
}

// Returns -1 when run comes back normally. Other exceptions pass through and fail the test.
int ExitCode(const std::function<void()>& run) {
  try {
    run();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

TEST(LoadConfig, MissingFileTellsTheCallerAndEnds) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  WriteFile(dir / "sub" / "DWX.CFG", ConfigBytes(187));  // another directory does not count
  Session s(dir.path());
  Console con(s.ctx);
  EXPECT_EQ(ExitCode([&] { LoadConfig(con); }), kExitNotSetUp);
  EXPECT_EQ(s.Output(),
            "\x03"
            "6No config file. Please inform sysop.\r\n"
            "\x03"
            "6Please wait...Returning to BBS....\r\n");
}

TEST(LoadConfig, MissingFileForTheSysopsTools) {
  TempDir dir;
  Session s(dir.path());
  Console con(s.ctx);
  EXPECT_EQ(ExitCode([&] { LoadConfig(con, ConfigMessages::Tool); }), kExitNotSetUp);
  EXPECT_EQ(s.Output(),
            "\x1b[0m\x1b[40m\x1b[5m\x1b[31m"
            "No config file.\r\n"
            "\x1b[0m\x1b[40m\x1b[37m"
            "\x1b[40m"
            "\r\n");
}

TEST(LoadConfig, LoadsTheFirst187Bytes) {
  for (size_t size : {187u, 400u}) {
    TempDir dir;
    std::string bytes = ConfigBytes(size);
    WriteFile(dir / "DWX.CFG", bytes);
    Session s(dir.path());
    Console con(s.ctx);
    const ConfigRecord cfg = LoadConfig(con);
    EXPECT_EQ(cfg.BbsName, "Boot Hill BBS");
    EXPECT_EQ(cfg.NetworkNode, "123");
    EXPECT_EQ(cfg.UseAr, 1);
    EXPECT_EQ(std::string(cfg.raw.begin(), cfg.raw.end()), bytes.substr(0, 187)) << size;
    EXPECT_EQ(s.Output(), "");
  }
}

TEST(LoadConfig, NameIsFoundInAnyCase) {
  TempDir dir;
  WriteFile(dir / "dwx.cfg", ConfigBytes(187));
  Session s(dir.path());
  Console con(s.ctx);
  EXPECT_EQ(LoadConfig(con).BbsName, "Boot Hill BBS");
}

TEST(LoadConfig, AGamePathAtTheRootIsAGameNotSetUp) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a" / "b");
  // Up from a/b: that many steps reach the root, one fewer the top directory.
  const std::string top = dir.path().string();
  // For a top of /tmp/t there are 2 slashes, and a and b add two more levels, so 4 steps climb
  // from a/b to the root and 3 stop at /tmp.
  const auto steps = std::count(top.begin(), top.end(), '/') + 2;
  std::string to_root, to_top;
  for (long i = 0; i < steps; ++i) to_root += "..\\";
  for (long i = 1; i < steps; ++i) to_top += i == 1 ? ".." : "\\..";
  struct Case {
    std::string game_path;
    bool refused;
  };
  // Accepted paths need not exist: there is no directory a below a/b.
  const Case cases[] = {
      {"", true},   {"\\", true},  {"/", true},  {"C:", true},    {"c:\\", true},  {to_root, true},
      {".", false}, {"..", false}, {"a", false}, {"/tmp", false}, {to_top, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("GamePath \"" + c.game_path + "\"");
    ConfigRecord cfg;
    cfg.GamePath = c.game_path;
    const auto bytes = EncodeConfig(cfg);
    WriteFile(dir / "a" / "b" / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
    for (ConfigMessages style : {ConfigMessages::Caller, ConfigMessages::Tool}) {
      Session s(dir / "a" / "b");
      Console con(s.ctx);
      if (!c.refused) {
        EXPECT_EQ(LoadConfig(con, style).GamePath, c.game_path);
        EXPECT_EQ(s.Output(), "");
        continue;
      }
      EXPECT_EQ(ExitCode([&] { LoadConfig(con, style); }), kExitNotSetUp);
      EXPECT_EQ(s.Output(), style == ConfigMessages::Caller
                                ? "\x03"
                                  "6The game is not set up yet: the sysop must run dwxsetup.\r\n"
                                : "\x1b[0m\x1b[40m\x1b[5m\x1b[31m"
                                  "The game is not set up yet: run dwxsetup here.\r\n"
                                  "\x1b[0m\x1b[40m\x1b[37m\x1b[40m");
    }
  }
}

TEST(LoadConfig, ShortFileIsAReadError) {
  for (size_t size : {0u, 186u}) {
    TempDir dir;
    WriteFile(dir / "DWX.CFG", ConfigBytes(size));
    Session s(dir.path());
    Console con(s.ctx);
    try {
      LoadConfig(con);
      ADD_FAILURE() << "a file of " << size << " bytes loaded";
    } catch (const IoError& e) {
      EXPECT_EQ(e.op, "read");
      // Reaching the end of the file early is no system error, so there is no error number to
      // report.
      EXPECT_EQ(e.err, 0);
    }
    EXPECT_EQ(s.Output(), "");
  }
}

// What may stand in DWX.CFG's place but a file: each found, and refused without a wait.
const std::pair<const char*, void (*)(const std::filesystem::path&)> kNotAFile[] = {
    {"a FIFO", [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"a character device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
    {"a directory", [](const auto& p) { std::filesystem::create_directory(p); }},
};

TEST(LoadConfig, WhatIsNoFileIsARefusedReadNeverAWait) {
  for (const auto& [what, make] : kNotAFile) {
    SCOPED_TRACE(what);
    TempDir dir;
    make(dir / "dwx.cfg");
    EXPECT_EQ(FindConfigFile(dir.path()), dir / "dwx.cfg");
    Session s(dir.path());
    Console con(s.ctx);
    try {
      LoadConfig(con);
      ADD_FAILURE() << "loaded";
    } catch (const IoError& e) {
      EXPECT_EQ(IoErrorReport(e), "I/O error: cannot open " + (dir / "dwx.cfg").string() +
                                      ": it is " + what +
                                      ", which a configuration file must not be");
    }
    EXPECT_EQ(s.Output(), "");
  }
}

TEST(LoadConfig, ARegularFileGoesBeforeAnotherOfTheName) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "DWX.CFG").c_str(), 0600), 0);
  WriteFile(dir / "dwx.cfg", ConfigBytes(187));
  EXPECT_EQ(FindConfigFile(dir.path()), dir / "dwx.cfg");
  Session s(dir.path());
  Console con(s.ctx);
  EXPECT_EQ(LoadConfig(con).BbsName, "Boot Hill BBS");
}

TEST(LoadConfig, ALinkToNothingIsNoFile) {
  TempDir dir;
  std::filesystem::create_symlink(dir / "gone", dir / "DWX.CFG");
  EXPECT_EQ(FindConfigFile(dir.path()), std::filesystem::path{});
}

}  // namespace
}  // namespace dwx
