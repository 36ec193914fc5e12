#pragma once
// Test support: a temporary game directory and an in-process session bound to it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/context.h"
#include "platform/line.h"
#include "testing/fake_launcher.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"

namespace dwx::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dwx-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One program run in-process: scripted input, collected output, a manual clock, a fake launcher
// and a memory screen, in dir.
struct Session {
  explicit Session(const std::filesystem::path& dir, std::string input = {})
      : in(std::move(input)), line(in, out), ctx{line, clock, launcher, screen, dir} {}
  ScriptSource in;
  StringSink out;
  Line line;
  ManualClock clock{12 * 3600 * 1000};
  FakeLauncher launcher;
  MemoryScreen screen;
  Context ctx;

  // Everything written so far (flushed).
  const std::string& Output() {
    line.Flush();
    return out.out;
  }
};

}  // namespace dwx::testing
