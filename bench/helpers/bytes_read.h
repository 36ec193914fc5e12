#pragma once
// What this process has read so far, in bytes: the kernel's count of every read call's bytes
// (rchar of /proc/self/io), whatever file they came from, the page cache too. -1 when unknown.

#include <cstdint>
#include <fstream>
#include <string>

namespace dwx::bench {

inline int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string name;
  int64_t value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

}  // namespace dwx::bench
