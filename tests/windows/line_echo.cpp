// Sends every byte that comes in on the caller's line straight back, until the end of input.
#include "platform/line.h"

int main() {
  dwx::FdSource in(0);
  dwx::FdSink out(1);
  for (;;) {
    const int b = in.Read(-1);
    if (b < 0) return b == dwx::ByteSource::kEnd ? 0 : 1;
    const char c = static_cast<char>(b);
    out.Write(&c, 1);
  }
}
