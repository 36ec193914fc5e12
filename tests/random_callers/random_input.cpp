/*
 * Builds scripted keystrokes for three interactive programs, and can turn them into telnet traffic
 * with pauses. Small pieces (a key, a line ending, a number, a text line) are joined into scenes,
 * scenes into visits, and visits into the string a session function returns. The functions share
 * one Rng passed by reference, so each draw shifts every later one, and adding or reordering a
 * draw changes what a given seed produces. Scripts are written blind, without seeing the program's
 * replies, so keys meant for one prompt may land on another. For telnet, PlaceSilences runs first
 * on the plain keys, and TelnetWire then converts both keys and silences.
 */
#include "tests/random_callers/random_input.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace dwx::random_callers {

// Steps the state by a fixed odd constant, wrapping at 64 bits, and returns a scrambled copy. The
// scrambling is not fed back into the state.
uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// n must be positive, since zero would divide by zero. The remainder slightly favours low values,
// which hardly matters for ranges this small against 64 bits.
int Rng::Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

// Both ends are included: Between(251, 254) is 251 + Below(4). It needs lo <= hi, and a span that
// fits in an int.
int Rng::Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

// Uses up one draw whatever the answer. 0 is never true and 100 always is.
bool Rng::Chance(int percent) { return Below(100) < percent; }

uint64_t SessionSeed(uint64_t seed, int program, int index) {
  // The program number goes into the top 16 bits and the index into the low ones, so program 2,
  // index 5 with seed 0 gives 0x0002000000000005. Non-negative indexes cannot reach the program's
  // bits.
  Rng mix(seed ^ (static_cast<uint64_t>(program) << 48) ^ static_cast<uint64_t>(index));
  // One scrambling step spreads neighbouring indexes far apart. Without it, sessions would start
  // from nearly equal states.
  return mix.Next();
}

namespace {

// The view points into the caller's table, so the table's texts must outlive it; the tables here
// hold string literals. N must not be 0, because Below divides by it.
template <size_t N>
std::string_view Pick(Rng& rng, const std::array<std::string_view, N>& choices) {
  return choices[static_cast<size_t>(rng.Below(static_cast<int>(N)))];
}

// A letter as typed: mostly upper case, sometimes lower.
char Key(Rng& rng, char upper) {
  // tolower is only defined for unsigned char values and EOF, hence the cast. Keys such as '+',
  // '-' and '?' come back unchanged.
  return rng.Chance(25) ? static_cast<char>(std::tolower(static_cast<unsigned char>(upper)))
                        : upper;
}

// Every way a terminal or a pipe ends a line.
std::string Enter(Rng& rng) {
  // Values 3 to 7 fall to the default, so a bare CR is sent five times in eight and each other
  // ending once.
  switch (rng.Below(8)) {
    case 0:
      return "\n";
    case 1:
      return "\r\n";
    case 2:
      // The explicit length keeps the NUL; built from the literal alone, the string would stop
      // after the CR.
      return std::string("\r\0", 2);
    default:
      return "\r";
  }
}

// Something that is not a command: a stray byte, a cursor or function key, an editing key.
std::string Noise(Rng& rng) {
  // Some entries are unfinished escape sequences, so the keys that follow may be read as their
  // continuation.
  static constexpr std::array<std::string_view, 12> kSequences = {
      "\x1b[A", "\x1b[B", "\x1b[D", "\x1bOP", "\x1b[15~", "\x1b[1;5C",
      "\x1b",   "\x1b[",  "\x08",   "\x7f",   "\t",       " "};
  if (rng.Chance(50)) return std::string(Pick(rng, kSequences));
  // Any other byte value can come up here, including digits, letters and CR, so noise may still
  // happen to be a command.
  int byte = rng.Below(256);
  if (byte == 3) byte = 4;  // Ctrl-C is chosen on purpose, rarely (see Break)
  return std::string(1, static_cast<char>(byte));
}

// Ctrl-C now and then: the program ends with the break code.
std::string Break(Rng& rng) { return rng.Chance(5) ? std::string("\x03") : std::string(); }

// A key that answers a pause, or any key at all.
std::string AnyKey(Rng& rng) {
  if (rng.Chance(20)) return Noise(rng);
  // Reached in 80% of calls, so about 16% of the results are an Enter, 20% are noise and 64% are
  // one printable character.
  if (rng.Chance(20)) return Enter(rng);
  return std::string(1, static_cast<char>(rng.Between(' ', '~')));
}

// The text of a number entry: mostly numbers near the limits the screens check.
std::string NumberText(Rng& rng) {
  // Mixes small menu numbers, values on both sides of the signed 16-bit limits, and texts that are
  // only partly numeric, blank or empty. The array size must match the list, as missing entries
  // would silently become empty texts.
  static constexpr std::array<std::string_view, 34> kTexts = {
      "0",   "1",     "2",     "3",      "5",      "7",     "9",   "10",  "11",
      "12",  "13",    "14",    "15",     "16",     "28",    "29",  "-1",  "-3",
      "300", "32767", "32768", "-32768", "-32769", "99999", "abc", " 42", "25 years",
      "+7",  "1x",    "",      "  ",     "\t8",    "00012", "-"};
  if (rng.Chance(60)) return std::string(Pick(rng, kTexts));
  // Half of the remaining 40%, so about 20% of all texts; the digit strings below make up the
  // other 20%.
  if (rng.Chance(50)) return std::to_string(rng.Between(-40, 40));
  std::string digits;
  const int n = rng.Between(1, 7);
  // Leading zeros are possible, and seven digits reach 9999999, well past 16 bits but still within
  // 32.
  for (int i = 0; i < n; ++i) digits.push_back(static_cast<char>('0' + rng.Below(10)));
  return digits;
}

// When the text is empty, this is just an Enter.
std::string NumberLine(Rng& rng) { return NumberText(rng) + Enter(rng); }

// A line of free text, sometimes longer than any field, with editing keys and high bytes.
std::string TextLine(Rng& rng) {
  std::string text;
  // n counts typing steps, not bytes: a cursor key adds three bytes in one step.
  const int n = rng.Chance(10) ? rng.Between(200, 320) : rng.Between(0, 40);
  for (int i = 0; i < n; ++i) {
    const int kind = rng.Below(40);
    if (kind == 0) {
      text.push_back('\x08');
    } else if (kind == 1) {
      // The range includes 0xFF, the byte TelnetWire has to double.
      text.push_back(static_cast<char>(rng.Between(128, 255)));
    } else if (kind == 2) {
      text += "\x1b[C";
    } else {
      text.push_back(static_cast<char>(rng.Between(' ', '~')));
    }
  }
  return text + Enter(rng);
}

// A key from the given set, in either case.
std::string OneOf(Rng& rng, std::string_view keys) {
  // keys must not be empty, since Below(0) would divide by zero.
  return std::string(1,
                     Key(rng, keys[static_cast<size_t>(rng.Below(static_cast<int>(keys.size())))]));
}

// ---- The creator ----

std::string CreatorStats(Rng& rng) {
  std::string s = OneOf(rng, "C");
  const int changes = rng.Between(0, 8);
  for (int i = 0; i < changes; ++i) {
    if (rng.Chance(10)) {
      s += AnyKey(rng) + AnyKey(rng);  // a wrong key and its pause
      continue;
    }
    s += OneOf(rng, "SACIH");
    s += NumberLine(rng);
    if (rng.Chance(15)) s += NumberLine(rng);  // for an entry that asks again
  }
  // In the remaining 10% the menu is not closed, and the keys of the next scene arrive while it
  // may still be open.
  if (rng.Chance(90)) s += OneOf(rng, "Q");
  return s;
}

std::string CreatorSkills(Rng& rng) {
  std::string s = OneOf(rng, "B");
  const int entries = rng.Between(0, 8);
  for (int i = 0; i < entries; ++i) {
    s += rng.Chance(80) ? std::to_string(rng.Between(1, 28)) + Enter(rng) : NumberLine(rng);
    // Sent without knowing whether the question was asked; if it was not, the next prompt receives
    // the letter.
    if (rng.Chance(30)) s += OneOf(rng, "YN");  // the sale question
    s += rng.Chance(70) ? std::to_string(rng.Between(1, 14)) + Enter(rng) : NumberLine(rng);
    if (rng.Chance(40)) s += AnyKey(rng);  // a pause after a refusal
  }
  // Entries here are typed as lines, so Q needs an Enter too, unlike the single-key Q in
  // CreatorStats.
  if (rng.Chance(90)) s += OneOf(rng, "Q") + Enter(rng);
  return s;
}

std::string CreatorRace(Rng& rng) {
  std::string s = OneOf(rng, "R");
  // A single digit key without Enter, while the tribe numbers below are whole lines.
  s += rng.Chance(85) ? std::string(1, static_cast<char>('0' + rng.Between(1, 6))) : AnyKey(rng);
  // Tribe lines: a few wrong ones, then mostly a right one.
  const int wrong = rng.Chance(70) ? 0 : rng.Between(1, 3);
  for (int i = 0; i < wrong; ++i) s += NumberLine(rng);
  if (rng.Chance(60)) s += std::to_string(rng.Between(1, 11)) + Enter(rng);
  return s;
}

// One thing done at the creator's menu; S and Q end the run and are chosen apart.
std::string CreatorScene(Rng& rng) {
  // Stats, skills and race each hold two of the twelve cases, so half of the scenes go into those
  // longer dialogues.
  switch (rng.Below(12)) {
    case 0:
      return OneOf(rng, "M");
    case 1:
      return OneOf(rng, "A") + NumberLine(rng) + (rng.Chance(20) ? NumberLine(rng) : "");
    case 2:
      return OneOf(rng, "NWH") + TextLine(rng);
    case 3:
    case 4:
      return CreatorStats(rng);
    case 5:
    case 6:
      return CreatorSkills(rng);
    case 7:
    case 8:
      return CreatorRace(rng);
    case 9:
      return AnyKey(rng) + AnyKey(rng);  // no command, then the pause
    case 10:
      return Noise(rng);
    default:
      // Break is usually empty, so this is mostly a lone digit.
      return Break(rng) + std::to_string(rng.Below(10));
  }
}

// A visit to the creator: several scenes, mostly ended with S or Q.
std::string CreatorVisit(Rng& rng, int max_scenes) {
  std::string s;
  const int scenes = rng.Between(0, max_scenes);
  for (int i = 0; i < scenes; ++i) {
    s += CreatorScene(rng);
    // The loop carries on afterwards, so the remaining scenes go to whatever follows the save or
    // quit.
    if (rng.Chance(2)) s += OneOf(rng, "SQ");  // an early save or quit, now and then
  }
  // One draw decides between three endings: 0 to 44 saves, 45 to 74 quits, and 75 to 99 leaves the
  // visit open.
  const int end = rng.Below(100);
  if (end < 45) {
    s += OneOf(rng, "S");
  } else if (end < 75) {
    s += OneOf(rng, "Q");
  }
  return s;
}

// ---- The trading post ----

std::string BarterScene(Rng& rng) {
  switch (rng.Below(6)) {
    case 0:
    case 1: {
      const bool weapons = rng.Chance(50);
      std::string s = weapons ? OneOf(rng, "W") : OneOf(rng, "E");
      const int buys = rng.Between(0, 5);
      for (int i = 0; i < buys; ++i) {
        if (rng.Chance(10)) {
          s += OneOf(rng, "?M") + Enter(rng);
          continue;
        }
        // The upper bound depends on the list opened above: 33 for W, 54 for E.
        s += rng.Chance(75) ? std::to_string(rng.Between(1, weapons ? 33 : 54)) + Enter(rng)
                            : NumberLine(rng);
        s += AnyKey(rng);  // the pause after the answer
      }
      if (rng.Chance(90)) s += OneOf(rng, "Q") + Enter(rng);
      return s;
    }
    case 2: {
      std::string s = OneOf(rng, "S");
      const int sales = rng.Between(0, 4);
      for (int i = 0; i < sales; ++i) {
        s += rng.Chance(75) ? std::to_string(rng.Between(1, 40)) + Enter(rng) : NumberLine(rng);
        s += AnyKey(rng);
      }
      if (rng.Chance(90)) s += OneOf(rng, "Q") + Enter(rng);
      return s;
    }
    case 3:
      return OneOf(rng, "G") + AnyKey(rng) + AnyKey(rng);
    case 4:
      return AnyKey(rng) + AnyKey(rng);
    default:
      return Noise(rng);
  }
}

std::string BarterVisit(Rng& rng) {
  std::string s;
  const int scenes = rng.Between(0, 6);
  for (int i = 0; i < scenes; ++i) s += BarterScene(rng);
  if (rng.Chance(80)) s += OneOf(rng, "L");
  return s;
}

// ---- The door ----

std::string HelpVisit(Rng& rng) {
  std::string s;
  const int reads = rng.Between(0, 4);
  for (int i = 0; i < reads; ++i) {
    // The range includes 13, the same line that closes the visit below, so a visit can also end
    // early.
    s += rng.Chance(70) ? std::to_string(rng.Between(1, 14)) + Enter(rng) : NumberLine(rng);
    s += AnyKey(rng);  // stops the listing, then the pause
    if (rng.Chance(30)) s += AnyKey(rng);
  }
  if (rng.Chance(85)) s += "13" + Enter(rng);
  return s;
}

std::string DoorScene(Rng& rng) {
  switch (rng.Below(10)) {
    case 0:
    case 1:
    case 2:
      // Menu digits are sent without Enter. The visit is capped at 8 scenes, against 30 in
      // CreatorSession, because a door session strings several visits together.
      return "1" + CreatorVisit(rng, 8);
    case 3:
    case 4:
      return "2" + BarterVisit(rng);
    case 5:
      return "3" + AnyKey(rng) + AnyKey(rng) + AnyKey(rng);
    case 6:
      return "4" + HelpVisit(rng);
    case 7:
      return AnyKey(rng) + AnyKey(rng);
    case 8:
      return Noise(rng);
    default:
      return Break(rng) + std::to_string(rng.Below(10));
  }
}

// ---- The editor ----

std::string EditorTradingPost(Rng& rng) {
  std::string s = OneOf(rng, "T");
  const int visits = rng.Between(0, 4);
  for (int i = 0; i < visits; ++i) {
    switch (rng.Below(4)) {
      case 0: {
        const bool weapons = rng.Chance(50);
        s += OneOf(rng, "G") + (weapons ? OneOf(rng, "W") : OneOf(rng, "E"));
        const int gifts = rng.Between(0, 4);
        for (int k = 0; k < gifts; ++k) {
          s += rng.Chance(75) ? std::to_string(rng.Between(1, weapons ? 33 : 54)) + Enter(rng)
                              : NumberLine(rng);
          s += AnyKey(rng);
        }
        // Sent every time, unlike in BarterScene, so the list is closed before the next visit
        // starts.
        s += OneOf(rng, "Q") + Enter(rng);
        break;
      }
      case 1: {
        s += OneOf(rng, "D");
        const int deletes = rng.Between(0, 4);
        for (int k = 0; k < deletes; ++k) {
          s += rng.Chance(75) ? std::to_string(rng.Between(1, 40)) + Enter(rng) : NumberLine(rng);
          s += AnyKey(rng);
        }
        s += OneOf(rng, "Q") + Enter(rng);
        break;
      }
      case 2: {
        s += OneOf(rng, "S");
        const int changes = rng.Between(0, 3);
        for (int k = 0; k < changes; ++k) {
          s += rng.Chance(80) ? std::string(1, static_cast<char>('0' + rng.Between(1, 6)))
                              : AnyKey(rng);
          s += TextLine(rng);
        }
        s += OneOf(rng, "Q");
        break;
      }
      default:
        s += AnyKey(rng) + AnyKey(rng);
        break;
    }
  }
  if (rng.Chance(90)) s += OneOf(rng, "L");
  return s;
}

std::string EditorScene(Rng& rng) {
  switch (rng.Below(16)) {
    case 0:
      return OneOf(rng, "P");
    case 1:
      return OneOf(rng, "AMKGO") + NumberLine(rng) + (rng.Chance(20) ? NumberLine(rng) : "");
    case 2:
      return OneOf(rng, "WHE") + TextLine(rng);
    case 3: {
      std::string s = OneOf(rng, "C");
      const int changes = rng.Between(0, 6);
      for (int i = 0; i < changes; ++i) s += OneOf(rng, "SACIH") + NumberLine(rng);
      return s + OneOf(rng, "Q");
    }
    case 4: {
      std::string s = OneOf(rng, "B");
      const int changes = rng.Between(0, 5);
      for (int i = 0; i < changes; ++i) {
        s += std::to_string(rng.Between(1, 28)) + Enter(rng) + NumberLine(rng) + AnyKey(rng);
      }
      return s + OneOf(rng, "Q") + Enter(rng);
    }
    case 5: {
      // Starts at 0, one below the range CreatorRace uses, and the number line below likewise runs
      // from 0 to 12 instead of 1 to 11.
      std::string s = OneOf(rng, "R") + std::string(1, static_cast<char>('0' + rng.Between(0, 6)));
      if (rng.Chance(50)) s += std::to_string(rng.Between(0, 12)) + Enter(rng);
      return s;
    }
    case 6:
      return EditorTradingPost(rng);
    case 7:
    case 8:
      return OneOf(rng, "+-");
    case 9: {
      // Includes an empty text, a letter and odd spellings of numbers, to exercise the parsing of
      // this entry.
      static constexpr std::array<std::string_view, 7> kNodes = {"1", "2",  "3", "",
                                                                 "x", "1.", "02"};
      return OneOf(rng, "N") + std::string(Pick(rng, kNodes)) + Enter(rng) +
             (rng.Chance(30) ? AnyKey(rng) : "");
    }
    case 10: {
      std::string s = OneOf(rng, "L");
      s += rng.Chance(80) ? std::string(1, static_cast<char>('0' + rng.Between(1, 3)))
                          : OneOf(rng, "Q");
      return s + TextLine(rng);
    }
    case 11:
      return OneOf(rng, "D");
    case 12:
    case 13:
      return OneOf(rng, "S");
    case 14:
      return AnyKey(rng) + AnyKey(rng);
    default:
      return Noise(rng);
  }
}

}  // namespace

std::string CreatorSession(Rng& rng) { return CreatorVisit(rng, 30) + Break(rng); }

std::string DoorSession(Rng& rng) {
  std::string s;
  const int scenes = rng.Between(0, 12);
  for (int i = 0; i < scenes; ++i) s += DoorScene(rng);
  if (rng.Chance(60)) s += "5";
  return s;
}

std::string EditorSession(Rng& rng, const std::string& password) {
  // In the other 10% a random line stands in for the password, and the scenes are still sent after
  // it.
  std::string s = rng.Chance(90) ? password + Enter(rng) : TextLine(rng);
  const int scenes = rng.Between(0, 30);
  for (int i = 0; i < scenes; ++i) s += EditorScene(rng);
  if (rng.Chance(60)) s += OneOf(rng, "Q");
  return s + Break(rng);
}

std::vector<Silence> PlaceSilences(Rng& rng, size_t input_size) {
  std::vector<Silence> silences;
  if (!rng.Chance(15)) return silences;
  // In seconds these are 20, 90, 245, 301 and 1800.
  static constexpr std::array<int64_t, 5> kLengths = {20'000, 90'000, 4 * 60'000 + 5'000,
                                                      5 * 60'000 + 1'000, 30 * 60'000};
  const int n = rng.Between(1, 3);
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    // Each offset is drawn from what is left, so offsets never decrease, may repeat, and may equal
    // input_size. With size 10 and a first offset of 4, the next draw is Below(7), giving 4 to 10.
    // TelnetWire depends on this order.
    at += static_cast<size_t>(rng.Below(static_cast<int>(input_size - at) + 1));
    silences.push_back(
        {at, kLengths[static_cast<size_t>(rng.Below(static_cast<int>(kLengths.size())))]});
  }
  return silences;
}

namespace {

// What a telnet client may send of its own accord.
std::string ClientCommand(Rng& rng) {
  const char iac = '\xff';
  switch (rng.Below(5)) {
    case 0: {
      const char verb = static_cast<char>(rng.Between(251, 254));
      // Half of the option codes are drawn from 0 to 3 and the rest from the whole byte range.
      return {iac, verb, static_cast<char>(rng.Chance(50) ? rng.Between(0, 3) : rng.Below(256))};
    }
    case 1:
      return {iac, static_cast<char>(rng.Between(241, 249))};  // NOP, GA, AYT and the like
    case 2: {
      std::string sb = {iac, '\xfa', static_cast<char>(rng.Below(256))};
      // Inside a subnegotiation a data byte 0xFF must be doubled, or the receiver would take it as
      // the start of a command such as the closing IAC SE.
      for (int n = rng.Below(40); n > 0; --n)
        sb += rng.Chance(10) ? std::string(2, iac) : std::string(1, 'v');
      return sb + iac + '\xf0';
    }
    case 3:
      return std::string(static_cast<size_t>(rng.Between(1, 300)), '\0');
    default:
      return {iac, '\xfd', '\x18', iac, '\xfb', '\x1f'};  // TTYPE and NAWS, as clients start
  }
}

}  // namespace

std::string TelnetWire(Rng& rng, const std::string& keys, std::vector<Silence>& silences) {
  std::string wire;
  size_t next_silence = 0;
  // Runs one step past the last key so that a silence placed at the very end is converted too.
  for (size_t i = 0; i <= keys.size(); ++i) {
    // A loop, because several silences can share one offset. They must be sorted by offset: one
    // out of order would never match and would hold back those after it.
    while (next_silence < silences.size() && silences[next_silence].after == i) {
      // Rewrites the offset from keys to wire bytes, before any client command is added. With keys
      // 0xFF 'A', a silence after byte 1 moves to byte 2, because the 0xFF was doubled.
      silences[next_silence++].after = wire.size();
    }
    if (i == keys.size()) break;
    if (rng.Chance(3)) wire += ClientCommand(rng);
    const char c = keys[i];
    wire += c;
    if (c == '\xff') wire += c;
    // A CR already followed by LF or NUL in the keys is complete; adding another byte there would
    // send an extra one.
    const bool ends_here = i + 1 == keys.size() || (keys[i + 1] != '\n' && keys[i + 1] != '\0');
    if (c == '\r' && ends_here) wire += rng.Chance(50) ? '\0' : '\n';
  }
  return wire;
}

// Offsets are printed as they stand, so after TelnetWire has run they count wire bytes, not keys.
// Lengths are cut to whole seconds.
std::string Describe(const std::vector<Silence>& silences) {
  std::string text;
  for (const Silence& s : silences) {
    text += (text.empty() ? "" : ", ") + std::to_string(s.ms / 1000) + " s after byte " +
            std::to_string(s.after);
  }
  return text.empty() ? "none" : text;
}

std::string Printable(const std::string& bytes, size_t limit) {
  std::string out;
  // The limit applies to the escaped text and is checked before each byte, so a four-character
  // escape can overshoot it by up to three, not counting the dots.
  for (size_t i = 0; i < bytes.size() && out.size() < limit; ++i) {
    // Without the unsigned type, a high byte could be negative and print as a long run of f
    // digits.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\\') {
      // Doubled so that a typed backslash cannot be confused with the start of a hex escape.
      out += "\\\\";
    } else if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (out.size() >= limit) out += "...";
  return out;
}

}  // namespace dwx::random_callers
