#pragma once
// Program texts are written as the game's screens are documented: "^C" and a digit stands for the
// BBS colour code, the bytes 0x03 and that digit. The literal suffix _w does the turning at compile
// time:  con.Write("^C3[PAUSE]"_w);   Text that came from a file or a caller is never turned.

#include <cstddef>
#include <string_view>

namespace dwx {

template <size_t N>
struct WwivText {
  char text[N]{};
  size_t size = 0;
  consteval WwivText(const char (&s)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
      if (s[i] == '^' && i + 2 < N - 1 && s[i + 1] == 'C' && s[i + 2] >= '0' && s[i + 2] <= '9') {
        text[size++] = '\x03';
        ++i;  // the digit follows as itself
      } else {
        text[size++] = s[i];
      }
    }
  }
};

template <WwivText T>
constexpr std::string_view operator""_w() {
  return std::string_view(T.text, T.size);
}

}  // namespace dwx
