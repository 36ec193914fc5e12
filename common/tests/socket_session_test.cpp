// Which line the caller is on: a socket named with --socket or in DOOR32.SYS, else standard input
// and output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <variant>

#include "common/command_line.h"
#include "testing/session.h"

namespace dwx {
namespace {

// Supplies descriptors of both kinds: the socket pair's ends pass as sockets, the pipe's ends are
// open but are none. Tests hand on only the numbers, so the object must live as long as they are
// in use; its destructor closes all four.
struct Descriptors {
  Descriptors() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    EXPECT_EQ(pipe(pipes), 0);
  }
  ~Descriptors() {
    for (int fd : {sockets[0], sockets[1], pipes[0], pipes[1]}) close(fd);
  }
  int sockets[2];
  int pipes[2];
};

// A refused command line is recorded as a failure and an empty session returned, so the calling
// test runs on. A SessionError is not caught here.
Session SessionFor(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  auto parsed = ParseCommandLine(args);
  if (auto* refusal = std::get_if<std::string>(&parsed)) {
    ADD_FAILURE() << *refusal;
    return {};
  }
  return SessionFromCommandLine(std::get<CommandLine>(parsed), cwd);
}

// The first two lines are free for each test to choose; the 9 on the fifth line is the user number
// the tests look for.
void WriteDoor32(const std::filesystem::path& file, const std::string& comm_type,
                 const std::string& handle) {
  testing::WriteFile(
      file, comm_type + "\r\n" + handle +
                "\r\n38400\r\nSome BBS\r\n9\r\nReal Name\r\nHANDLE\r\n10\r\n30\r\n1\r\n2\r\n");
}

// A handle that is no usable socket does not refuse the drop file: socket_fd becomes -1 and the
// user is still read. Comm type 0 ignores even a real socket.
TEST(SocketSession, Door32CommType2TakesTheSocketOnlyWhenItIsOne) {
  Descriptors fds;
  testing::TempDir dir;
  const std::string socket = std::to_string(fds.sockets[0]);
  const struct {
    const char* name;
    std::string comm_type, handle;
    int socket_fd;
  } cases[] = {
      {"telnet with its socket", "2", socket, fds.sockets[0]},
      {"stdio door, handle -1", "2", "-1", -1},
      {"stdio door, handle 0", "2", "0", -1},
      {"stdio door, handle 1", "2", "1", -1},
      {"a pipe is no socket", "2", std::to_string(fds.pipes[0]), -1},
      {"a descriptor not open", "2", "987", -1},
      {"local comm type with a socket in line 2", "0", socket, -1},
  };
  for (const auto& c : cases) {
    WriteDoor32(dir / "DOOR32.SYS", c.comm_type, c.handle);
    const Session s = SessionFor({"-D", (dir / "DOOR32.SYS").string()}, dir.path());
    EXPECT_EQ(s.socket_fd, c.socket_fd) << c.name;
    EXPECT_EQ(s.user_number, 9) << c.name;
  }
}

TEST(SocketSession, SocketOptionNamesTheLineAndIsHandedOn) {
  Descriptors fds;
  testing::TempDir dir;
  const std::string socket = std::to_string(fds.sockets[1]);
  const Session s = SessionFor({"--socket", socket}, dir.path());
  EXPECT_EQ(s.socket_fd, fds.sockets[1]);
  EXPECT_FALSE(s.from_drop_file);  // the caller still comes from CHAIN.TXT
  const std::vector<std::string> args = SessionArguments(s, std::nullopt);
  const auto at = std::find(args.begin(), args.end(), "--socket");
  // Must stop the test here, as the next line reads the argument after "--socket".
  ASSERT_NE(at, args.end());
  EXPECT_EQ(*(at + 1), socket);

  // Over a DOOR32.SYS that says standard input and output, the option wins.
  WriteDoor32(dir / "DOOR32.SYS", "2", "-1");
  // This also covers the form with the value joined on by "=".
  EXPECT_EQ(
      SessionFor({"-D", (dir / "DOOR32.SYS").string(), "--socket=" + socket}, dir.path()).socket_fd,
      fds.sockets[1]);
  const std::vector<std::string> stdio_args =
      SessionArguments(SessionFor({"--colour", "ansi"}, dir.path()), std::nullopt);
  EXPECT_EQ(std::count(stdio_args.begin(), stdio_args.end(), "--socket"), 0);
}

// Refusal comes in two steps. Text that is no whole, non-negative number in range fails in
// parsing; 99999999999 is too large for a 32-bit int. A proper number parses, and only opening the
// session finds that it is a pipe or not open.
TEST(SocketSession, SocketOptionRefusals) {
  Descriptors fds;
  for (const char* bad : {"", "x", "-3", "3x", "99999999999"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(ParseCommandLine({"--socket", bad}))) << bad;
  }
  for (int fd : {fds.pipes[1], 987}) {
    auto parsed = ParseCommandLine({"--socket", std::to_string(fd)});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    try {
      SessionFromCommandLine(std::get<CommandLine>(parsed), "/");
      // Reached only when nothing was thrown.
      ADD_FAILURE() << "descriptor " << fd << " taken as a socket";
    } catch (const SessionError& e) {
      EXPECT_NE(e.message.find("is not an open socket"), std::string::npos) << e.message;
    }
  }
}

}  // namespace
}  // namespace dwx
