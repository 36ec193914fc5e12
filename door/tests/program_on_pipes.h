#pragma once
// Runs a built program on pipes in a directory, away from any terminal, for end-to-end tests.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "testing/child_process.h"

namespace dwx::door_test {

class ProgramOnPipes {
 public:
  ProgramOnPipes(const std::filesystem::path& program, const std::filesystem::path& dir) {
    testing::ChildProcess::Options options;
    options.dir = dir;
    options.group = testing::ChildProcess::Group::kSession;  // the title splash has nowhere to go
    options.in = options.out = testing::Stdio::Pipe();
    child_ = testing::ChildProcess({program.string()}, options);
  }

  bool started() const { return child_.started(); }
  void Type(std::string_view keys) { child_.Write(keys); }
  void CloseInput() { child_.CloseInput(); }
  void Signal(int sig) { child_.Signal(sig); }

  // Reads output until it contains text (true) or the time is up or the output ends (false).
  bool ReadUntil(std::string_view text, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }

  // Reads the rest of the output and waits for the end; the exit status, or -1 after the timeout.
  int Finish(int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return -1;
      if (!ReadSome(static_cast<int>(left.count()))) break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    return child_.WaitFor(static_cast<int>(std::max(left.count(), decltype(left.count()){0})));
  }

  std::string output;

 private:
  bool ReadSome(int timeout_ms) {
    return testing::ChildProcess::ReadSome(child_.out(), output, timeout_ms);
  }
  testing::ChildProcess child_;
};

}  // namespace dwx::door_test
