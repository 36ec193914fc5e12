#include "platform/piped_program.h"

#include <cerrno>

// The relay that starts a program on pipes (localbbs) is built for Linux only: here every call
// is refused.

namespace dwx {

PipedProgram::~PipedProgram() = default;

bool PipedProgram::Start(const std::filesystem::path&, const std::filesystem::path&, bool) {
  errno = ENOSYS;
  return false;
}

void PipedProgram::CloseInput() {}
void PipedProgram::Hangup() {}
void PipedProgram::Kill() {}
int PipedProgram::Wait() { return 127; }

int WaitForDescriptors(std::span<DescriptorWait>, int) {
  errno = ENOSYS;
  return -1;
}

}  // namespace dwx
