#pragma once
// dwxsetup: the sysop's full-screen editor of DWX.CFG.

#include <cstdint>

#include "common/config.h"
#include "common/console.h"
#include "platform/context.h"
#include "vision/terminal.h"

namespace dwx {

// The program's commands.
constexpr uint16_t cmSetup = 100;  // open the settings form
constexpr uint16_t cmSave = 202;   // write DWX.CFG

// The state of one run. Like every program's run state: the console it owns (con.ctx() is the
// run's context), DWX.CFG as cfg, changed by the form and written by Save. The framework draws
// and reads the terminal, so nothing is written through the console.
struct SetupState {
  explicit SetupState(Context& ctx) : con(ctx) {}

  Console con;
  ConfigRecord cfg{};
};

// Title splash, then DWX.CFG created (187 zero bytes) when missing, or loaded.
void StartSetup(SetupState& state);

// The application on the given terminal until the quit command; returns the exit code.
int RunSetupApplication(SetupState& state, vision::Terminal& terminal);

// The whole program on a given terminal (tests) and on the real one (main).
int RunSetupOn(Context& ctx, vision::Terminal& terminal);
int RunSetup(Context& ctx);

}  // namespace dwx
