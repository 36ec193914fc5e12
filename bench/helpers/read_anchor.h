#pragma once
// The anchor of the file benchmarks: reading the character file once from start to end, in the
// same 64 KiB blocks for every benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/file.h"

namespace dwx::bench {

inline size_t ReadFileOnce(const std::filesystem::path& path) {
  File file(path, File::Mode::Read);
  std::vector<uint8_t> buffer(64 * 1024);
  size_t total = 0;
  for (size_t n; (n = file.Read(buffer.data(), buffer.size())) > 0;) total += n;
  file.Close();
  benchmark::DoNotOptimize(total);
  return total;
}

inline double ReadOnceSeconds(const std::filesystem::path& path) {
  const auto start = std::chrono::steady_clock::now();
  ReadFileOnce(path);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace dwx::bench
