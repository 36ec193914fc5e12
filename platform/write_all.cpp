#include "platform/write_all.h"

#include <cerrno>

#include "platform/file_system.h"

namespace dwx {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long long n = file_system::WriteSome(fd, bytes.data(), bytes.size());
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace dwx
