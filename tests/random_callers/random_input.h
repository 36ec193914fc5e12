#pragma once
// Random callers' keystrokes: whole sessions of keys and lines, biased towards each program's real
// commands, digits, lines of numbers and Enter so that sessions reach the inner screens.

#include <cstdint>
#include <string>
#include <vector>

namespace dwx::random_callers {

// A small, fully specified generator (splitmix64), so a seed replays the same sessions everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  int Below(int n);             // 0 .. n-1
  int Between(int lo, int hi);  // lo .. hi
  bool Chance(int percent);     // true in about percent of the calls

 private:
  uint64_t state_;
};

// The seed of session `index` of the program numbered `program` in a run seeded with `seed`.
uint64_t SessionSeed(uint64_t seed, int program, int index);

// Sessions, as the bytes a caller types, from the program's first prompt on.
std::string CreatorSession(Rng& rng);
std::string DoorSession(Rng& rng);
std::string EditorSession(Rng& rng, const std::string& password);

// A caller who types nothing for a while: after `after` bytes of the session, for `ms`.
struct Silence {
  size_t after;
  int64_t ms;
};
// Now and then a few silences: short ones, ones past the idle warning, ones past the idle limit.
std::vector<Silence> PlaceSilences(Rng& rng, size_t input_size);
std::string Describe(const std::vector<Silence>& silences);

// A session's keys as a telnet client sends them: 0xFF doubled, Enter as CR NUL or CR LF, and now
// and then the client's own commands (requests, subnegotiations, NULs) between the keys. The
// silences move with the keys they follow.
std::string TelnetWire(Rng& rng, const std::string& keys, std::vector<Silence>& silences);

// The bytes of a script, printable, for a failure report.
std::string Printable(const std::string& bytes, size_t limit = 4000);

}  // namespace dwx::random_callers
