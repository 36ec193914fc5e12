#pragma once
// What the targets that work on files share: the input read as numbers and bytes from the front,
// a working directory of their own, and whole-file reads and writes.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzz {

// The input, read from the front; zeros once it is used up.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint64_t Take(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      v |= static_cast<uint64_t>(at < size ? data[at] : 0) << (8 * i);
      ++at;
    }
    return v;
  }
  std::string Bytes(size_t n) {
    std::string b;
    for (size_t i = 0; i < n; ++i) b += static_cast<char>(Take(1));
    return b;
  }
  std::vector<uint8_t> Rest() {
    const size_t from = std::min(at, size);
    at = size;
    return {data + from, data + size};
  }
};

// A directory of its own named for the target, in memory where there is /dev/shm, removed at
// exit (left behind only when a property fails).
struct WorkDir {
  explicit WorkDir(const std::string& target) {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || access(base.c_str(), W_OK) != 0) {
      base = std::filesystem::temp_directory_path();
    }
    std::string tmpl = (base / ("dwx-fuzz-" + target + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
