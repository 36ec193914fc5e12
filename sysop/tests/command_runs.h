#pragma once
// Running a sysop's command as the built program, in a directory, for its command-line tests.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/session.h"

namespace dwx::testing {

struct CommandRun {
  int code;
  std::string out, err;
};

// bin_dir/program args, in dir; what it wrote is collected and the collecting files removed.
inline CommandRun RunCommandIn(const std::filesystem::path& dir, const std::string& program,
                               const std::string& args) {
  const auto out = dir / ".out.txt", err = dir / ".err.txt";
  const std::string command = "cd '" + dir.string() + "' && " DWX_BIN_DIR "/" + program + " " +
                              args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  CommandRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// --help and --version: exit 0, the text on standard output, nothing else done (no file made
// in dir); each bad command line: exit 64, nothing on standard output, the usage on standard
// error. Returns what failed, empty when nothing did.
inline std::string CheckInfoAndRefusals(const std::string& program,
                                        std::initializer_list<const char*> bad) {
  TempDir dir;
  std::string failed;
  const CommandRun help = RunCommandIn(dir.path(), program, "--help");
  if (help.code != 0 || help.out.rfind("Usage: " + program, 0) != 0 || !help.err.empty()) {
    failed += "--help: " + std::to_string(help.code) + " " + help.out + help.err + "\n";
  }
  const CommandRun version = RunCommandIn(dir.path(), program, "--version");
  if (version.code != 0 || version.out.rfind(program + " (Dustwhistler) ", 0) != 0) {
    failed += "--version: " + std::to_string(version.code) + " " + version.out + "\n";
  }
  for (const char* args : bad) {
    const CommandRun refused = RunCommandIn(dir.path(), program, args);
    if (refused.code != 64 || !refused.out.empty() ||
        refused.err.find("Usage: " + program) == std::string::npos) {
      failed += std::string(args) + ": " + std::to_string(refused.code) + " " + refused.err + "\n";
    }
  }
  if (!std::filesystem::is_empty(dir.path())) failed += "a file was made\n";
  return failed;
}

}  // namespace dwx::testing
