#pragma once
// A program started with pipes for its standard input and output, for a relay that carries
// bytes between it and another end (localbbs between its terminal and the door), and the wait on
// several descriptors at once that such a relay makes.

#include <filesystem>
#include <span>

namespace dwx {

class PipedProgram {
 public:
  PipedProgram() = default;
  ~PipedProgram();  // a program not yet waited for is killed and waited for
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  // Starts program in dir with no arguments, its standard input and output on pipes to us, its
  // standard error ours and SIGPIPE at its default. own_session: in a session of its own, with
  // no controlling terminal. False when it could not be started (errno says why).
  bool Start(const std::filesystem::path& program, const std::filesystem::path& dir,
             bool own_session);

  // The write end of its standard input, which never blocks (-1 once closed), and the read end
  // of its standard output.
  int input() const { return input_; }
  int output() const { return output_; }
  void CloseInput();  // it sees the end of its input once it has read what is there

  void Hangup();  // tells it that its line went away (SIGHUP)
  void Kill();    // ends it at once
  // Closes both pipes, then waits until it has ended: its exit code, 128 and the signal when a
  // signal ended it.
  int Wait();

 private:
  long pid_ = -1;
  int input_ = -1, output_ = -1;
};

struct DescriptorWait {
  int fd;              // negative: left out
  bool write;          // to be written, else to be read (its end counts as readable)
  bool ready = false;  // set by WaitForDescriptors
};

// Waits up to timeout_ms (negative: without limit) until one of them is ready: the number ready,
// 0 at the timeout, -1 with errno (EINTR when a signal came).
int WaitForDescriptors(std::span<DescriptorWait> waits, int timeout_ms);

}  // namespace dwx
