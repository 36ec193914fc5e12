#pragma once
// The telnet protocol of a caller's connection, byte by byte and without input or output of its
// own: commands are taken out of the stream and answered, the caller's bytes come through.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dwx {

namespace telnet {
constexpr uint8_t kSe = 240, kNop = 241, kSb = 250, kWill = 251, kWont = 252, kDo = 253,
                  kDont = 254, kIac = 255;
constexpr uint8_t kBinary = 0, kEcho = 1, kSga = 3, kLinemode = 34;
}  // namespace telnet

class TelnetProtocol {
 public:
  static constexpr int kNone =
      -1;  // the byte belonged to a command, or to a line end already given

  // What the door says first: it echoes and reads one key at a time (WILL ECHO, WILL SGA).
  std::string Offer();

  // Takes the peer's next byte. Returns the caller's byte (0..255) or kNone. IAC IAC is 0xFF; CR
  // comes through and a LF or NUL right after it is dropped; any other NUL is dropped, as a
  // telnet NUL means nothing. Answers to the peer's requests gather in Answers().
  int Take(uint8_t byte);

  // True when Take(byte) would give the byte back as the caller's (so it need not be taken yet).
  bool PassesThrough(uint8_t byte) const;

  // Answers gathered since the last call, for the peer.
  std::string TakeAnswers();

  // The caller's bytes for the wire: every 0xFF doubled.
  static std::string Escape(std::string_view bytes);

  bool Enabled(uint8_t option) const { return us_[option] == State::kYes; }  // our side
  bool PeerEnabled(uint8_t option) const { return him_[option] == State::kYes; }

 private:
  enum class State : uint8_t { kNo, kYes, kWantYes };
  enum class Parse : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  void Negotiate(uint8_t verb, uint8_t option);
  void Answer(uint8_t verb, uint8_t option);

  Parse parse_ = Parse::kData;
  uint8_t verb_ = 0;
  bool after_cr_ = false;
  std::array<State, 256> us_{};          // options we perform (WILL/WONT from us)
  std::array<State, 256> him_{};         // options the peer performs
  std::array<uint8_t, 256> answered_{};  // answers sent per option; capped, so no peer can loop us
  std::string answers_;
};

}  // namespace dwx
