// The built dwxedit in a game directory, driven through pipes.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "editor/tests/editor_fixture.h"

extern char** environ;

namespace dwx::testing {
namespace {

struct ProcessResult {
  int code = -1;
  std::string out;
};

// Runs program in dir with input on a pipe as its standard input, collecting standard output.
ProcessResult RunProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                         const std::string& input) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  ProcessResult result;
  if (spawned != 0) return result;
  if (write(in_pipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "input not written";
  }
  close(in_pipe[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(out_pipe[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

const std::filesystem::path kEditor = std::filesystem::path(DWX_BIN_DIR) / "dwxedit";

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
  EXPECT_EQ(ReadFile(dir / "seen.dat"), std::string("\x0b\x00\x02\x00\x01\x00", 6));
  EXPECT_EQ(ReadFile(dir / "args.txt"), "C:\\BBS\\DATA\\USER.LST");
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
}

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
