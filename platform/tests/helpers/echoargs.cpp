// Started by the launcher's tests: writes its working directory, its arguments, and the signal
// mask and ignored signals it was given to ARGS.OUT in its working directory.
// With the single argument "sleep" it waits instead, until a signal ends it.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "sleep") == 0) {
    for (int i = 0; i < 300; ++i) sleep(1);
    return 0;
  }
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd)) return 1;
  std::ofstream out("ARGS.OUT");
  out << "cwd " << cwd << "\n";
  for (int i = 0; i < argc; ++i) out << "arg " << argv[i] << "\n";
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) out << line << "\n";
  }
  return 3;  // the exit code is ignored by the launcher
}
