#pragma once
// Program texts are written as the game's screens are documented: "^C" and a digit stands for the
// BBS colour code, the bytes 0x03 and that digit. The literal suffix _w does the turning at compile
// time:  con.Write("^C3[PAUSE]"_w);   Text that came from a file or a caller is never turned.

#include <cstddef>
#include <string_view>

namespace dwx {

// The turned text of the N characters at s.
template <size_t N>
struct WwivText {
  char text[N + 1]{};
  size_t size = 0;
  constexpr explicit WwivText(const char* s) {
    for (size_t i = 0; i < N; ++i) {
      if (s[i] == '^' && i + 2 < N && s[i + 1] == 'C' && s[i + 2] >= '0' && s[i + 2] <= '9') {
        text[size++] = '\x03';
        ++i;  // the digit follows as itself
      } else {
        text[size++] = s[i];
      }
    }
  }
};

template <char... S>
inline constexpr char kWwivSource[sizeof...(S) + 1] = {S..., '\0'};
template <char... S>
inline constexpr WwivText<sizeof...(S)> kWwivText{kWwivSource<S...>};

// The literal's characters come as a pack (a GNU extension GCC and clang share) rather than as one
// class-type template argument: clang 14 crashes when a diagnostic note prints a literal of that
// other form, which it does for many a temporary made from one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename C, C... S>
constexpr std::string_view operator""_w() {
  return std::string_view(kWwivText<S...>.text, kWwivText<S...>.size);
}
#pragma GCC diagnostic pop

}  // namespace dwx
