#include "common/config.h"
#include "common/console.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/terminal.h"
#include "platform/vision/ncurses_terminal.h"
#include "setup/setup.h"
#include "setup/setup_application.h"

namespace dwx {

void StartSetup(SetupState& state) {
  ShowTitle(state.ctx);
  const auto found = FindFiles(state.ctx.cwd, "DWX.CFG");
  std::array<uint8_t, kConfigSize> bytes{};
  if (found.empty()) {
    const auto path = ResolveDosPath(state.ctx.cwd, "DWX.CFG");
    File(path, File::Mode::Create).Close();
    state.config = DecodeConfig(bytes);
    File file(path, File::Mode::ReadWrite);
    const auto record = EncodeConfig(state.config);
    file.Write(record.data(), record.size());
    file.Close();
  } else {
    File file(found.front(), File::Mode::ReadWrite);
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();
    state.config = DecodeConfig(bytes);
  }
}

int RunSetupApplication(SetupState& state, vision::Terminal& terminal) {
  SetupApplication app(terminal, state);
  app.Run();
  return kExitNormal;
}

int RunSetupOn(Context& ctx, vision::Terminal& terminal) {
  SetupState state{ctx};
  StartSetup(state);
  return RunSetupApplication(state, terminal);
}

int RunSetup(Context& ctx) {
  // The program never reads the caller's line: the sysop's terminal keeps its own settings
  // until the framework takes it, so an error at start-up is reported on a usable terminal.
  RestoreTerminal();
  SetupState state{ctx};
  StartSetup(state);
  // The terminal goes back to the sysop's settings when this returns or throws, before any
  // error report is written.
  vision::NcursesTerminal terminal;
  return RunSetupApplication(state, terminal);
}

}  // namespace dwx
