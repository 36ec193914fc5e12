// Writes each argument it was started with on a line of its own, in brackets, then one line to
// standard error, and ends with exit code 7.
#include <string>

#include "platform/line.h"

int main(int argc, char** argv) {
  dwx::FdSink out(1);
  for (int i = 1; i < argc; ++i) {
    std::string line = "[";
    line += argv[i];
    line += "]\r\n";
    out.Write(line.data(), line.size());
  }
  const std::string trouble = "trouble on stderr\r\n";
  dwx::FdSink(2).Write(trouble.data(), trouble.size());
  return 7;
}
