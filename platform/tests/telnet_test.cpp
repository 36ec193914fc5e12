#include "platform/telnet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "testing/progress.h"

namespace dwx {
namespace {

using namespace std::string_literals;
using namespace telnet;

// Gives the three bytes of one command, so Cmd(kDo, kTtype) is FF FD 18.
std::string Cmd(uint8_t verb, uint8_t option) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}
// A string and not a char, so that + with a literal joins text.
const std::string kIacS(1, static_cast<char>(kIac));
// The tests use these as options the door refuses: DO kTtype is answered WONT, WILL kNaws is
// answered DONT.
constexpr uint8_t kTtype = 24, kNaws = 31;

struct Fed {
  std::string caller, answers;
};

// Takes the wire one byte at a time, as the protocol must keep its state between bytes. Answers
// are collected once at the end, so their order against the caller's bytes is not seen here.
Fed Feed(TelnetProtocol& p, const std::string& wire) {
  Fed f;
  for (char c : wire) {
    const int b = p.Take(static_cast<uint8_t>(c));
    // The test is against kNone and not zero or sign; a real 0xFF from IAC IAC must reach the
    // caller.
    if (b != TelnetProtocol::kNone) f.caller += static_cast<char>(b);
  }
  f.answers = p.TakeAnswers();
  return f;
}

struct ProtocolCase {
  const char* name;
  std::string wire;
  std::string caller;
  std::string answers;
};

// Each case gets a new protocol that has made its offer, so DO ECHO and DO SGA count as replies
// and need no answer. Answering them could start an endless exchange between two ends that confirm
// each other.
TEST(TelnetProtocol, TakesCommandsOutAndAnswersWithoutLoops) {
  const ProtocolCase cases[] = {
      {"plain bytes pass", "ab\x01\x7f\xfe"s, "ab\x01\x7f\xfe"s, ""},
      {"IAC IAC is 0xFF", kIacS + kIacS + "x" + kIacS + kIacS, "\xffx\xff"s, ""},
      {"CR LF and CR NUL are one CR", "a\r\nb\r\0c\n"s, "a\rb\rc\n"s, ""},
      {"only one byte after CR is dropped", "\r\n\n\r\0\0"s, "\r\n\r"s, ""},
      {"NULs mean nothing", std::string(1000, '\0') + "k", "k", ""},
      {"NOP, GA, AYT, a stray SE",
       kIacS + "\xf1" + kIacS + "\xf9" + kIacS + "\xf6" + kIacS + "\xf0" + "z", "z", ""},
      {"answers to the offer are not answered", Cmd(kDo, kEcho) + Cmd(kDo, kSga), "", ""},
      {"requests that change nothing are not answered", Cmd(kWont, kTtype) + Cmd(kDont, kNaws), "",
       ""},
      {"unsupported requests refused",
       Cmd(kDo, kTtype) + Cmd(kWill, kNaws) + Cmd(kWill, kLinemode) + Cmd(kDo, kLinemode), "",
       Cmd(kWont, kTtype) + Cmd(kDont, kNaws) + Cmd(kDont, kLinemode) + Cmd(kWont, kLinemode)},
      {"the peer's SGA and binary taken",
       Cmd(kWill, kSga) + Cmd(kDo, kBinary) + Cmd(kWill, kBinary), "",
       Cmd(kDo, kSga) + Cmd(kWill, kBinary) + Cmd(kDo, kBinary)},
      {"echo turned off and on again",
       Cmd(kDo, kEcho) + Cmd(kDont, kEcho) + Cmd(kDont, kEcho) + Cmd(kDo, kEcho), "",
       Cmd(kWont, kEcho) + Cmd(kWill, kEcho)},
      {"subnegotiation skipped, 0xFF inside",
       kIacS + "\xfa\x18\x00" + kIacS + kIacS + "VT100" + kIacS + "\xf0" + "q", "q", ""},
      {"subnegotiation cut by a command", kIacS + "\xfa\x1f\x00\x50" + Cmd(kDo, kTtype) + "r", "r",
       Cmd(kWont, kTtype)},
  };
  for (const ProtocolCase& c : cases) {
    TelnetProtocol p;
    // The offer comes back as the return value and is dropped here; the expected answers hold only
    // what the wire caused.
    p.Offer();
    const Fed f = Feed(p, c.wire);
    EXPECT_EQ(f.caller, c.caller) << c.name;
    EXPECT_EQ(f.answers, c.answers) << c.name;
  }
}

// The second Offer must be empty even before the peer has replied. The replies then settle each
// option alone: DO turns echo on, DONT leaves SGA off.
TEST(TelnetProtocol, OffersEchoAndOneKeyAtATimeOnce) {
  TelnetProtocol p;
  EXPECT_EQ(p.Offer(), Cmd(kWill, kEcho) + Cmd(kWill, kSga));
  EXPECT_EQ(p.Offer(), "");
  Feed(p, Cmd(kDo, kEcho) + Cmd(kDont, kSga));
  EXPECT_TRUE(p.Enabled(kEcho));
  EXPECT_FALSE(p.Enabled(kSga));
}

// The requests go through seven options, 20 to 26, and then switch echo off and on 2000 times.
// With echo that makes eight options, so eight answers of three bytes for each give the limit of
// 192 bytes.
TEST(TelnetProtocol, FloodsAreAnsweredBoundedlyAndEndlessSubnegotiationKeepsNothing) {
  TelnetProtocol p;
  p.Offer();
  std::string flood;
  for (int i = 0; i < 20000; ++i)
    flood += Cmd(i % 2 ? kDo : kWill, static_cast<uint8_t>(i % 7 + 20));
  for (int i = 0; i < 2000; ++i) flood += Cmd(kDont, kEcho) + Cmd(kDo, kEcho);
  const Fed f = Feed(p, flood);
  EXPECT_EQ(f.caller, "");
  EXPECT_LE(f.answers.size(), 8u * 3u * 8u);  // eight answers for each option at most

  std::string endless = kIacS + "\xfa\x18";
  // Inside a subnegotiation IAC x is neither a doubled 0xFF nor its end, so this megabyte never
  // closes it and none of it may reach the caller.
  for (int i = 0; i < (1 << 20); ++i) endless += static_cast<char>(i % 2 ? 'x' : kIac);
  EXPECT_EQ(Feed(p, endless).caller, "");
  // IAC SE closes it at last, and the bytes after it are the caller's again.
  EXPECT_EQ(Feed(p, kIacS + "\xf0" + "back").caller, "back");
}

// Only 0xFF changes; CR LF passes as it is. The literals are split before b because a hex escape
// would take that letter as another digit.
TEST(TelnetProtocol, EscapeDoublesEvery0xFF) {
  EXPECT_EQ(TelnetProtocol::Escape("a\xff\xff"
                                   "b\r\n"s),
            "a\xff\xff\xff\xff"
            "b\r\n"s);
  EXPECT_EQ(TelnetProtocol::Escape(""), "");
}

// ---- on a real socket ----

// A connected pair of sockets: the door's end and the peer's.
struct Wire {
  Wire() {
    int fds[2];
    // EXPECT and not ASSERT, as ASSERT returns from the function and a constructor does not allow
    // that.
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    door = fds[0];
    peer = fds[1];
  }
  ~Wire() {
    if (door >= 0) close(door);
    ClosePeer();
  }
  // Sets peer to -1, so a test may hang up early and the destructor does not close the descriptor
  // twice.
  void ClosePeer() {
    if (peer >= 0) close(peer);
    peer = -1;
  }
  void Send(const std::string& bytes) const {
    // MSG_NOSIGNAL turns a closed door into a failed check where SIGPIPE would end the test
    // program. The ASSERT leaves only Send; the test itself goes on.
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // What the door sent so far.
  std::string Received() const {
    std::string got;
    char buf[4096];
    for (;;) {
      // Takes what is already there without waiting, and stops at an empty socket, an end or an
      // error alike.
      ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) return got;
      got.append(buf, static_cast<size_t>(n));
    }
  }
  int door = -1, peer = -1;
};

TEST(TelnetSocket, OffersThenReadsCallersBytesAcrossSplitCommands) {
  Wire w;
  TelnetEnds ends(w.door);
  ASSERT_TRUE(ends.in().Offer());
  EXPECT_EQ(w.Received(), Cmd(kWill, kEcho) + Cmd(kWill, kSga));
  TelnetSource& in = ends.in();

  w.Send(kIacS);  // a command cut between reads, and a doubled 0xFF cut too
  // The lone IAC is no caller's byte, so the read times out, but the protocol remembers it for the
  // next one.
  EXPECT_EQ(in.Read(30), ByteSource::kTimeout);
  w.Send("\xfd\x18"s + kIacS);
  EXPECT_EQ(in.Read(30), ByteSource::kTimeout);
  // The answer went out during the read, with no write from the program.
  EXPECT_EQ(w.Received(), Cmd(kWont, kTtype));
  w.Send(kIacS + "a");
  EXPECT_EQ(in.Read(1000), 0xFF);
  EXPECT_EQ(in.Read(1000), 'a');

  w.Send("\r");  // the NUL of this Enter comes later: dropped all the same
  EXPECT_EQ(in.Read(1000), '\r');
  w.Send("\0b"s);
  EXPECT_EQ(in.Read(1000), 'b');

  ends.out().Write("x\xffy", 3);
  EXPECT_EQ(w.Received(), "x\xff\xffy"s);
}

// The read that returns CR must also take the LF already waiting, yet leave z in the socket. A
// reader that fetched more and kept it would lose z for the program started next.
TEST(TelnetSocket, EnterTakesItsLineFeedSoTheNextProgramNeverSeesIt) {
  Wire w;
  TelnetEnds ends(w.door);
  w.Send("\r\nz");
  EXPECT_EQ(ends.in().Read(1000), '\r');
  FdSource next_program(w.door);  // reads the descriptor plainly, as a program started now would
  EXPECT_EQ(next_program.Read(1000), 'z');
}

TEST(TelnetSocket, ReadyOnlyForCallersBytes) {
  Wire w;
  TelnetEnds ends(w.door);
  w.Send(Cmd(kDo, kTtype) + kIacS + "\xf1" + "\0"s);
  // Looking has to work through commands to find out whether a key follows: it answers the DO,
  // drops the NOP and the NUL, and finds nothing.
  EXPECT_FALSE(ends.in().Ready());
  EXPECT_EQ(w.Received(), Cmd(kWont, kTtype));
  w.Send("k");
  EXPECT_TRUE(ends.in().Ready());
  EXPECT_TRUE(ends.in().Ready());  // looking takes nothing
  EXPECT_EQ(ends.in().Read(0), 'k');
  w.Send(kIacS + kIacS);  // a 0xFF found while looking is kept for the read
  EXPECT_TRUE(ends.in().Ready());
  EXPECT_EQ(ends.in().Read(0), 0xFF);
}

// The peer closes after a whole byte and then nothing, a lone IAC, a verb without its option, or
// an open subnegotiation. The unfinished part is dropped and the end repeats on later reads, even
// one with no time limit.
TEST(TelnetSocket, PeerClosingIsTheEndEvenHalfWayThroughACommand) {
  for (const std::string& last : {""s, kIacS, kIacS + "\xfd",
                                  kIacS + "\xfa\x18"
                                          "abc"}) {
    Wire w;
    TelnetEnds ends(w.door);
    w.Send("q" + last);
    w.ClosePeer();
    EXPECT_EQ(ends.in().Read(1000), 'q');
    EXPECT_EQ(ends.in().Read(1000), ByteSource::kEnd);
    EXPECT_EQ(ends.in().Read(-1), ByteSource::kEnd);
    // Ready is true at the end, so a program that polls before it reads still comes to see kEnd.
    EXPECT_TRUE(ends.in().Ready());
  }
}

// A TCP connection on 127.0.0.1, for what only TCP does (a reset).
struct TcpPair {
  // Port 0 lets the system choose a free port, which getsockname then finds. Connecting before
  // accept works in one thread because the listener's queue completes the connection.
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(listener, 1), 0);
    EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    peer = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    door = accept(listener, nullptr, nullptr);
    close(listener);
  }
  ~TcpPair() {
    if (door >= 0) close(door);
    if (peer >= 0) close(peer);
  }
  void Reset() {
    // Lingering for zero seconds makes close send a reset where it would otherwise end the
    // connection in order.
    linger l{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(peer);
    peer = -1;
  }
  int door = -1, peer = -1;
};

TEST(TelnetSocket, ResetIsAHangupForReadsAndWrites) {
  {
    TcpPair t;
    TelnetEnds ends(t.door);
    t.Reset();
    EXPECT_EQ(ends.in().Read(1000), ByteSource::kEnd);
  }
  {
    TcpPair t;
    TelnetEnds ends(t.door);
    t.Reset();
    // Gives the reset time to arrive before the first write.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    try {
      for (int i = 0; i < 3; ++i) ends.out().Write("hello", 5);
      ADD_FAILURE() << "writes to a reset line went on";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, kExitHangup);
    }
  }
}

TEST(TelnetSocket, APeerThatStopsReadingEndsTheWriteAsAHangup) {
  Wire w;
  TelnetEnds ends(w.door, 200);
  const std::string chunk(64 * 1024, 'x');
  const auto start = std::chrono::steady_clock::now();
  size_t written = 0;
  try {
    for (; written < (1u << 30); written += chunk.size())
      ends.out().Write(chunk.data(), chunk.size());
    ADD_FAILURE() << "a gigabyte went to a peer that reads nothing";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitHangup);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(testing::kPatienceMs));
  EXPECT_GT(written, 0u);
}

// The line on telnet: what a program sees of hostile peers.
struct TelnetLine {
  explicit TelnetLine(int fd, int64_t stall_ms = SocketSink::kDefaultStallMs)
      : ends(fd, stall_ms), line(ends.in(), ends.out()) {}
  // Must stay before line, which is built from its two ends; members are built in the order they
  // are declared.
  TelnetEnds ends;
  Line line;
};

TEST(TelnetLine, AMegabyteOf0xFFIsHalfAMegabyteOfCallersBytes) {
  Wire w;
  TelnetLine t(w.door);
  // A megabyte may not fit in the socket's buffer, so it is sent from a second thread while this
  // one reads.
  std::thread peer([&] {
    const std::string ff(1 << 20, '\xff');
    for (size_t at = 0; at < ff.size();) {
      ssize_t n = ::send(w.peer, ff.data() + at, ff.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    // Ends the stream without closing the descriptor. ReadKey then throws, which is the only way
    // out of the loop below.
    shutdown(w.peer, SHUT_WR);
  });
  size_t keys = 0;
  try {
    for (;;) {
      EXPECT_EQ(t.line.ReadKey(), 0xFF);
      ++keys;
    }
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitHangup);
  }
  peer.join();
  // Each pair is one key: 1048576 bytes make 524288.
  EXPECT_EQ(keys, 1u << 19);
}

// The command between the text and Enter must not show in the line. On the wire its answer stands
// after the echo of the text and before the CR LF that echoes Enter.
TEST(TelnetLine, LineEntryEchoesTheCallers0xFFDoubled) {
  Wire w;
  TelnetLine t(w.door);
  w.Send(kIacS + kIacS + "ab" + Cmd(kDo, kTtype) + "\r\0"s);
  EXPECT_EQ(t.line.ReadLine(),
            "\xff"
            "ab"s);
  t.line.Flush();
  EXPECT_EQ(w.Received(),
            "\xff\xff"
            "ab"s +
                Cmd(kWont, kTtype) + "\r\n");
}

// A peer that floods commands and NULs but types nothing, and never reads: the idle limit still
// ends the wait, and the goodbye is written without blocking.
TEST(TelnetLine, IdleLimitEndsAWaitThroughFloodsOfCommandsAndNuls) {
  for (const std::string& unit : {std::string(512, '\0'), kIacS + "\xf1", Cmd(kDo, kTtype),
                                  kIacS + "\xfa\x18" + std::string(500, 'x')}) {
    Wire w;
    TelnetLine t(w.door, 500);
    SystemClock clock;
    t.line.SetIdleLimit(&clock, 100, 400, "still there?", "goodbye");
    std::atomic<bool> stop{false};
    std::thread peer([&] {
      while (!stop) {
        if (::send(w.peer, unit.data(), unit.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
    const auto start = std::chrono::steady_clock::now();
    try {
      t.line.ReadKey();
      ADD_FAILURE() << "a key came out of a flood";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, kExitHangup);
    }
    stop = true;
    peer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(testing::kPatienceMs));
    EXPECT_NE(w.Received().find("goodbye\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace dwx
