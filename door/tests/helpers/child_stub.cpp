// A stand-in for a program the door starts: takes three keys from the caller's line, one byte at
// a time, keeps them in child-keys.txt and says so.

#include <unistd.h>

#include <cstdio>

int main() {
  char keys[3];
  size_t got = 0;
  while (got < sizeof keys && read(0, keys + got, 1) == 1) ++got;
  if (FILE* f = std::fopen("child-keys.txt", "wb")) {
    std::fwrite(keys, 1, got, f);
    std::fclose(f);
  }
  const char said[] = "CHILD RAN\r\n";
  return write(1, said, sizeof said - 1) == static_cast<ssize_t>(sizeof said - 1) ? 0 : 1;
}
