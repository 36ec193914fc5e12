// The built dwxedit in a game directory, driven through pipes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "editor/tests/editor_fixture.h"
#include "testing/child_process.h"

namespace dwx::testing {
namespace {

// The code stays -1 when the program did not start and is also -1 when a signal ended it.
struct ProcessResult {
  int code = -1;
  std::string out;
};

// Runs program in dir with input on a pipe as its standard input, collecting standard output.
ProcessResult RunProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                         const std::string& input) {
  testing::ChildProcess::Options options;
  options.dir = dir;
  options.in = options.out = testing::Stdio::Pipe();
  testing::ChildProcess child({program.string()}, options);
  ProcessResult result;
  if (!child.started()) return result;
  if (!child.Write(input)) ADD_FAILURE() << "input not written";
  // Closing the pipe makes the editor see the end of its input after the last key, which is how
  // the hang-up test ends its run. The output is then read to its end before the wait, so the
  // child cannot block on a full pipe.
  child.CloseInput();
  while (testing::ChildProcess::ReadSome(child.out(), result.out, -1)) {
  }
  child.Wait();
  result.code = WIFEXITED(child.status()) ? WEXITSTATUS(child.status()) : -1;
  return result;
}

const std::filesystem::path kEditor = std::filesystem::path(DWX_BIN_DIR) / "dwxedit";

// The keys open with the password in lower case, go to user 12, rename and save, go back to user
// 11, delete and quit. The rename must land in the second record and the delete in the first.
TEST_F(EditorTest, BuiltEditorSavesAndDeletesWithTheRevokeProgram) {
  cfg.UseAr = 0;
  WriteConfig();
  WriteRecords({Character(11), Character(12)});
  // A stand-in for the outside program that keeps what it was handed.
  WriteFile(dir / "ARREVOKE.EXE",
            "#!/bin/sh\ncp NUMBER.DAT seen.dat\nprintf '%s' \"$*\" > args.txt\n");
  std::filesystem::permissions(dir / "ARREVOKE.EXE", std::filesystem::perms::owner_all);
  const ProcessResult run = RunProgram(kEditor, dir.path(), "secret\r+EKid\rS-DQ");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(run.out.ends_with(
      std::string("^C7Q\r\n^C5Please Wait....Returning to Dusty Gulch.....^C0\r\n\r\n"_w)));
  const auto records = ReadRecords();
  EXPECT_EQ(records[0].UserNumber, 0);
  EXPECT_EQ(records[1].CharacterName, "Kid");
  // Three little-endian words: user 11, 2 for the letter C counted from A as 0, and node 1.
  EXPECT_EQ(ReadFile(dir / "seen.dat"), std::string("\x0b\x00\x02\x00\x01\x00", 6));
  EXPECT_EQ(ReadFile(dir / "args.txt"), "C:\\BBS\\DATA\\USER.LST");
  // The file is gone once the hand-off is over, which is why the script copies it.
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
}

// The input ends after the rename and before any S. The edit lives in the working record alone, so
// the file must keep its old bytes.
TEST_F(EditorTest, BuiltEditorEndsOnHangUpWithoutWriting) {
  WriteConfig();
  WriteRecords({Character(11)});
  const std::string before = ReadFile(dir / "G1.DAT");
  const ProcessResult run = RunProgram(kEditor, dir.path(), "SECRET\rEUnsaved\r");
  EXPECT_NE(run.code, 0);
  EXPECT_EQ(ReadFile(dir / "G1.DAT"), before);
}

}  // namespace
}  // namespace dwx::testing
