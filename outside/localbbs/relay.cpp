#include "outside/localbbs/relay.h"

#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/piped_program.h"
#include "platform/terminal.h"
#include "platform/write_all.h"

namespace dwx::localbbs {

namespace {

constexpr size_t kMaxPendingKeys = 4096;
constexpr int64_t kHangupGraceMs = 5000;

}  // namespace

int RelayDoor(const RelayOptions& opt) {
  namespace sys = file_system;
  InstallSignalHandlers();  // SIGPIPE ignored; SIGHUP and SIGTERM raise the hang-up flag
  // A relayed door must not find the BBS's terminal: the title splash would reach the caller.
  PipedProgram door;
  if (!door.Start(opt.door, opt.game_dir, opt.mode == RenderMode::Relay)) return 1;
  // Also for a BBS: it runs doors on a pseudo-terminal in cooked mode, which would hold the keys
  // back until Enter, echo them and turn every line end into CR CR LF.
  EnterRawMode(0);

  RenderState render;
  render.mode = opt.mode;
  std::string pending;  // keys not yet taken by the pipe
  bool input_open = true, hung_up = false;
  int64_t kill_at = 0;

  auto hang_up = [&] {
    if (hung_up) return;
    hung_up = true;
    input_open = false;
    door.Hangup();
    kill_at = NowMs() + kHangupGraceMs;
  };

  for (;;) {
    if (HangupRequested()) hang_up();
    if (!input_open && pending.empty() && door.input() >= 0) {
      door.CloseInput();  // the door sees the end of its input
    }
    DescriptorWait waits[3] = {
        {input_open && pending.size() < kMaxPendingKeys ? 0 : -1, false},
        {door.output(), false},
        {!pending.empty() ? door.input() : -1, true},
    };
    if (WaitForDescriptors(waits, hung_up ? 100 : -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (hung_up && NowMs() > kill_at) door.Kill();

    if (waits[0].ready) {
      char buf[1024];
      const long long n = sys::ReadSome(0, buf, sizeof buf);
      if (n > 0) {
        pending.append(buf, static_cast<size_t>(n));
      } else {
        // A terminal that went away is a hang-up; the end of relayed input lets the door
        // take what was typed ahead and then see the end.
        if (opt.mode == RenderMode::Terminal) hang_up();
        input_open = false;
      }
    }
    if (waits[2].ready) {
      const long long n = sys::WriteSome(door.input(), pending.data(), pending.size());
      if (n > 0)
        pending.erase(0, static_cast<size_t>(n));
      else if (n < 0 && errno != EAGAIN)
        pending.clear();  // the door is gone
    }
    if (waits[1].ready) {
      char buf[4096];
      const long long n = sys::ReadSome(door.output(), buf, sizeof buf);
      if (n <= 0) break;  // the door and everything it started have ended
      std::string shown;
      Render(render, std::string_view(buf, static_cast<size_t>(n)), shown);
      if (WriteAll(1, shown) != 0) hang_up();
    }
  }

  std::string tail;
  RenderEnd(render, tail);
  WriteAll(1, tail);
  const int code = door.Wait();
  RestoreTerminal();
  return code;
}

}  // namespace dwx::localbbs
