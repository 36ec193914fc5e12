// A program on pipes: bytes through it both ways, its end by the end of its input, a hang-up or a
// kill, and a start that finds no program or no directory.

#include "platform/piped_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/file_system.h"
#include "testing/session.h"

namespace dwx {
namespace {

// What the program writes until its output ends.
std::string ReadToEnd(PipedProgram& program) {
  std::string got;
  char buf[256];
  for (;;) {
    DescriptorWait wait[] = {{program.output(), false}};
    if (WaitForDescriptors(wait, 10'000) != 1) return got + "<no end>";
    const long long n = file_system::ReadSome(program.output(), buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

TEST(PipedProgram, CarriesBytesAndEndsWithItsInput) {
  testing::TempDir dir;
  PipedProgram cat;
  ASSERT_TRUE(cat.Start("/bin/cat", dir.path(), true));
  DescriptorWait nothing_yet[] = {{cat.output(), false}, {cat.input(), true}};
  EXPECT_EQ(WaitForDescriptors(nothing_yet, 0), 1);
  EXPECT_FALSE(nothing_yet[0].ready);
  EXPECT_TRUE(nothing_yet[1].ready);
  ASSERT_EQ(file_system::WriteSome(cat.input(), "howdy\r\n", 7), 7);
  cat.CloseInput();
  EXPECT_EQ(cat.input(), -1);
  EXPECT_EQ(ReadToEnd(cat), "howdy\r\n");
  EXPECT_EQ(cat.Wait(), 0);
}

TEST(PipedProgram, EndsByAHangupOrAKill) {
  const std::pair<void (PipedProgram::*)(), int> cases[] = {
      {&PipedProgram::Hangup, 128 + SIGHUP},
      {&PipedProgram::Kill, 128 + SIGKILL},
  };
  for (const auto& [end, code] : cases) {
    testing::TempDir dir;
    PipedProgram cat;
    ASSERT_TRUE(cat.Start("/bin/cat", dir.path(), false));
    (cat.*end)();
    EXPECT_EQ(cat.Wait(), code);
  }
}

TEST(PipedProgram, WhatCannotRunEndsAsTheShellWouldTellIt) {
  testing::TempDir dir;
  PipedProgram missing;
  ASSERT_TRUE(missing.Start(dir / "nothing", dir.path(), false));
  EXPECT_EQ(missing.Wait(), 127);
  PipedProgram nowhere;
  ASSERT_TRUE(nowhere.Start("/bin/cat", dir / "gone", false));
  EXPECT_EQ(nowhere.Wait(), 126);
}

}  // namespace
}  // namespace dwx
