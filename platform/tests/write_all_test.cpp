// Every byte to a descriptor: a pipe whose reader takes little at a time gets all of it, in
// order; one with no reader is a failure told by its errno, not a signal.

#include "platform/write_all.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace dwx {
namespace {

TEST(WriteAll, GoesOnAfterPartialWritesUntilEverythingIsThere) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::string got;
  std::thread reader([&] {
    char buf[1000];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  });
  EXPECT_EQ(WriteAll(fds[1], bytes), 0);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_TRUE(got == bytes) << got.size() << " bytes arrived";
}

TEST(WriteAll, ANoReaderIsAnErrno) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  auto* const before = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(WriteAll(fds[1], "lost"), EPIPE);
  signal(SIGPIPE, before);
  close(fds[1]);
  EXPECT_EQ(WriteAll(fds[1], "closed"), EBADF);
}

}  // namespace
}  // namespace dwx
