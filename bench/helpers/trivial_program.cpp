// Does next to nothing, as a C++ program with the standard library: the anchor for the
// programs' memory figures. Reads its input to the end and says goodbye.

#include <unistd.h>

#include <string>

int main() {
  std::string seen;
  char c;
  while (read(0, &c, 1) == 1) seen.push_back(c);
  const std::string bye = "bye " + std::to_string(seen.size()) + "\r\n";
  return write(1, bye.data(), bye.size()) == static_cast<ssize_t>(bye.size()) ? 0 : 1;
}
