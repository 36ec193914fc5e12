#include "platform/screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>

#include "testing/child_process.h"

namespace dwx {
namespace {

TEST(Screen, Cp437Table) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
  } cases[] = {{1, 0x263A},    {0x0F, 0x263C}, {0x1F, 0x25BC}, {' ', ' '},     {'A', 'A'},
               {'~', '~'},     {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591},
               {0xB2, 0x2593}, {0xC4, 0x2500}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xDC, 0x2584},
               {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
  std::set<char32_t> all;
  for (int b = 0; b < 256; ++b) all.insert(Cp437ToUnicode(static_cast<uint8_t>(b)));
  EXPECT_EQ(all.size(), 256u);  // no glyph twice
}

TEST(Screen, Cp437FromUnicodeAndUtf8) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<uint8_t>(b);
    const std::optional<uint8_t> back = UnicodeToCp437(Cp437ToUnicode(c));
    if ((b >= 1 && b < 0x20) || b == 0x7F) {
      EXPECT_EQ(back, std::nullopt) << b;  // the glyphs of control bytes are never typed ones
    } else {
      EXPECT_EQ(back, c) << b;
    }
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20ac'), std::nullopt);  // the euro sign
  std::string out;
  for (char32_t u : {U'A', U'\u00e9', U'\u2554', U'\u00a0'}) AppendUtf8(out, u);
  EXPECT_EQ(out, "A\u00e9\u2554\u00a0");
}

// Runs Show in a child whose controlling terminal is a new pty, with standard output on the
// pty itself or on a pipe; returns what reached the pty.
std::string ShownOnTty(bool stdout_is_tty, bool always_show, const ScreenImage& image) {
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no pty";
  int sink[2];
  if (pipe(sink) != 0) return "no pipe";
  testing::ChildProcess::Options options;
  options.group = testing::ChildProcess::Group::kSession;
  options.out = testing::Stdio::Fd(stdout_is_tty ? slave : sink[1]);
  options.in_child = [slave] {
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(1);
  };
  testing::ChildProcess child(
      [&] {
        TerminalScreen(always_show).Show(image);
        return 0;
      },
      options);
  close(slave);
  close(sink[1]);
  std::string got;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 3000) <= 0) break;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child is gone
    got.append(buf, static_cast<size_t>(n));
  }
  child.Wait();
  close(master);
  close(sink[0]);
  return got;
}

TEST(Screen, ShownOnTheLocalTerminalOnlyWhenTheCallerIsElsewhere) {
  ScreenImage image{};
  for (size_t i = 0; i < image.size(); i += 2) {
    image[i] = ' ';
    image[i + 1] = 0x07;
  }
  image[0] = 0xDB;  // full block, red on blue, bright, blinking
  image[1] = 0x80 | 0x10 | 0x08 | 0x04;
  image[2 * 80 + 0] = 'W';
  image[2 * 80 + 1] = 0x0E;  // yellow on black

  std::string shown = ShownOnTty(false, false, image);
  EXPECT_EQ(shown.rfind("\x1b[1;1H\x1b[0;31;44;1;5m\u2588\x1b[0;37;40m ", 0), 0u) << shown;
  EXPECT_NE(shown.find("\x1b[2;1H\x1b[0;33;40;1mW\x1b[0;37;40m "), std::string::npos);
  EXPECT_NE(shown.find("\x1b[25;1H"), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 7), "\x1b[0m\x1b[H");

  EXPECT_EQ(ShownOnTty(true, false, image), "");    // the door's own line: never
  EXPECT_EQ(ShownOnTty(true, true, image), shown);  // the setup program's own terminal
}

}  // namespace
}  // namespace dwx
