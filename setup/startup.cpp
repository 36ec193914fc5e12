#include <array>

#include "common/config.h"
#include "common/console.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/private_file.h"
#include "platform/terminal.h"
#include "setup/setup.h"
#include "setup/setup_application.h"
#include "vision/terminal.h"

namespace dwx {

void StartSetup(SetupState& state) {
  Context& ctx = state.con.ctx();
  ShowTitle(ctx);
  const std::filesystem::path found = FindConfigFile(ctx.cwd);
  if (found.empty()) {
    state.cfg = DecodeConfig(std::array<uint8_t, kConfigSize>{});
    // Under a temporary name, renamed into place: a failure never leaves a short DWX.CFG. It
    // will hold the game master's password, so only its owner may read it.
    const auto record = EncodeConfig(state.cfg);
    WritePrivateFile(ResolveDosPath(ctx.cwd, names::kConfig), record.data(), record.size());
    SetLogGameDirectory(ctx, state.cfg.GamePath);
    LogEvent(ctx, "created an empty " + std::string(names::kConfig));
  } else {
    // Opened for writing too: a DWX.CFG that cannot be saved is told before the form.
    state.cfg = ReadConfigFile(found, true);
    SetLogGameDirectory(ctx, state.cfg.GamePath);
  }
}

int RunSetupApplication(SetupState& state, vision::Terminal& terminal) {
  SetupApplication app(terminal, state);
  app.Run();
  return kExitNormal;
}

int RunSetupOn(Context& ctx, vision::Terminal& terminal) {
  SetupState state(ctx);
  StartSetup(state);
  return RunSetupApplication(state, terminal);
}

int RunSetup(Context& ctx) {
  SetupState state(ctx);
  try {
    StartSetup(state);
  } catch (const IoError&) {
    RestoreTerminal();  // the report goes to a terminal with the sysop's own settings
    throw;
  }
  if (HangupRequested()) throw ProgramExit{kExitHangup};  // a signal during the title
  // The terminal goes back to the sysop's settings when this returns or throws, before any
  // error report is written.
  const std::unique_ptr<vision::Terminal> terminal = vision::OpenSystemTerminal();
  return RunSetupApplication(state, *terminal);
}

}  // namespace dwx
