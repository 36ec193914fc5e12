// The built door on a telnet connection handed over by a BBS: a caller on Debian's telnet plays
// through the door and the programs it starts; a raw client sees the protocol byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "common/character.h"
#include "tests/telnet/bbs_fixture.h"
#include "tests/telnet/clients.h"

namespace dwx::telnet_test {
namespace {

using namespace std::string_literals;

std::vector<CharacterRecord> Records(const fs::path& file) {
  const std::string bytes = testing::ReadFile(file);
  std::vector<CharacterRecord> records;
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    RecordBytes raw{};
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kRecordSize, raw.begin());
    records.push_back(DecodeCharacter(raw));
  }
  EXPECT_EQ(bytes.size() % kRecordSize, 0u);
  return records;
}

class TelnetClient : public ::testing::TestWithParam<Handoff> {};

// Create and save a character, buy at the trading post, view the sheet, quit: every screen reached
// through the socket, the started programs on the same one.
TEST_P(TelnetClient, PlaysThroughTheDoorAndTheProgramsItStarts) {
  if (!testing::Installed("telnet") || !testing::Installed("tmux"))
    GTEST_SKIP() << "telnet or tmux is not installed";
  testing::TempDir root;
  const fs::path game = root / "game";
  PrepareGame(game);
  Bbs bbs;
  ASSERT_GT(bbs.port(), 0);
  TelnetUnderTmux caller(bbs.port());
  ASSERT_TRUE(caller.started());
  ASSERT_TRUE(bbs.AnswerCall(game, GetParam()));

  ASSERT_TRUE(caller.WaitFor("Choice>")) << caller.Screen();
  caller.Type("1");
  ASSERT_TRUE(caller.WaitFor("Character Name")) << caller.Screen();
  caller.Type("n");
  caller.Type("Wild Bill");
  ASSERT_TRUE(caller.WaitFor("Wild Bill")) << caller.Screen();
  EXPECT_EQ(caller.Screen().find("WWii"), std::string::npos);  // echoed by the creator alone
  caller.Enter();
  caller.Type("s");
  ASSERT_TRUE(caller.WaitFor("Trading Post")) << caller.Screen();  // the door's menu again

  caller.Type("2");
  ASSERT_TRUE(caller.WaitFor("Dustwhistler Trading Post")) << caller.Screen();
  caller.Type("w");
  ASSERT_TRUE(caller.WaitFor("of weapon to buy")) << caller.Screen();
  caller.Type("1");
  caller.Enter();
  ASSERT_TRUE(caller.WaitFor("Weapon bought.")) << caller.Screen();
  caller.Type("x");
  caller.Type("Q");
  caller.Enter();
  ASSERT_TRUE(caller.WaitFor("Look at your")) << caller.Screen();
  caller.Type("L");
  ASSERT_TRUE(caller.WaitFor("View your Character")) << caller.Screen();

  caller.Type("3");
  ASSERT_TRUE(caller.WaitFor("Wild Bill")) << caller.Screen();
  caller.Type("xxx");
  ASSERT_TRUE(caller.WaitFor("View your Character")) << caller.Screen();
  caller.Type("5");
  ASSERT_TRUE(caller.WaitFor("Connection closed by foreign host.")) << caller.Screen();
  EXPECT_EQ(bbs.WaitForDoor(), 0);

  const std::vector<CharacterRecord> records = Records(game / "G1.DAT");
  ASSERT_EQ(records.size(), 1u);
  // The caller of CHAIN.TXT in the game directory, or the one DOOR32.SYS names.
  EXPECT_EQ(records[0].UserNumber, GetParam() == Handoff::kSocketOption ? 1 : 7);
  EXPECT_EQ(records[0].CharacterName, "Wild Bill");
  EXPECT_EQ(records[0].Inventory[1], 1);                       // the weapon bought
  EXPECT_EQ(testing::ReadFile(game / "door-stdout.txt"), "");  // nothing went past the socket
}

INSTANTIATE_TEST_SUITE_P(Handoffs, TelnetClient,
                         ::testing::Values(Handoff::kSocketOption, Handoff::kDoor32),
                         [](const auto& handoff) {
                           return handoff.param == Handoff::kSocketOption ? "SocketOption"
                                                                          : "Door32CommType2";
                         });

// A raw client calling the BBS, with a game directory ready.
class RawClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::Installed("socat")) GTEST_SKIP() << "socat is not installed";
    PrepareGame(game);
    ASSERT_TRUE(caller.started());
  }
  testing::TempDir root;
  const fs::path game = root / "game";
  Bbs bbs;
  RawClient caller{bbs.port()};
};

const std::string kIac = "\xff";
const std::string kOffer = "\xff\xfb\x01\xff\xfb\x03"s;  // WILL ECHO, WILL SGA

// A client that speaks no telnet at all sees the offer and the 0xFF doubled; its commands are
// answered and taken out; closing half-way through is a hang-up that leaves the file whole.
TEST_F(RawClientTest, SeesTheProtocolByteForByteAndHangsUpHalfWay) {
  ASSERT_TRUE(bbs.AnswerCall(game, Handoff::kSocketOption, {"--telnet", "yes"}));

  ASSERT_TRUE(caller.ReadUntil("Choice> "));
  EXPECT_EQ(caller.received.rfind(kOffer, 0), 0u) << caller.received.substr(0, 16);
  caller.Send("1");
  ASSERT_TRUE(caller.ReadUntil("Character Name"));
  caller.Send("nDoc" + kIac + kIac + kIac + "\xfd\x18"s + "x\r\0"s);  // IAC IAC, then IAC DO TTYPE
  ASSERT_TRUE(caller.ReadUntil("Doc\xff\xffx\r\n"s));
  EXPECT_NE(caller.received.find("\xff\xfc\x18"s), std::string::npos);  // WONT TTYPE
  caller.Send("s");
  ASSERT_TRUE(caller.ReadUntil("Saving Record"));
  ASSERT_TRUE(caller.ReadUntil("Choice> "));
  caller.Send("4");  // the docs menu, then the line closes under it
  ASSERT_TRUE(caller.ReadUntil("Return to Main Menu"));
  caller.CloseInput();
  EXPECT_TRUE(caller.ReadToEnd());
  EXPECT_EQ(bbs.WaitForDoor(), 1);

  const std::vector<CharacterRecord> records = Records(game / "G1.DAT");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].CharacterName, "Doc\xffx"s);
}

// A hostile peer at the creator's name prompt: floods of requests, NULs and 0xFF, then an SB that
// never ends, then the line closes. The door and the creator take it all without spinning or
// answering without end, and end as after a hang-up with nothing saved.
TEST_F(RawClientTest, HostileFloodsThenAnEndlessSubnegotiationThenClose) {
  ASSERT_TRUE(bbs.AnswerCall(game, Handoff::kSocketOption, {"--telnet", "yes"}));
  ASSERT_TRUE(caller.ReadUntil("Choice> "));
  caller.Send("1");
  ASSERT_TRUE(caller.ReadUntil("Character Name"));
  caller.Send("n");
  std::string requests;
  for (int i = 0; i < 40000; ++i)
    requests += (i / 256 % 2 ? "\xff\xfd"s : "\xff\xfb"s) + static_cast<char>(i % 256);
  caller.Send(requests);
  caller.Send(std::string(256 * 1024, '\0'));
  caller.Send(std::string(256 * 1024, '\xff'));
  caller.Send("\xff\xfa\x18"s + std::string(256 * 1024, 'x'));
  caller.CloseInput();
  EXPECT_TRUE(caller.ReadToEnd(60000));
  EXPECT_EQ(bbs.WaitForDoor(60000), 1);
  EXPECT_LT(caller.received.size(), 64u * 1024) << "the door kept answering";
  EXPECT_TRUE(Records(game / "G1.DAT").empty());
}

// A socket that is a pass-through the BBS relays to the caller's own telnet connection
// (Synchronet's %h): nothing answers the door's offer, so the door takes it for plain bytes. The
// offer goes out once at most (never with --telnet no), the creator and the trading post do not
// make it again, a 0xFF the caller types is a letter, and one the door writes is not doubled.
TEST_F(RawClientTest, APassThroughThatAnswersNoOfferCarriesPlainBytes) {
  for (const char* mode : {"auto", "no"}) {
    SCOPED_TRACE(mode);
    testing::TempDir again;
    const fs::path dir = again / "game";
    PrepareGame(dir);
    Bbs relay;
    RawClient client{relay.port()};
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(relay.AnswerCall(dir, Handoff::kDoor32, {"--telnet", mode}));
    ASSERT_TRUE(client.ReadUntil("Choice> "));
    client.Send("1");
    ASSERT_TRUE(client.ReadUntil("Character Name"));
    client.Send("nDoc\xff\xfdx\r");  // a 0xFF and the byte after it, both the caller's letters
    ASSERT_TRUE(client.ReadUntil("Doc\xff\xfdx\r\n"s)) << client.received;
    client.Send("s");
    ASSERT_TRUE(client.ReadUntil("Choice> "));
    client.Send("2");
    ASSERT_TRUE(client.ReadUntil("Choice> "));  // the trading post
    client.Send("L");
    ASSERT_TRUE(client.ReadUntil("Choice> "));
    client.Send("5");
    EXPECT_TRUE(client.ReadToEnd());
    EXPECT_EQ(relay.WaitForDoor(), 0);
    const size_t offers = client.received.find(kOffer) == std::string::npos
                              ? 0
                              : 1 + (client.received.find(kOffer, client.received.find(kOffer) +
                                                                      1) != std::string::npos);
    EXPECT_EQ(offers, std::string(mode) == "auto" ? 1u : 0u) << client.received.substr(0, 16);
    EXPECT_EQ(client.received.find("\xff\xff"s), std::string::npos);
    const std::vector<CharacterRecord> records = Records(dir / "G1.DAT");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].CharacterName, "Doc\xff\xfdx"s);
  }
}

// A client that answers the offer is a telnet client: the door speaks telnet with it.
TEST_F(RawClientTest, AClientThatAnswersTheOfferGetsTelnet) {
  ASSERT_TRUE(bbs.AnswerCall(game, Handoff::kSocketOption));
  ASSERT_TRUE(caller.ReadUntil(kOffer));
  caller.Send("\xff\xfd\x01\xff\xfd\x03"s);  // DO ECHO, DO SGA
  ASSERT_TRUE(caller.ReadUntil("Choice> "));
  caller.Send("1");
  ASSERT_TRUE(caller.ReadUntil("Character Name"));
  caller.Send(
      "nA\xff\xff"
      "b\r"s);
  ASSERT_TRUE(
      caller.ReadUntil("A\xff\xff"
                       "b\r\n"s))
      << caller.received;
  caller.Send("s");
  ASSERT_TRUE(caller.ReadUntil("Choice> "));
  caller.Send("5");
  EXPECT_TRUE(caller.ReadToEnd());
  EXPECT_EQ(bbs.WaitForDoor(), 0);
  EXPECT_EQ(Records(game / "G1.DAT").at(0).CharacterName,
            "A\xff"
            "b"s);
}

// A drop file that cannot be read is refused before anything else, and the caller on the socket
// is told so too.
TEST_F(RawClientTest, IsToldWhyTheDoorRefusedToStart) {
  ASSERT_TRUE(bbs.AnswerCall(game, Handoff::kSocketOption, {"-D", (root / "missing").string()}));
  EXPECT_EQ(bbs.WaitForDoor(), 64);
  caller.CloseInput();
  EXPECT_TRUE(caller.ReadToEnd());
  EXPECT_EQ(caller.received.rfind("dwxdoor: ", 0), 0u) << caller.received;
  EXPECT_TRUE(caller.received.ends_with("\r\n")) << caller.received;
  EXPECT_NE(caller.received.find("missing"), std::string::npos) << caller.received;
}

}  // namespace
}  // namespace dwx::telnet_test
