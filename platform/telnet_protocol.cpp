#include "platform/telnet_protocol.h"

namespace dwx {

using namespace telnet;

namespace {

// How often one option is answered at most: enough for any honest change of mind, and a peer
// that keeps asking gets silence after that instead of an answer for every request.
constexpr uint8_t kMaxAnswers = 8;

// The door echoes, sends one key at a time and passes every byte as it is.
bool WeSupport(uint8_t option) { return option == kEcho || option == kSga || option == kBinary; }
bool PeerMay(uint8_t option) { return option == kSga || option == kBinary; }

}  // namespace

std::string TelnetProtocol::Offer() {
  std::string offer;
  for (uint8_t option : {kEcho, kSga}) {
    if (us_[option] != State::kNo) continue;
    us_[option] = State::kWantYes;
    offer += static_cast<char>(kIac);
    offer += static_cast<char>(kWill);
    offer += static_cast<char>(option);
  }
  return offer;
}

void TelnetProtocol::Answer(uint8_t verb, uint8_t option) {
  if (answered_[option] >= kMaxAnswers) return;
  ++answered_[option];
  answers_ += static_cast<char>(kIac);
  answers_ += static_cast<char>(verb);
  answers_ += static_cast<char>(option);
}

// Each side of each option as RFC 1143 keeps it, without the queue: a request that changes
// nothing, or that answers what we said, gets no answer.
void TelnetProtocol::Negotiate(uint8_t verb, uint8_t option) {
  switch (verb) {
    case kDo:
      if (us_[option] == State::kWantYes) {
        us_[option] = State::kYes;
      } else if (us_[option] == State::kNo) {
        if (WeSupport(option)) {
          us_[option] = State::kYes;
          Answer(kWill, option);
        } else {
          Answer(kWont, option);
        }
      }
      break;
    case kDont:
      if (us_[option] == State::kYes) Answer(kWont, option);
      us_[option] = State::kNo;
      break;
    case kWill:
      if (him_[option] == State::kWantYes) {
        him_[option] = State::kYes;
      } else if (him_[option] == State::kNo) {
        if (PeerMay(option)) {
          him_[option] = State::kYes;
          Answer(kDo, option);
        } else {
          Answer(kDont, option);
        }
      }
      break;
    case kWont:
      if (him_[option] == State::kYes) Answer(kDont, option);
      him_[option] = State::kNo;
      break;
    default:
      break;
  }
}

bool TelnetProtocol::PassesThrough(uint8_t byte) const {
  if (parse_ != Parse::kData || byte == kIac || byte == 0) return false;
  return !(after_cr_ && byte == '\n');
}

int TelnetProtocol::Take(uint8_t byte) {
  switch (parse_) {
    case Parse::kData:
      if (byte == kIac) {
        parse_ = Parse::kIac;
        return kNone;
      }
      if (byte == 0 || (after_cr_ && byte == '\n')) {
        after_cr_ = false;
        return kNone;
      }
      after_cr_ = byte == '\r';
      return byte;
    case Parse::kIac:
      parse_ = Parse::kData;
      if (byte == kIac) {
        after_cr_ = false;
        return kIac;
      }
      if (byte >= kWill) {
        verb_ = byte;
        parse_ = Parse::kOption;
      } else if (byte == kSb) {
        parse_ = Parse::kSub;
      }
      return kNone;  // NOP, GA, AYT and the rest: nothing for the caller's screens
    case Parse::kOption:
      parse_ = Parse::kData;
      Negotiate(verb_, byte);
      return kNone;
    case Parse::kSub:
      // No option we take has subnegotiation, so its bytes are skipped, not kept.
      if (byte == kIac) parse_ = Parse::kSubIac;
      return kNone;
    case Parse::kSubIac:
      if (byte == kIac) {
        parse_ = Parse::kSub;  // a doubled 0xFF inside
        return kNone;
      }
      // IAC SE ends it; a peer that sends another command here has ended it too.
      parse_ = Parse::kData;
      if (byte == kSe) return kNone;
      parse_ = Parse::kIac;
      return Take(byte);
  }
  return kNone;
}

std::string TelnetProtocol::TakeAnswers() {
  std::string out;
  out.swap(answers_);
  return out;
}

std::string TelnetProtocol::Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
  return out;
}

}  // namespace dwx
