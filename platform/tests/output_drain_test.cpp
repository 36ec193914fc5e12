// Waiting for the reader: on a pipe and on a socket the wait ends once the other end has read
// everything, and ends all the same after its bound or when the reader is gone.

#include "platform/output_drain.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace dwx {
namespace {

TEST(OutputDrain, EndsWhenTheReaderHasReadItAllOrAtItsBound) {
  for (const bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "socket" : "pipe");
    int fds[2];
    ASSERT_EQ(socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, fds) : pipe(fds), 0);
    const int reader = fds[0], writer = fds[1];
    const std::string words(3000, 'w');
    ASSERT_EQ(write(writer, words.data(), words.size()), static_cast<ssize_t>(words.size()));
    std::atomic<size_t> read_so_far{0};
    std::thread slow([&] {
      usleep(100 * 1000);
      char buf[512];
      while (read_so_far < words.size()) {
        const ssize_t n = read(reader, buf, sizeof buf);
        if (n <= 0) break;
        read_so_far += static_cast<size_t>(n);
      }
    });
    WaitUntilOutputTaken(writer, 60'000);
    EXPECT_EQ(read_so_far, words.size()) << "the wait ended before the reader had it all";
    slow.join();
    // Nobody reads: the bound ends the wait. The reader gone: it ends at once.
    ASSERT_EQ(write(writer, "x", 1), 1);
    WaitUntilOutputTaken(writer, 50);
    close(reader);
    WaitUntilOutputTaken(writer, 60'000);
    close(writer);
  }
}

}  // namespace
}  // namespace dwx
